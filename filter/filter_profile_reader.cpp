/*
 * Reads a filter profile from a path or from memory into FilterProfileData. ReadFilterProfile
 * opens only regular files, and ProfileInput wraps either the stream or the bytes. ReadFrom resets
 * the data, checks the header with ReadHeader, then loops over section headers, handing each to
 * ReadSection, which picks ranges, ports, a string list, a size box or a checkbox by section id.
 * Ports are gathered per box as comma-terminated text, and the final comma is dropped after the
 * loop. Unless quiet is set, refusals become notices through ReadRefusalMessage.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "filter/filter_profile.h"
#include "filter/filter_profile_fields.h"
#include "filter/filter_profile_format.h"
#include "filter/filter_profile_messages.h"

namespace lf {
namespace {

namespace fmt = profile_format;

// Bytes of a profile, from an open file or from memory. Reads never go past the end, so a
// length read from the file can always be checked against what is left.
class ProfileInput {
public:
    explicit ProfileInput(std::string_view bytes) : bytes_(bytes) {}
    // When fstat fails, fileSize_ stays 0 and Remaining treats the file as empty.
    explicit ProfileInput(std::FILE* file) : file_(file) {
        struct stat info {};
        if (::fstat(::fileno(file), &info) == 0 && info.st_size > 0) {
            fileSize_ = static_cast<uint64_t>(info.st_size);
        }
    }

    // position_ grows only by the bytes actually copied, so in memory mode it never passes the
    // view's size.
    size_t ReadSome(void* out, size_t count) {
        size_t got = 0;
        if (file_ != nullptr) {
            got = std::fread(out, 1, count, file_);
        } else {
            got = std::min<size_t>(count, bytes_.size() - position_);
            if (got > 0) {
                std::memcpy(out, bytes_.data() + position_, got);
            }
        }
        position_ += got;
        return got;
    }
    bool Read(void* out, size_t count) { return ReadSome(out, count) == count; }

    bool ReadU8(uint8_t& value) { return Read(&value, 1); }
    bool ReadU16(uint16_t& value) {
        uint8_t b[2];
        if (!Read(b, 2)) {
            return false;
        }
        value = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool ReadU32(uint32_t& value) {
        uint8_t b[4];
        if (!Read(b, 4)) {
            return false;
        }
        value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
        return true;
    }
    // An address as stored: network order, first dotted number first.
    bool ReadAddress(uint32_t& value) {
        uint8_t b[4];
        if (!Read(b, 4)) {
            return false;
        }
        value = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
        return true;
    }

    // The bound that every length field read from the input is checked against.
    uint64_t Remaining() const {
        uint64_t size = file_ != nullptr ? fileSize_ : bytes_.size();
        return size > position_ ? size - position_ : 0;
    }

    // Skipping past the end lands at the end, so the next header read fails and stops the loop.
    void Skip(uint64_t count) {
        count = std::min(count, Remaining());
        if (file_ != nullptr) {
            ::fseeko(file_, static_cast<off_t>(count), SEEK_CUR);
        }
        position_ += count;
    }

private:
    std::FILE* file_ = nullptr;
    uint64_t fileSize_ = 0;
    std::string_view bytes_;
    uint64_t position_ = 0;
};

// Lowers only A to Z; all other bytes must match exactly, and the sizes must be equal.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The header up to and including the reserved bytes; Loaded when the sections may follow.
ProfileReadResult ReadHeader(ProfileInput& input) {
    // Zero bytes gives NotValid; a short or mismatching signature gives NotSavedFile.
    uint8_t signature[fmt::kSignature.size()] = {};
    size_t got = input.ReadSome(signature, sizeof signature);
    if (got == 0) {
        return ProfileReadResult::NotValid;
    }
    if (got != sizeof signature ||
        std::memcmp(signature, fmt::kSignature.data(), sizeof signature) != 0) {
        return ProfileReadResult::NotSavedFile;
    }
    uint32_t nameLength = 0;
    // Checked against the limit and against the bytes left before any allocation.
    if (!input.ReadU32(nameLength) || nameLength > fmt::kMaxFormatNameLength ||
        nameLength > input.Remaining()) {
        return ProfileReadResult::Misformatted;
    }
    std::string name;
    try {
        name.resize(nameLength);
    } catch (const std::bad_alloc&) {
        return ProfileReadResult::AllocationFailed;
    }
    if (!input.Read(name.data(), name.size())) {
        return ProfileReadResult::Misformatted;
    }
    name.resize(std::strlen(name.c_str()));  // the text up to its zero
    if (!EqualIgnoringAsciiCase(name, fmt::kFormatName)) {
        return ProfileReadResult::NotAProfile;
    }
    uint32_t major = 0;
    uint32_t minor = 0;
    if (!input.ReadU32(major) || !input.ReadU32(minor)) {
        return ProfileReadResult::CorruptProfile;
    }
    if (major != fmt::kVersionMajor || minor != fmt::kVersionMinor) {
        return ProfileReadResult::UnsupportedVersion;
    }
    uint8_t reserved[fmt::kReservedSize];
    if (!input.Read(reserved, sizeof reserved)) {
        return ProfileReadResult::CorruptProfile;
    }
    return ProfileReadResult::Loaded;
}

// Entries of a string list up to a zero length; the section length plays no part.
bool ReadStringList(ProfileInput& input, std::vector<std::string>& items) {
    // Each entry is a 16-bit length that counts its zero; the zero length ends the list, and an
    // entry of length 1 yields an empty item.
    for (;;) {
        uint16_t length = 0;
        if (!input.ReadU16(length)) {
            return false;
        }
        if (length == 0) {
            return true;
        }
        // A length beyond the data left ends the list as truncated without allocating.
        if (length > input.Remaining()) {
            return false;
        }
        std::string text(length, '\0');
        if (!input.Read(text.data(), text.size())) {
            return false;
        }
        text.resize(std::strlen(text.c_str()));
        items.push_back(std::move(text));
    }
}

// Covers ids 10, 11, 21 and 22. Null lets ReadSection go on to test the size and checkbox kinds.
std::vector<std::string>* StringListOf(FilterProfileData& data, uint32_t section) {
    switch (section) {
        case fmt::kDataMustContain:
            return &data.dataMustContain;
        case fmt::kDataMustNotContain:
            return &data.dataMustNotContain;
        case fmt::kExtensionMustBe:
            return &data.extensionMustBe;
        case fmt::kExtensionMustNotBe:
            return &data.extensionMustNotBe;
        default:
            return nullptr;
    }
}

// Ids 12, 13, 19 and 20; each value is stored as four bytes.
std::string* SizeBoxOf(FilterProfileData& data, uint32_t section) {
    switch (section) {
        case fmt::kMinimumPacketSize:
            return &data.minimumPacketSize;
        case fmt::kMaximumPacketSize:
            return &data.maximumPacketSize;
        case fmt::kMinimumFileSize:
            return &data.minimumFileSize;
        case fmt::kMaximumFileSize:
            return &data.maximumFileSize;
        default:
            return nullptr;
    }
}

// Ids 14 to 18; each value is stored as one byte.
bool* CheckBoxOf(FilterProfileData& data, uint32_t section) {
    switch (section) {
        case fmt::kTcp:
            return &data.tcp;
        case fmt::kUdp:
            return &data.udp;
        case fmt::kIcmp:
            return &data.icmp;
        case fmt::kOther:
            return &data.other;
        case fmt::kArp:
            return &data.arp;
        default:
            return nullptr;
    }
}

// One section's payload; false when its data ends early, which ends the reading quietly.
// Only whole entries are consumed: the next header is read from where an entry stopped.
bool ReadSection(ProfileInput& input, uint32_t section, uint32_t length, FilterProfileData& data,
                 std::array<std::string, kFilterCategoryCount>& portTexts) {
    // Only whole 8-byte ranges are read; with a length of 20, the last 4 bytes start the next
    // header.
    if (section <= fmt::kEitherMustRanges) {
        for (uint32_t i = 0; i < length / 8; ++i) {
            IpRange range;
            if (!input.ReadAddress(range.start) || !input.ReadAddress(range.end)) {
                return false;
            }
            if (range.start > range.end) {
                std::swap(range.start, range.end);
            }
            data.rangeLists[section].push_back(RangeItemText(range));
        }
        return true;
    }
    if (section <= fmt::kEitherPortMust) {
        for (uint32_t i = 0; i < length / 2; ++i) {
            uint16_t port = 0;
            if (!input.ReadU16(port)) {
                return false;
            }
            // Ports 80 then 443 give "80,443,"; ReadFrom trims the final comma afterwards.
            portTexts[section - fmt::kSourcePortMust] += std::to_string(port) + ",";
        }
        return true;
    }
    if (std::vector<std::string>* list = StringListOf(data, section)) {
        return ReadStringList(input, *list);
    }
    if (std::string* box = SizeBoxOf(data, section)) {
        uint32_t value = 0;
        if (!input.ReadU32(value)) {
            return false;
        }
        *box = std::to_string(value);
        return true;
    }
    if (bool* check = CheckBoxOf(data, section)) {
        uint8_t value = 0;
        if (!input.ReadU8(value)) {
            return false;
        }
        *check = value != 0;
        return true;
    }
    // Only ids above 22 reach here, since the three lookups cover every id from 10 to 22.
    input.Skip(length);
    return true;
}

ProfileReadOutcome ReadFrom(ProfileInput& input, FilterProfileData& data, bool quiet,
                            UiLanguage language) {
    // Reset first, so a refused header leaves empty data behind.
    data = FilterProfileData{};
    ProfileReadOutcome outcome;
    outcome.result = ReadHeader(input);
    if (outcome.result != ProfileReadResult::Loaded) {
        if (!quiet) {
            outcome.message = ReadRefusalMessage(outcome.result, language);
        }
        return outcome;
    }
    std::array<std::string, kFilterCategoryCount> portTexts;
    for (;;) {
        uint32_t section = 0;
        uint32_t length = 0;
        // Ends at the end of the data or at the first short section, and the result stays Loaded
        // either way.
        if (!input.ReadU32(section) || !input.ReadU32(length)) {
            break;
        }
        if (!ReadSection(input, section, length, data, portTexts)) {
            break;
        }
    }
    for (int box = 0; box < kFilterCategoryCount; ++box) {
        if (!portTexts[box].empty()) {
            portTexts[box].pop_back();  // the "," after the last port
        }
        data.portBoxes[box] = std::move(portTexts[box]);
    }
    return outcome;
}

}  // namespace

ProfileReadOutcome ReadFilterProfile(FilterProfileData& data, const std::string& path, bool quiet,
                                     UiLanguage language) {
    // Non-blocking so that a named pipe cannot hold the caller; only plain files are profiles.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    std::FILE* file = nullptr;
    // Anything other than a regular file is reported as CannotOpen.
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        file = ::fdopen(fd, "rb");
    }
    if (file == nullptr) {
        // Closed here only when no stream took ownership; otherwise fclose closes it.
        if (fd >= 0) {
            ::close(fd);
        }
        ProfileReadOutcome outcome;
        outcome.result = ProfileReadResult::CannotOpen;
        if (!quiet) {
            outcome.message = ReadRefusalMessage(outcome.result, language);
        }
        return outcome;
    }
    ProfileInput input(file);
    ProfileReadOutcome outcome = ReadFrom(input, data, quiet, language);
    std::fclose(file);
    return outcome;
}

ProfileReadOutcome ReadFilterProfileBytes(FilterProfileData& data, std::string_view bytes,
                                          bool quiet, UiLanguage language) {
    // The bytes must outlive this call, since the input only views them.
    ProfileInput input(bytes);
    return ReadFrom(input, data, quiet, language);
}

}  // namespace lf
