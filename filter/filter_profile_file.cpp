// The filter profile file: its byte layout, reading it and writing it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "filter/filter_profile.h"
#include "filter/filter_texts.h"
#include "platform/ascii.h"
#include "platform/file_replace.h"
#include "platform/file_signature.h"
#include "platform/program_identity.h"

namespace lf {
namespace {

// The layout. Integers are little-endian; addresses are 4 bytes, first dotted number first.
constexpr const std::array<uint8_t, 16>& kSignature = kProgramFileSignature;
// The name is written with a trailing zero and a length that counts it, so 27 characters plus the
// zero give 28. The reader keeps only the text before the first zero and compares it ignoring
// case.
constexpr std::string_view kFormatName = "Lanternfield Filter Profile";
// A file must carry exactly this major and minor pair; any other pair, lower or higher, is refused
// as UnsupportedVersion before any section is read.
constexpr uint32_t kVersionMajor = 1;
constexpr uint32_t kVersionMinor = 0;
// Written as zeros after the version numbers; the reader reads these bytes but never looks at
// them.
constexpr size_t kReservedSize = 16;
// A format name longer than this is not believed.
constexpr uint32_t kMaxFormatNameLength = 65535;

// Ids as stored in each section header, which is the id and then the payload's byte length, both
// 32-bit. The reader skips ids at or above kSectionCount by their length.
enum Section : uint32_t {
    kSourceMustRanges = 0,  // 0 to 4: the address lists, 8 bytes per range
    kEitherMustRanges = 4,
    kSourcePortMust = 5,  // 5 to 9: the port boxes, 2 bytes per port
    kEitherPortMust = 9,
    kDataMustContain = 10,
    kDataMustNotContain = 11,
    kMinimumPacketSize = 12,
    kMaximumPacketSize = 13,
    kTcp = 14,
    kUdp = 15,
    kIcmp = 16,
    kOther = 17,
    kArp = 18,
    kMinimumFileSize = 19,
    kMaximumFileSize = 20,
    kExtensionMustBe = 21,
    kExtensionMustNotBe = 22,
    kSectionCount = 23,
};

// Sections 10 to 22 in order, and the field of the data each one holds: a string list, a size
// box stored as a 32-bit number, or a check box stored as one byte.
struct FieldSection {
    // Must equal kDataMustContain plus the entry's index; FieldSectionsInOrder enforces this.
    Section section;
    // Each table entry sets exactly one of these three members. Reading and writing test list
    // first, then sizeBox, and otherwise use checkBox.
    std::vector<std::string> FilterProfileData::*list = nullptr;
    std::string FilterProfileData::*sizeBox = nullptr;
    bool FilterProfileData::*checkBox = nullptr;
};
using Data = FilterProfileData;
// Indexed by section id minus kDataMustContain, so the order must follow the enum. A checkbox is
// stored as one byte, a size as four and a string list as entries ended by a zero length.
constexpr FieldSection kFieldSections[] = {
    {kDataMustContain, &Data::dataMustContain},
    {kDataMustNotContain, &Data::dataMustNotContain},
    {kMinimumPacketSize, nullptr, &Data::minimumPacketSize},
    {kMaximumPacketSize, nullptr, &Data::maximumPacketSize},
    {kTcp, nullptr, nullptr, &Data::tcp},
    {kUdp, nullptr, nullptr, &Data::udp},
    {kIcmp, nullptr, nullptr, &Data::icmp},
    {kOther, nullptr, nullptr, &Data::other},
    {kArp, nullptr, nullptr, &Data::arp},
    {kMinimumFileSize, nullptr, &Data::minimumFileSize},
    {kMaximumFileSize, nullptr, &Data::maximumFileSize},
    {kExtensionMustBe, &Data::extensionMustBe},
    {kExtensionMustNotBe, &Data::extensionMustNotBe},
};

// True only when entry i holds section 10 + i and the table ends exactly at kSectionCount.
// FieldSectionOf can then index without searching, and the writer emits sections 10 to 22 in id
// order.
constexpr bool FieldSectionsInOrder() {
    for (size_t i = 0; i < std::size(kFieldSections); ++i) {
        if (kFieldSections[i].section != kDataMustContain + i) {
            return false;
        }
    }
    return kDataMustContain + std::size(kFieldSections) == kSectionCount;
}
// A table entry moved, added or dropped without the enum matching stops the build here.
static_assert(FieldSectionsInOrder());

// Null for range and port ids and for ids at or above kSectionCount. For example, id 14 gives
// entry 4, the tcp checkbox.
const FieldSection* FieldSectionOf(uint32_t section) {
    if (section < kDataMustContain || section >= kSectionCount) {
        return nullptr;
    }
    return &kFieldSections[section - kDataMustContain];
}

// Loaded needs no text, and CannotOpen is built separately by ReadRefusalMessage, so both give
// null here. The last return covers values outside the enumerators.
const Bilingual* RefusalText(ProfileReadResult result) {
    namespace texts = filter_texts;
    switch (result) {
        case ProfileReadResult::Loaded:
        case ProfileReadResult::CannotOpen:
            return nullptr;
        case ProfileReadResult::NotValid:
            return &texts::kProfileNotValid;
        case ProfileReadResult::NotSavedFile:
            return &texts::kProfileNotSavedFile;
        case ProfileReadResult::Misformatted:
            return &texts::kProfileMisformatted;
        case ProfileReadResult::AllocationFailed:
            return &texts::kProfileAllocationFailed;
        case ProfileReadResult::NotAProfile:
            return &texts::kProfileNotAProfile;
        case ProfileReadResult::CorruptProfile:
            return &texts::kProfileCorrupt;
        case ProfileReadResult::UnsupportedVersion:
            return &texts::kProfileUnsupportedVersion;
    }
    return nullptr;
}

// Why a profile was not (wholly) read, in the interface language; empty text when loaded.
Notice ReadRefusalMessage(ProfileReadResult result, UiLanguage language) {
    // Only the open failure gets an error title and icon, with the program name put in front of
    // its text; the format refusals below carry no title and an information icon.
    if (result == ProfileReadResult::CannotOpen) {
        Notice notice =
            NoticeIn(language, kErrorTitle, filter_texts::kProfileCannotOpen, NoticeIcon::Error);
        notice.text.insert(0, kProgramName);
        return notice;
    }
    const Bilingual* text = RefusalText(result);
    if (text == nullptr) {
        return {};
    }
    return Notice{{}, std::string(text->In(language)), NoticeIcon::Information};
}

// Why a profile was not written; these exist in English only. Empty text when written.
Notice WriteRefusalMessage(ProfileWriteResult result) {
    namespace texts = filter_texts;
    // Anything other than Written and AlreadyExists, including CannotCreate, falls through to the
    // creation text.
    switch (result) {
        case ProfileWriteResult::Written:
            return {};
        case ProfileWriteResult::AlreadyExists:
            return Notice{std::string(texts::kProfileWriteErrorTitle),
                          std::string(texts::kProfileAlreadyExists)};
        case ProfileWriteResult::CannotCreate:
            break;
    }
    return Notice{std::string(texts::kProfileWriteErrorTitle),
                  std::string(texts::kProfileCannotCreate)};
}

// Bytes of a profile, from an open file or from memory. Reads never go past the end, so a
// length read from the file can always be checked against what is left.
class ProfileInput {
public:
    // Reads straight from the view without copying, so the viewed bytes must outlive the input.
    explicit ProfileInput(std::string_view bytes) : bytes_(bytes) {}
    // fileSize_ comes from fstat. When fstat fails or reports no positive size it stays 0, so
    // Remaining reports nothing left and every length check treats the file as empty.
    explicit ProfileInput(std::FILE* file) : file_(file) {
        struct stat info {};
        if (::fstat(::fileno(file), &info) == 0 && info.st_size > 0) {
            fileSize_ = static_cast<uint64_t>(info.st_size);
        }
    }

