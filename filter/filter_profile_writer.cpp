/*
 * Serializes a FilterProfileData into the profile's byte layout and can write that layout to a
 * file. ProfileOutput gathers the bytes in memory. The header comes first, then sections in a
 * fixed order: range lists per category, port lists per category, text lists, sizes and protocol
 * checks. Numbers are written least significant byte first, but addresses are written most
 * significant byte first. EmitFilterProfile may refuse an existing path, builds the bytes once the
 * file is open, and reports a failed write the same way as a failed creation.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "filter/filter_profile.h"
#include "filter/filter_profile_fields.h"
#include "filter/filter_profile_format.h"
#include "filter/filter_profile_messages.h"

namespace lf {
namespace {

namespace fmt = profile_format;

// A stored string carries its zero and a 16-bit length that counts it.
constexpr size_t kMaxStoredText = 0xFFFF - 1;

// Integers go least significant byte first, so U32(0x01020304) appends 04 03 02 01.
class ProfileOutput {
public:
    void Bytes(const void* data, size_t count) {
        bytes_.append(static_cast<const char*>(data), count);
    }
    void U8(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void U16(uint16_t value) {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value) {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
    void Address(uint32_t value) {
        U8(static_cast<uint8_t>(value >> 24));
        U8(static_cast<uint8_t>(value >> 16));
        U8(static_cast<uint8_t>(value >> 8));
        U8(static_cast<uint8_t>(value));
    }
    // Every section opens with its id and the byte count of its body, as two U32s. The eight
    // header bytes themselves are not counted.
    void SectionHeader(uint32_t section, size_t length) {
        U32(section);
        U32(static_cast<uint32_t>(length));
    }
    // Moves the buffer out, so it is called once, after the last section.
    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// A list item as stored: the text up to its first zero, cut to what a 16-bit length can count.
std::string_view StoredText(const std::string& item) {
    // c_str() ends the view at the item's first zero, so "ab\0cd" is stored as "ab". Capping the
    // text at 65534 characters lets the text plus its zero still fit in a U16 length.
    std::string_view text(item.c_str());
    return text.substr(0, std::min(text.size(), kMaxStoredText));
}

void WriteHeader(ProfileOutput& out) {
    out.Bytes(fmt::kSignature.data(), fmt::kSignature.size());
    // The length counts the name plus the zero written right after it.
    out.U32(static_cast<uint32_t>(fmt::kFormatName.size() + 1));
    out.Bytes(fmt::kFormatName.data(), fmt::kFormatName.size());
    out.U8(0);
    out.U32(fmt::kVersionMajor);
    out.U32(fmt::kVersionMinor);
    // The reserved area is always zero-filled.
    for (size_t i = 0; i < fmt::kReservedSize; ++i) {
        out.U8(0);
    }
}

void WriteRanges(ProfileOutput& out, uint32_t section, const std::vector<std::string>& items) {
    // Each range is two 4-byte addresses, so three items give a length of 24.
    out.SectionHeader(section, 8 * items.size());
    for (const std::string& item : items) {
        IpRange range = RangeFromItem(item);
        out.Address(range.start);
        out.Address(range.end);
    }
}

void WritePorts(ProfileOutput& out, uint32_t section, const std::string& box) {
    std::vector<uint16_t> ports = PortsFromBox(box);
    out.SectionHeader(section, 2 * ports.size());
    for (uint16_t port : ports) {
        out.U16(port);
    }
}

void WriteStrings(ProfileOutput& out, uint32_t section, const std::vector<std::string>& items) {
    // The starting 2 counts the closing zero U16. Each item adds its 2-byte length, its text and
    // its zero. Items "ab" and "c" give 2 + 5 + 4 = 11, which must equal the bytes written below.
    size_t length = 2;
    for (const std::string& item : items) {
        length += 2 + StoredText(item).size() + 1;
    }
    out.SectionHeader(section, length);
    for (const std::string& item : items) {
        std::string_view text = StoredText(item);
        // The stored length counts the zero too, so "ab" is written as 03 00 'a' 'b' 00.
        out.U16(static_cast<uint16_t>(text.size() + 1));
        out.Bytes(text.data(), text.size());
        out.U8(0);
    }
    // A zero length ends the list, so an empty list is just these two bytes.
    out.U16(0);
}

void WriteSize(ProfileOutput& out, uint32_t section, const std::string& box) {
    out.SectionHeader(section, 4);
    out.U32(SizeBoxValue(box));
}

void WriteCheck(ProfileOutput& out, uint32_t section, bool checked) {
    out.SectionHeader(section, 1);
    out.U8(checked ? 1 : 0);
}

bool CanOpenForReading(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO or device at the path. Only success
    // matters, so the descriptor is closed at once. An existing file that cannot be read counts as
    // absent here.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

// write may accept only part of the bytes, so the loop drops what was written and retries the
// rest. EINTR is retried; any other error, or a write of zero bytes, gives false.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

// The call order here is the file's section order. Per-category section ids are consecutive, so
// category 2 gets kSourceMustRanges + 2.
std::string FilterProfileBytes(const FilterProfileData& data) {
    ProfileOutput out;
    WriteHeader(out);
    for (int category = 0; category < kFilterCategoryCount; ++category) {
        WriteRanges(out, fmt::kSourceMustRanges + category, data.rangeLists[category]);
    }
    for (int category = 0; category < kFilterCategoryCount; ++category) {
        WritePorts(out, fmt::kSourcePortMust + category, data.portBoxes[category]);
    }
    WriteStrings(out, fmt::kDataMustContain, data.dataMustContain);
    WriteStrings(out, fmt::kDataMustNotContain, data.dataMustNotContain);
    WriteSize(out, fmt::kMinimumPacketSize, data.minimumPacketSize);
    WriteSize(out, fmt::kMaximumPacketSize, data.maximumPacketSize);
    WriteCheck(out, fmt::kTcp, data.tcp);
    WriteCheck(out, fmt::kUdp, data.udp);
    WriteCheck(out, fmt::kIcmp, data.icmp);
    WriteCheck(out, fmt::kOther, data.other);
    WriteCheck(out, fmt::kArp, data.arp);
    WriteSize(out, fmt::kMinimumFileSize, data.minimumFileSize);
    WriteSize(out, fmt::kMaximumFileSize, data.maximumFileSize);
    WriteStrings(out, fmt::kExtensionMustBe, data.extensionMustBe);
    WriteStrings(out, fmt::kExtensionMustNotBe, data.extensionMustNotBe);
    return out.Take();
}

ProfileWriteOutcome EmitFilterProfile(const FilterProfileData& data, const std::string& path,
                                      bool overwrite) {
    // Without overwrite, a path that can be opened is refused before O_TRUNC could empty it.
    if (!overwrite && CanOpenForReading(path)) {
        return {ProfileWriteResult::AlreadyExists,
                WriteRefusalMessage(ProfileWriteResult::AlreadyExists)};
    }
    const ProfileWriteOutcome cannotCreate{ProfileWriteResult::CannotCreate,
                                           WriteRefusalMessage(ProfileWriteResult::CannotCreate)};
    // O_TRUNC empties an existing file. The 0666 mode is further narrowed by the process umask.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        return cannotCreate;
    }
    // A profile cut short by a full disk would later load as fewer rules without a word, so a
    // failed write is reported like a failed creation.
    bool written = WriteAll(fd, FilterProfileBytes(data));
    // The descriptor is closed even after a failed write, and a failing close also counts as a
    // failed write.
    if (::close(fd) != 0 || !written) {
        return cannotCreate;
    }
    // A default-built outcome is what success returns.
    return {};
}

}  // namespace lf
