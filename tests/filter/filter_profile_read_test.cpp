/*
 * Feeds hand-built, truncated and damaged profile bytes to ReadFilterProfileBytes and
 * ReadFilterProfile, then checks the result, the message text, title and icon, and what lands in
 * FilterProfileData. The header these tests build is a 16-byte signature, a 32-bit name length
 * with the format name, a 32-bit major and minor version, and 16 reserved bytes: 72 bytes in all.
 * Sections follow, each starting with a 32-bit number and a 32-bit length. A refused header clears
 * the data and explains itself. Damage inside the sections ends reading quietly with a Loaded
 * result.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "filter/filter_profile.h"
#include "support/profile_bytes.h"
#include "support/test_support.h"

namespace lf {
namespace {

using test::Hex;
using test::Le16;
using test::Le32;
using test::ProfileHeader;
using test::Section;

std::string RangeBytes(const char* hex) {
    return Hex(hex);
}

// Puts values into a range list, a port box, a string list and a size box, and turns a switch off.
// A test can then tell whether a read cleared the data or left it alone.
FilterProfileData Filled() {
    FilterProfileData data;
    data.rangeLists[kSourceMust] = {"1.1.1.1 - 2.2.2.2"};
    data.portBoxes[kEitherMust] = "80";
    data.dataMustContain = {"x"};
    data.maximumFileSize = "9";
    data.tcp = false;
    return data;
}

// Moves the data and bytes first so that language and quiet can default. A quiet read still
// reports its result, but its message text is empty.
ProfileReadOutcome Read(FilterProfileData& data, const std::string& bytes,
                        UiLanguage language = UiLanguage::English, bool quiet = false) {
    return ReadFilterProfileBytes(data, bytes, quiet, language);
}

TEST(FilterProfileReadTest, RejectedFilesGiveTheirMessageInBothLanguages) {
    const std::string sig = test::kSignatureBytes;
    struct Case {
        const char* description;
        std::string bytes;
        ProfileReadResult result;
        const char* english;
        const char* german;
    };
    const char* kMisformattedEn = "The file may be corrupt or misformatted.";
    const char* kMisformattedDe = "Die Datei kann verdorben oder falsch formatiert sein.";
    const char* kCorruptEn = "The chosen file is a corrupt Lanternfield Filter Profile.";
    const char* kCorruptDe = "Die gewählte Datei ist ein verdorbenes Lanternfield Filter-Profil.";
    // The 28 bytes are the 27 letters of the format name plus its terminating zero. Every
    // well-formed header here stores 28 in its name length field.
    const std::string name = std::string("Lanternfield Filter Profile\0", 28);
    // One case for each kind of refusal: a wrong or partial signature; a name length that is
    // missing, reads as negative, exceeds 65535 or runs past the file's end; a name other than the
    // format name, even one with an extra letter; and a version that is missing, cut short or
    // unsupported, such as 2.0 or 1.1.
    const Case cases[] = {
        {"empty file", "", ProfileReadResult::NotValid,
         "The chosen file is not valid, or is corrupt.",
         "Die gewählte Datei ist ungültig oder verdorben."},
        {"other signature", "0123456789abcdef" + Le32(28) + name, ProfileReadResult::NotSavedFile,
         "The chosen file is not a Lanternfield saved file.",
         "Die gewählte Datei ist keine gespeicherte Lanternfield Datei."},
        {"half a signature", sig.substr(0, 8), ProfileReadResult::NotSavedFile,
         "The chosen file is not a Lanternfield saved file.",
         "Die gewählte Datei ist keine gespeicherte Lanternfield Datei."},
        {"no name length", sig + "\x1C", ProfileReadResult::Misformatted, kMisformattedEn,
         kMisformattedDe},
        {"negative name length", sig + Le32(0xFFFFFFFF) + name, ProfileReadResult::Misformatted,
         kMisformattedEn, kMisformattedDe},
        {"name length above 65535", sig + Le32(65536) + name, ProfileReadResult::Misformatted,
         kMisformattedEn, kMisformattedDe},
        {"name longer than the file", sig + Le32(65535) + name, ProfileReadResult::Misformatted,
         kMisformattedEn, kMisformattedDe},
        {"other format name", ProfileHeader("Lanternfield Settings"),
         ProfileReadResult::NotAProfile, "The chosen file is not a Lanternfield Filter Profile.",
         "Die gewählte Datei ist kein Lanternfield Filter-Profil."},
        {"name with a tail", ProfileHeader("Lanternfield Filter Profiles"),
         ProfileReadResult::NotAProfile, "The chosen file is not a Lanternfield Filter Profile.",
         "Die gewählte Datei ist kein Lanternfield Filter-Profil."},
        {"empty name", sig + Le32(0), ProfileReadResult::NotAProfile,
         "The chosen file is not a Lanternfield Filter Profile.",
         "Die gewählte Datei ist kein Lanternfield Filter-Profil."},
        {"no version", sig + Le32(28) + name, ProfileReadResult::CorruptProfile, kCorruptEn,
         kCorruptDe},
        {"half a version", sig + Le32(28) + name + Le32(1), ProfileReadResult::CorruptProfile,
         kCorruptEn, kCorruptDe},
        {"version 2.0", ProfileHeader("Lanternfield Filter Profile", 2, 0),
         ProfileReadResult::UnsupportedVersion,
         "The chosen file is a Lanternfield Filter Profile. This profile can not be used because "
         "it is of an unsupported version.",
         "Die gewählte Datei ist ein Lanternfield Filter-Profil. Dieses Profil kann nicht benutzt "
         "werden, weil es von einer nicht unterstützten Version ist."},
        {"version 1.1", ProfileHeader("Lanternfield Filter Profile", 1, 1),
         ProfileReadResult::UnsupportedVersion,
         "The chosen file is a Lanternfield Filter Profile. This profile can not be used because "
         "it is of an unsupported version.",
         "Die gewählte Datei ist ein Lanternfield Filter-Profil. Dieses Profil kann nicht benutzt "
         "werden, weil es von einer nicht unterstützten Version ist."},
        {"reserved bytes cut short", sig + Le32(28) + name + Le32(1) + Le32(0) + "\0\0\0",
         ProfileReadResult::CorruptProfile, kCorruptEn, kCorruptDe},
    };
    // The same bytes must give the same result in both languages, and only the message text
    // differs. Every refusal has an empty title and the Information icon.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
            FilterProfileData data = Filled();
            ProfileReadOutcome outcome = Read(data, c.bytes, language);
            EXPECT_EQ(outcome.result, c.result);
            EXPECT_EQ(outcome.message.text, language == UiLanguage::English ? c.english : c.german);
            EXPECT_EQ(outcome.message.title, "");
            EXPECT_EQ(outcome.message.icon, NoticeIcon::Information);
            // Filled data goes in, so an equal comparison with a default FilterProfileData proves
            // the read reset the data even though it refused the file.
            EXPECT_EQ(data, FilterProfileData{}) << "a rejected file leaves the dialog cleared";

            // The data is already cleared here. The quiet read must still classify the bytes but
            // produce no message text.
            ProfileReadOutcome quiet = Read(data, c.bytes, language, true);
            EXPECT_EQ(quiet.result, c.result);
            EXPECT_TRUE(quiet.message.text.empty());
        }
    }
}

TEST(FilterProfileReadTest, UnopenableFileLeavesTheDialogAlone) {
    test::TempFolder sandbox;
    // The two paths are a missing file and the sandbox folder itself; neither can be read as a
    // profile. Unlike a refused file, CannotOpen leaves the filled data untouched and uses the
    // Error title and icon.
    for (const std::string& path : {sandbox.path() + "/missing.LFFP", sandbox.path()}) {
        SCOPED_TRACE(path);
        FilterProfileData data = Filled();
        ProfileReadOutcome outcome = ReadFilterProfile(data, path, false, UiLanguage::English);
        EXPECT_EQ(outcome.result, ProfileReadResult::CannotOpen);
        EXPECT_EQ(outcome.message.text, "Lanternfield Web Server was unable to open the file.");
        EXPECT_EQ(outcome.message.title, "Error");
        EXPECT_EQ(outcome.message.icon, NoticeIcon::Error);
        EXPECT_EQ(data, Filled());

        ProfileReadOutcome german = ReadFilterProfile(data, path, false, UiLanguage::German);
        EXPECT_EQ(german.message.text, "Lanternfield Web Server konnte die Datei nicht öffnen.");
        EXPECT_EQ(german.message.title, "Störung");

        EXPECT_TRUE(ReadFilterProfile(data, path, true, UiLanguage::English).message.text.empty());
    }
}

TEST(FilterProfileReadTest, HeaderAloneIsAnEmptyProfile) {
    FilterProfileData data = Filled();
    // ProfileHeader with no arguments builds a header that loads. With no sections after it, every
    // field returns to its default, replacing the filled values.
    ProfileReadOutcome outcome = Read(data, ProfileHeader());
    EXPECT_EQ(outcome.result, ProfileReadResult::Loaded);
    EXPECT_TRUE(outcome.message.text.empty());
    EXPECT_EQ(data, FilterProfileData{});
}

TEST(FilterProfileReadTest, FormatNameIsComparedIgnoringCase) {
    FilterProfileData data;
    EXPECT_EQ(Read(data, ProfileHeader("LANTERNFIELD FILTER PROFILE")).result,
              ProfileReadResult::Loaded);
    // The text counts up to its zero; bytes after it do not matter.
    std::string withTail = test::kSignatureBytes + Le32(31) +
                           std::string("lanternfield filter profile\0xyz", 31) + Le32(1) + Le32(0) +
                           std::string(16, '\0');
    // The name length 31 is the 27 letters, the zero and the three tail bytes.
    EXPECT_EQ(Read(data, withTail).result, ProfileReadResult::Loaded);
    // A name stored without its zero is still the name.
    std::string noZero = test::kSignatureBytes + Le32(27) + "Lanternfield Filter Profile" +
                         Le32(1) + Le32(0) + std::string(16, '\0');
    // The name length 27 covers only the letters, so the reader cannot require a zero inside the
    // counted bytes.
    EXPECT_EQ(Read(data, noZero).result, ProfileReadResult::Loaded);
}

TEST(FilterProfileReadTest, SectionsFillTheControls) {
    // The section numbers follow the golden layout of the write tests: 0 to 4 are range lists, 5
    // to 9 port boxes, 10, 11, 21 and 22 string lists, 12, 13, 19 and 20 sizes, and 14 to 18 the
    // five protocol switches.
    std::string bytes =
        ProfileHeader() + Section(0, RangeBytes("0A 00 00 09  0A 00 00 01")) +  // stored reversed
        Section(3, RangeBytes("01 02 03 04  01 02 03 04  FF FF FF FF  00 00 00 00")) +
        Section(6, Le16(80) + Le16(8080) + Le16(443)) +
        Section(6, Le16(1)) +  // a repeated section adds to the box
        Section(21, Le16(5) + std::string("html\0", 5) + Le16(1) + std::string(1, '\0') + Le16(0)) +
        Section(14, "\x02") + Section(16, std::string(1, '\0')) + Section(19, Le32(123));
    FilterProfileData data;
    ASSERT_EQ(Read(data, bytes).result, ProfileReadResult::Loaded);
    EXPECT_EQ(data.rangeLists[kSourceMust], std::vector<std::string>{"10.0.0.1 - 10.0.0.9"});
    // Both ranges of section 3 land in the destination must-not list in file order. The
    // one-address range is printed with the same start and end.
    EXPECT_EQ(data.rangeLists[kDestinationMustNot],
              (std::vector<std::string>{"1.2.3.4 - 1.2.3.4", "0.0.0.0 - 255.255.255.255"}));
    // Port sections append instead of replacing: the repeated section 6 adds port 1 after 80, 8080
    // and 443. Section 5 is absent, so its box stays empty.
    EXPECT_EQ(data.portBoxes[kSourceMustNot], "80,8080,443,1");
    EXPECT_EQ(data.portBoxes[kSourceMust], "");
    // Each string in section 21 carries a 2-byte length that counts its terminating zero. Length 5
    // is "html", length 1 is an empty string, and a zero length ends the list.
    EXPECT_EQ(data.extensionMustBe, (std::vector<std::string>{"html", ""}));
    // A switch byte of 2 still turns TCP on, and ICMP's zero byte turns it off. UDP has no section
    // and keeps its default of on.
    EXPECT_TRUE(data.tcp);
    EXPECT_FALSE(data.icmp);
    EXPECT_TRUE(data.udp);
    // A size section sets its box to the decimal text of its number. A size whose section is
    // absent keeps its empty default.
    EXPECT_EQ(data.minimumFileSize, "123");
    EXPECT_EQ(data.minimumPacketSize, "");
}

TEST(FilterProfileReadTest, UnknownSectionsAreSkipped) {
    // Unknown section numbers, here 23, 0xFFFFFFFF and 1000, are passed over by their length, so
    // section 5 after them is still read.
    std::string bytes = ProfileHeader() + Section(23, "whatever is in here") +
                        Section(0xFFFFFFFF, "") + Section(1000, std::string(300, '\x07')) +
                        Section(5, Le16(21));
    FilterProfileData data;
    ASSERT_EQ(Read(data, bytes).result, ProfileReadResult::Loaded);
    EXPECT_EQ(data.portBoxes[kSourceMust], "21");

    // A skip beyond the end just ends the file.
    data = FilterProfileData{};
    // The header for section 99 claims 0xFFFFFFF0 bytes, but only five remain. Reading stops
    // there, keeps the port already read, and reports no error.
    bytes = ProfileHeader() + Section(5, Le16(21)) + Le32(99) + Le32(0xFFFFFFF0) + "short";
    EXPECT_EQ(Read(data, bytes).result, ProfileReadResult::Loaded);
    EXPECT_EQ(data.portBoxes[kSourceMust], "21");
}

TEST(FilterProfileReadTest, OddLengthsConsumeWholeEntriesOnly) {
    // A range section of 9 bytes holds one range; the next header follows the eighth byte.
    std::string bytes = ProfileHeader() + Le32(0) + Le32(9) +
                        RangeBytes("01 01 01 01 02 02 02 02") +
                        Section(1, RangeBytes("03 03 03 03 04 04 04 04")) + Le32(7) + Le32(3) +
                        Le16(99) +  // ports: 3 bytes are one port
                        Section(8, Le16(100));
    FilterProfileData data;
    ASSERT_EQ(Read(data, bytes).result, ProfileReadResult::Loaded);
    // The source must-not range reads correctly only because the next header is taken from right
    // after the eighth byte, not the ninth.
    EXPECT_EQ(data.rangeLists[kSourceMust], std::vector<std::string>{"1.1.1.1 - 2.2.2.2"});
    EXPECT_EQ(data.rangeLists[kSourceMustNot], std::vector<std::string>{"3.3.3.3 - 4.4.4.4"});
    // Likewise the 3-byte port section yields the single port 99. Section 8 starts at its third
    // byte, so port 100 is found.
    EXPECT_EQ(data.portBoxes[kDestinationMust], "99");
    EXPECT_EQ(data.portBoxes[kDestinationMustNot], "100");

    // Fixed-size values are read whole whatever the length says; string lists ignore it.
    bytes = ProfileHeader() + Le32(12) + Le32(0) + Le32(1500) + Le32(10) + Le32(0) + Le16(2) +
            std::string("a\0", 2) + Le16(0) + Section(13, Le32(7));
    // Section 12 claims length 0, yet its 4-byte value 1500 is still read. Section 10, also of
    // length 0, is read item by item up to its zero-length terminator before section 13 follows.
    data = FilterProfileData{};
    ASSERT_EQ(Read(data, bytes).result, ProfileReadResult::Loaded);
    EXPECT_EQ(data.minimumPacketSize, "1500");
    EXPECT_EQ(data.dataMustContain, std::vector<std::string>{"a"});
    EXPECT_EQ(data.maximumPacketSize, "7");
}

TEST(FilterProfileReadTest, AbsurdLengthsEndQuietly) {
    struct Case {
        const char* description;
        std::string sections;
    };
    // Each case ends partway through a section: a length far beyond the file, a string running
    // past the end, a list with no terminating zero length, a size or switch with too few bytes,
    // or a section header of only 6 bytes. None of these is an error, and whatever was read before
    // is kept.
    const Case cases[] = {
        {"huge range section", Le32(0) + Le32(0xFFFFFFF8) + RangeBytes("01 01 01 01 02 02 02 02")},
        {"huge port section", Le32(5) + Le32(0xFFFFFFFE) + Le16(1)},
        {"string longer than the file", Le32(10) + Le32(2) + Le16(0xFFFF) + "abc"},
        {"string list without its end", Le32(10) + Le32(2) + Le16(2) + std::string("a\0", 2)},
        {"size cut short", Le32(12) + Le32(4) + "\x01\x02"},
        {"switch missing", Le32(14) + Le32(1)},
        {"header cut short", Le32(14) + "\x01\x00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        FilterProfileData data;
        ProfileReadOutcome outcome = Read(data, ProfileHeader() + c.sections);
        EXPECT_EQ(outcome.result, ProfileReadResult::Loaded);
        EXPECT_TRUE(outcome.message.text.empty());
        // At most the one range inside the huge range section may be read, so the reader never
        // makes more entries than the bytes hold.
        EXPECT_LE(data.rangeLists[kSourceMust].size(), 1u);
    }
}

// Shows that a truncated read yields a leading part of each list. An empty part counts as a prefix
// of any list.
template <typename T>
bool IsPrefix(const std::vector<T>& part, const std::vector<T>& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Cut a full profile at every byte: the header gives its message, and whatever part of the
// sections is there loads quietly, as a part of what the whole file holds.
TEST(FilterProfileReadTest, EveryTruncationIsHandled) {
    FilterProfileData full;
    full.rangeLists[kSourceMust] = {"1.2.3.4 - 5.6.7.8", "9.9.9.9 - 9.9.9.10"};
    full.rangeLists[kEitherMust] = {"10.0.0.0 - 10.255.255.255"};
    full.portBoxes[kSourceMustNot] = "80,443";
    full.dataMustContain = {"GET", "POST"};
    full.minimumPacketSize = "64";
    full.maximumFileSize = "1000";
    full.tcp = false;
    full.extensionMustNotBe = {"exe", "bat"};
    const std::string bytes = FilterProfileBytes(full);
    // The header is 16 signature bytes, a 4-byte name length, 28 name bytes, 8 version bytes and
    // 16 reserved bytes.
    constexpr size_t kHeaderSize = 72;

    // The lengths run up to and including the full size, so the last pass reads the complete file.
    for (size_t length = 0; length <= bytes.size(); ++length) {
        SCOPED_TRACE(length);
        FilterProfileData data = Filled();
        ProfileReadOutcome outcome = Read(data, bytes.substr(0, length));
        // The thresholds follow the header layout. An empty input is NotValid, and under 16 bytes
        // cuts the signature. Under 48 (16 + 4 + 28) cuts the name length or name, and under 72
        // cuts the version or reserved bytes.
        ProfileReadResult expected = length == 0            ? ProfileReadResult::NotValid
                                     : length < 16          ? ProfileReadResult::NotSavedFile
                                     : length < 48          ? ProfileReadResult::Misformatted
                                     : length < kHeaderSize ? ProfileReadResult::CorruptProfile
                                                            : ProfileReadResult::Loaded;
        EXPECT_EQ(outcome.result, expected);
        EXPECT_EQ(outcome.message.text.empty(), expected == ProfileReadResult::Loaded);
        for (int i = 0; i < kFilterCategoryCount; ++i) {
            EXPECT_TRUE(IsPrefix(data.rangeLists[i], full.rangeLists[i]));
            // Port box text must be a leading part of the full box text, so a truncated section
            // may lose whole ports but never change the ones it kept.
            EXPECT_TRUE(full.portBoxes[i].starts_with(data.portBoxes[i]));
        }
        EXPECT_TRUE(IsPrefix(data.dataMustContain, full.dataMustContain));
        EXPECT_TRUE(IsPrefix(data.extensionMustNotBe, full.extensionMustNotBe));
        // A size is fixed-width, so it is either read whole as 64 or not at all.
        EXPECT_TRUE(data.minimumPacketSize.empty() || data.minimumPacketSize == "64");
    }
    FilterProfileData whole;
    Read(whole, bytes);
    // The untruncated file must read back into data that writes the very same bytes.
    EXPECT_EQ(FilterProfileBytes(whole), bytes);
}

// Every length field of a full profile set to huge values in turn: the format name's gives its
// message, a section's or a string's ends the reading quietly with what came before it, and no
// length is ever taken as an amount of memory to reserve.
TEST(FilterProfileReadTest, HugeValueInAnyLengthFieldIsHandled) {
    FilterProfileData full;
    full.rangeLists[kSourceMust] = {"1.2.3.4 - 5.6.7.8"};
    full.portBoxes[kDestinationMust] = "80,443";
    full.dataMustContain = {"GET", "POST"};
    full.extensionMustBe = {"html"};
    const std::string bytes = FilterProfileBytes(full);

    // Collects the offset and width of every length field. These are the format name length at
    // offset 16, each section's 32-bit length, and each 2-byte item length inside the string-list
    // sections.
    std::vector<std::pair<size_t, int>> fields = {{16, 4}};  // offset, width
    // Walks the sections of the unmodified bytes from the end of the 72-byte header, moving by
    // each section's length as written.
    for (size_t at = 72; at + 8 <= bytes.size();) {
        uint32_t number = 0, length = 0;
        std::memcpy(&number, bytes.data() + at, 4);
        std::memcpy(&length, bytes.data() + at + 4, 4);
        fields.push_back({at + 4, 4});
        // Sections 10, 11, 21 and 22 are the string lists. Their final zero-length terminator is
        // collected as a field too.
        bool strings = number == 10 || number == 11 || number == 21 || number == 22;
        for (size_t item = at + 8; strings && item + 2 <= at + 8 + length;) {
            uint16_t itemLength = 0;
            std::memcpy(&itemLength, bytes.data() + item, 2);
            fields.push_back({item, 2});
            item += 2 + itemLength;
        }
        at += 8 + length;
    }
    // For this profile the count is 31. That is the name length, 23 section lengths, three item
    // lengths in the data list (GET, POST and the terminator), two in the extension list (html and
    // the terminator), and one terminator in each of the two empty lists.
    ASSERT_GT(fields.size(), 30u);

    for (auto [offset, width] : fields) {
        // Each field is tried with three values. For a 2-byte item length, only the first two
        // bytes of the 32-bit value are copied over it.
        for (uint32_t huge : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x10000u}) {
            SCOPED_TRACE("length at " + std::to_string(offset) + " set to " + std::to_string(huge));
            std::string file = bytes;
            std::memcpy(file.data() + offset, &huge, width);
            FilterProfileData data;
            ProfileReadOutcome outcome = Read(data, file);
            // Only the name length lies in the header, so it alone turns a huge value into a
            // refusal with a message.
            if (offset == 16) {
                EXPECT_EQ(outcome.result, ProfileReadResult::Misformatted);
                EXPECT_FALSE(outcome.message.text.empty());
            } else {
                EXPECT_EQ(outcome.result, ProfileReadResult::Loaded);
                EXPECT_TRUE(outcome.message.text.empty());
            }
            // A corrupted list may yield its earlier items plus one misread entry, but never more
            // than one beyond the full list.
            EXPECT_LE(data.dataMustContain.size(), full.dataMustContain.size() + 1);
        }
    }
}

TEST(FilterProfileReadTest, ReadsFromAFile) {
    test::TempFolder sandbox;
    std::string path = sandbox.WriteFile(
        "p.LFFP", ProfileHeader() + Section(4, RangeBytes("7F 00 00 01 7F 00 00 02")));
    FilterProfileData data;
    ASSERT_EQ(ReadFilterProfile(data, path, false, UiLanguage::English).result,
              ProfileReadResult::Loaded);
    EXPECT_EQ(data.rangeLists[kEitherMust], std::vector<std::string>{"127.0.0.1 - 127.0.0.2"});

    std::string empty = sandbox.WriteFile("empty.LFFP", "");
    // An empty file on disk is classed the same as an empty byte string.
    EXPECT_EQ(ReadFilterProfile(data, empty, false, UiLanguage::English).result,
              ProfileReadResult::NotValid);
}

}  // namespace
}  // namespace lf