    // Returns the bytes actually copied. This is short at a file's end or on a read error; for
    // memory it is clamped to what lies after position_. Because position_ grows by exactly that
    // count, it never passes the view's size and Remaining stays in step.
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
    // Succeeds only when the whole count arrived; a short read still consumes the bytes it did
    // get.
    bool Read(void* out, size_t count) { return ReadSome(out, count) == count; }

    bool ReadU8(uint8_t& value) { return Read(&value, 1); }
    bool ReadU16(uint16_t& value) {
        uint8_t b[2];
        if (!Read(b, 2)) {
            return false;
        }
        // Little-endian: the bytes 0x50 0x00 give port 80.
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
        // Big-endian: the bytes 192, 168, 0, 1 give 0xC0A80001, which RangeItemText shows as
        // 192.168.0.1.
        value = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
        return true;
    }

    // Compared against length fields before anything is allocated or read; the clamp keeps it from
    // wrapping below zero.
    uint64_t Remaining() const {
        uint64_t size = file_ != nullptr ? fileSize_ : bytes_.size();
        return size > position_ ? size - position_ : 0;
    }

    // Clamped to Remaining, so a length larger than the data lands at the end, and the next header
    // read then fails and ends the loop. position_ moves by the clamped count in both modes.
    void Skip(uint64_t count) {
        count = std::min(count, Remaining());
        if (file_ != nullptr) {
            ::fseeko(file_, static_cast<off_t>(count), SEEK_CUR);
        }
        position_ += count;
    }

private:
    // Non-null selects file mode; bytes_ is used only when this is null.
    std::FILE* file_ = nullptr;
    uint64_t fileSize_ = 0;
    std::string_view bytes_;
    // Bytes consumed so far in either mode; Remaining measures from here.
    uint64_t position_ = 0;
};

// The header up to and including the reserved bytes; Loaded when the sections may follow.
ProfileReadResult ReadHeader(ProfileInput& input) {
    // An empty input gives NotValid. A short signature, such as a 10-byte file, or a mismatching
    // one gives NotSavedFile.
    uint8_t signature[kSignature.size()] = {};
    size_t got = input.ReadSome(signature, sizeof signature);
    if (got == 0) {
        return ProfileReadResult::NotValid;
    }
    if (got != sizeof signature ||
        std::memcmp(signature, kSignature.data(), sizeof signature) != 0) {
        return ProfileReadResult::NotSavedFile;
    }
    uint32_t nameLength = 0;
    // The length is checked against the limit and against what is left before the resize. A field
    // claiming more than the file holds is therefore reported as Misformatted instead of
    // allocating for it.
    if (!input.ReadU32(nameLength) || nameLength > kMaxFormatNameLength ||
        nameLength > input.Remaining()) {
        return ProfileReadResult::Misformatted;
    }
    std::string name;
    // Even at most 65535 bytes may fail under memory pressure; that is reported as
    // AllocationFailed rather than thrown.
    try {
        name.resize(nameLength);
    } catch (const std::bad_alloc&) {
        return ProfileReadResult::AllocationFailed;
    }
    if (!input.Read(name.data(), name.size())) {
        return ProfileReadResult::Misformatted;
    }
    name.resize(std::strlen(name.c_str()));  // the text up to its zero
    if (!EqualsIgnoringCase(name, kFormatName)) {
        return ProfileReadResult::NotAProfile;
    }
    uint32_t major = 0;
    uint32_t minor = 0;
    // Once the name has matched, missing version or reserved bytes count as CorruptProfile, not
    // Misformatted.
    if (!input.ReadU32(major) || !input.ReadU32(minor)) {
        return ProfileReadResult::CorruptProfile;
    }
    if (major != kVersionMajor || minor != kVersionMinor) {
        return ProfileReadResult::UnsupportedVersion;
    }
    uint8_t reserved[kReservedSize];
    if (!input.Read(reserved, sizeof reserved)) {
        return ProfileReadResult::CorruptProfile;
    }
    return ProfileReadResult::Loaded;
}

// Entries of a string list up to a zero length; the section length plays no part.
bool ReadStringList(ProfileInput& input, std::vector<std::string>& items) {
    // Each entry is a 16-bit length that counts a trailing zero, followed by that many bytes. An
    // entry of length 1, holding only the zero, reads back as an empty item.
    for (;;) {
        uint16_t length = 0;
        if (!input.ReadU16(length)) {
            return false;
        }
        if (length == 0) {
            return true;
        }
        // Stops a truncated file from making the reader allocate up to 65535 bytes it cannot fill.
        if (length > input.Remaining()) {
            return false;
        }
        std::string text(length, '\0');
        if (!input.Read(text.data(), text.size())) {
            return false;
        }
        // Embedded zeros end the item, so any bytes after the first zero are dropped.
        text.resize(std::strlen(text.c_str()));
        items.push_back(std::move(text));
    }
}

// One section's payload; false when its data ends early, which ends the reading quietly.
// Only whole entries are consumed: the next header is read from where an entry stopped.
bool ReadSection(ProfileInput& input, uint32_t section, uint32_t length, FilterProfileData& data,
                 std::array<std::vector<uint16_t>, kFilterCategoryCount>& ports) {
    // Ids 0 to 4 index rangeLists directly. With a length of 20, two ranges are read and 4 bytes
    // stay unread, so the next section header is taken from those bytes.
    if (section <= kEitherMustRanges) {
        for (uint32_t i = 0; i < length / 8; ++i) {
            IpRange range;
            if (!input.ReadAddress(range.start) || !input.ReadAddress(range.end)) {
                return false;
            }
            // Swapped so that every list item shows the lower address first.
            if (range.start > range.end) {
                std::swap(range.start, range.end);
            }
            data.rangeLists[section].push_back(RangeItemText(range));
        }
        return true;
    }
    // Ids 5 to 9 index ports through section minus kSourcePortMust. Repeated sections for the same
    // box append to it.
    if (section <= kEitherPortMust) {
        for (uint32_t i = 0; i < length / 2; ++i) {
            uint16_t port = 0;
            if (!input.ReadU16(port)) {
                return false;
            }
            ports[section - kSourcePortMust].push_back(port);
        }
        return true;
    }
    // For ids 10 to 22 the section length is not used for reading: a size reads 4 bytes, a
    // checkbox 1 byte, and a list runs to its zero length.
    const FieldSection* field = FieldSectionOf(section);
    if (field == nullptr) {
        input.Skip(length);
        return true;
    }
    if (field->list != nullptr) {
        return ReadStringList(input, data.*field->list);
    }
    if (field->sizeBox != nullptr) {
        uint32_t value = 0;
        if (!input.ReadU32(value)) {
            return false;
        }
        // A stored 1500 becomes the box text "1500".
        data.*field->sizeBox = std::to_string(value);
        return true;
    }
    uint8_t value = 0;
    if (!input.ReadU8(value)) {
        return false;
    }
    // Any non-zero byte counts as checked.
    data.*field->checkBox = value != 0;
    return true;
}

ProfileReadOutcome ReadFrom(ProfileInput& input, FilterProfileData& data, bool quiet,
                            UiLanguage language) {
    // Reset first, so a refused header leaves empty data and a truncated file keeps only the
    // sections before the cut.
    data = FilterProfileData{};
    ProfileReadOutcome outcome;
    outcome.result = ReadHeader(input);
    if (outcome.result != ProfileReadResult::Loaded) {
        if (!quiet) {
            outcome.message = ReadRefusalMessage(outcome.result, language);
        }
        return outcome;
    }
    std::array<std::vector<uint16_t>, kFilterCategoryCount> ports;
    for (;;) {
        uint32_t section = 0;
        uint32_t length = 0;
        // Reading stops at the end of the data or at the first short section. The result stays
        // Loaded in both cases, so a truncated profile reads without any message.
        if (!input.ReadU32(section) || !input.ReadU32(length)) {
            break;
        }
        if (!ReadSection(input, section, length, data, ports)) {
            break;
        }
    }
    // Built after the loop from every port section seen, so boxes whose sections were never
    // reached stay empty.
    for (int box = 0; box < kFilterCategoryCount; ++box) {
        data.portBoxes[box] = PortBoxText(ports[box]);
    }
    return outcome;
}

// A stored string carries its zero and a 16-bit length that counts it.
constexpr size_t kMaxStoredText = 0xFFFF - 1;

class ProfileOutput {
public:
    // Writes mirror ProfileInput: U16 and U32 go low byte first, and Address goes high byte first.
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
    // The length is cast to 32 bits.
    void SectionHeader(uint32_t section, size_t length) {
        U32(section);
        U32(static_cast<uint32_t>(length));
    }
    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// A list item as stored: the text up to its first zero, cut to what a 16-bit length can count.
std::string_view StoredText(const std::string& item) {
    // Built from c_str, so the view stops at the item's first zero, and the text is then cut to
    // 65534 characters.
    std::string_view text(item.c_str());
    return text.substr(0, std::min(text.size(), kMaxStoredText));
}

void WriteHeader(ProfileOutput& out) {
    out.Bytes(kSignature.data(), kSignature.size());
    out.U32(static_cast<uint32_t>(kFormatName.size() + 1));
    out.Bytes(kFormatName.data(), kFormatName.size());
    out.U8(0);
    out.U32(kVersionMajor);
    out.U32(kVersionMinor);
    for (size_t i = 0; i < kReservedSize; ++i) {
        out.U8(0);
    }
}

void WriteRanges(ProfileOutput& out, uint32_t section, const std::vector<std::string>& items) {
    // Each range takes 8 bytes. RangeFromItem parses the item text back into a range and does not
    // swap its ends.
    out.SectionHeader(section, 8 * items.size());
    for (const std::string& item : items) {
        IpRange range = RangeFromItem(item);
        out.Address(range.start);
        out.Address(range.end);
    }
}

void WritePorts(ProfileOutput& out, uint32_t section, const std::string& box) {
    // For example, "80, 8080;443" gives three ports, so the length is 6.
    std::vector<uint16_t> ports = PortsFromBox(box);
    out.SectionHeader(section, 2 * ports.size());
    for (uint16_t port : ports) {
        out.U16(port);
    }
}

void WriteStrings(ProfileOutput& out, uint32_t section, const std::vector<std::string>& items) {
    // Starts at 2 for the closing zero length; each item adds its own length field, its text and
    // its zero. The items "ab" and "" give 2 + 5 + 3 = 10.
    size_t length = 2;
    for (const std::string& item : items) {
        length += 2 + StoredText(item).size() + 1;
    }
    out.SectionHeader(section, length);
    for (const std::string& item : items) {
        std::string_view text = StoredText(item);
        // The length counts the zero, which is what ReadStringList expects.
        out.U16(static_cast<uint16_t>(text.size() + 1));
        out.Bytes(text.data(), text.size());
        out.U8(0);
    }
    out.U16(0);
}

void WriteSize(ProfileOutput& out, uint32_t section, const std::string& box) {
    out.SectionHeader(section, 4);
    // A box without leading digits, or one too large for 32 bits, is stored as 0. "12kb" is stored
    // as 12.
    out.U32(SizeBoxValue(box));
}

void WriteCheck(ProfileOutput& out, uint32_t section, bool checked) {
    out.SectionHeader(section, 1);
    out.U8(checked ? 1 : 0);
}

bool CanOpenForReading(const std::string& path) {
    // Tests for existence by opening: only a path that opens for reading counts as present. The
    // call is non-blocking so that a named pipe cannot hold the caller.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

ProfileReadOutcome ReadFilterProfile(FilterProfileData& data, const std::string& path, bool quiet,
                                     UiLanguage language) {
    // Non-blocking so that a named pipe cannot hold the caller; only plain files are profiles.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    std::FILE* file = nullptr;
    // Only a regular file that fstat accepts gets a stream. Directories, pipes and devices all end
    // as CannotOpen.
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        file = ::fdopen(fd, "rb");
    }
    if (file == nullptr) {
        // The descriptor is closed here when it was not turned into a stream; once fdopen
        // succeeds, fclose closes it instead.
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
    // Same decoding as a file read, for bytes already in memory; the view must stay valid for the
    // call.
    ProfileInput input(bytes);
    return ReadFrom(input, data, quiet, language);
}

// Every section is written in id order from 0 to 22, even when empty: an empty list still gets a
// header and its zero terminator.
std::string FilterProfileBytes(const FilterProfileData& data) {
    ProfileOutput out;
    WriteHeader(out);
    // The category indexes both rangeLists and the section id, so ranges go to ids 0 upward and
    // ports to ids 5 upward.
    for (int category = 0; category < kFilterCategoryCount; ++category) {
        WriteRanges(out, kSourceMustRanges + category, data.rangeLists[category]);
    }
    for (int category = 0; category < kFilterCategoryCount; ++category) {
        WritePorts(out, kSourcePortMust + category, data.portBoxes[category]);
    }
    for (const FieldSection& field : kFieldSections) {
        if (field.list != nullptr) {
            WriteStrings(out, field.section, data.*field.list);
        } else if (field.sizeBox != nullptr) {
            WriteSize(out, field.section, data.*field.sizeBox);
        } else {
            WriteCheck(out, field.section, data.*field.checkBox);
        }
    }
    return out.Take();
}

ProfileWriteOutcome EmitFilterProfile(const FilterProfileData& data, const std::string& path,
                                      bool overwrite) {
    // Without overwrite, a path that opens for reading is refused before any bytes are built.
    if (!overwrite && CanOpenForReading(path)) {
        return {ProfileWriteResult::AlreadyExists,
                WriteRefusalMessage(ProfileWriteResult::AlreadyExists)};
    }
    const ProfileWriteOutcome cannotCreate{ProfileWriteResult::CannotCreate,
                                           WriteRefusalMessage(ProfileWriteResult::CannotCreate)};
    // A profile cut short by a full disk would later load as fewer rules without a word, so a
    // failed write is reported like a failed creation; the old profile stays as it was.
    if (!platform::ReplaceFileContents(path, FilterProfileBytes(data), 0644)) {
        return cannotCreate;
    }
    return {};
}

}  // namespace lf
