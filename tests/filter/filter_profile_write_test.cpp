/*
 * Checks how FilterProfileData becomes profile bytes and files. FilterProfileBytes is compared
 * with a layout spelled out by hand, and read-write round trips are checked. The tests also cover
 * the refusal and error outcomes of EmitFilterProfile, the mode of a new file and what a failed
 * rewrite leaves behind. Finally, ApplyFilterProfile moves the data into a FilterRuleSet, and the
 * tests check where the current profile is kept. In the expected bytes, sections 0 to 22 each
 * appear once in number order. Sizes and switches are written even when their boxes are empty.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "filter/filter_profile.h"
#include "platform/paths.h"
#include "platform/socket.h"
#include "support/profile_bytes.h"
#include "support/test_support.h"

namespace lf {
namespace {

using test::Hex;

// Fills one field of most kinds, including the largest 32-bit size and an extension list that ends
// with an empty string, so the golden bytes cover each encoding.
FilterProfileData GoldenData() {
    FilterProfileData data;
    data.rangeLists[kSourceMust] = {"10.0.0.1 - 10.0.0.9"};
    data.rangeLists[kSourceMustNot] = {"192.168.0.7 - 192.168.0.7"};
    data.portBoxes[kSourceMust] = "80,443";
    data.dataMustContain = {"ab"};
    data.minimumPacketSize = "5";
    data.maximumFileSize = "4294967295";
    data.udp = false;
    data.extensionMustNotBe = {"exe", ""};
    return data;
}

// Every byte written out by hand, section by section.
std::string GoldenBytes() {
    // Empty range and port sections have length 0, and an empty string list is just its 2-byte
    // terminator. Item "ab" has length 3 because the count includes its zero, so section 10 is 2 +
    // 3 + 2 = 7 bytes. The empty maximum packet and minimum file size boxes are written as 0.
    return Hex("7C 55 D3 92 6E 94 45 48 A5 51 F5 F1 D0 AF E4 40") +  // signature
           Hex("1C 00 00 00") + std::string("Lanternfield Filter Profile\0", 28) +
           Hex("01 00 00 00  00 00 00 00") +                            // version 1.0
           std::string(16, '\0') +                                      // reserved
           Hex("00 00 00 00  08 00 00 00  0A 00 00 01  0A 00 00 09") +  // source must
           Hex("01 00 00 00  08 00 00 00  C0 A8 00 07  C0 A8 00 07") +  // source must not
           Hex("02 00 00 00  00 00 00 00") + Hex("03 00 00 00  00 00 00 00") +
           Hex("04 00 00 00  00 00 00 00") +
           Hex("05 00 00 00  04 00 00 00  50 00 BB 01") +  // ports 80, 443
           Hex("06 00 00 00  00 00 00 00") + Hex("07 00 00 00  00 00 00 00") +
           Hex("08 00 00 00  00 00 00 00") + Hex("09 00 00 00  00 00 00 00") +
           Hex("0A 00 00 00  07 00 00 00  03 00 61 62 00  00 00") +  // "ab"
           Hex("0B 00 00 00  02 00 00 00  00 00") +                  // empty list
           Hex("0C 00 00 00  04 00 00 00  05 00 00 00") +            // min packet 5
           Hex("0D 00 00 00  04 00 00 00  00 00 00 00") +
           Hex("0E 00 00 00  01 00 00 00  01") +  // TCP
           Hex("0F 00 00 00  01 00 00 00  00") +  // UDP off
           Hex("10 00 00 00  01 00 00 00  01") +  // ICMP
           Hex("11 00 00 00  01 00 00 00  01") +  // Other
           Hex("12 00 00 00  01 00 00 00  01") +  // ARP
           Hex("13 00 00 00  04 00 00 00  00 00 00 00") +
           Hex("14 00 00 00  04 00 00 00  FF FF FF FF") +  // max file
           Hex("15 00 00 00  02 00 00 00  00 00") +
           Hex("16 00 00 00  0B 00 00 00  04 00 65 78 65 00  01 00 00  00 00");  // "exe", ""
}

TEST(FilterProfileWriteTest, WritesTheGoldenLayout) {
    EXPECT_EQ(FilterProfileBytes(GoldenData()), GoldenBytes());
}

TEST(FilterProfileWriteTest, GoldenProfileReadsBackIntoTheSameControls) {
    FilterProfileData read;
    ProfileReadOutcome outcome =
        ReadFilterProfileBytes(read, GoldenBytes(), false, UiLanguage::English);
    EXPECT_EQ(outcome.result, ProfileReadResult::Loaded);
    EXPECT_TRUE(outcome.message.text.empty());
    FilterProfileData expected = GoldenData();
    expected.maximumPacketSize = "0";  // size boxes come back as numbers
    expected.minimumFileSize = "0";
    EXPECT_EQ(read, expected);
}

TEST(FilterProfileWriteTest, RoundTripIsByteIdentical) {
    FilterProfileData data;
    data.rangeLists[kSourceMust] = {"1.2.3.4 - 5.6.7.8", "0.0.0.0 - 255.255.255.255"};
    data.rangeLists[kDestinationMustNot] = {"10.0.0.1 - 10.0.0.1"};
    data.rangeLists[kEitherMust] = {"127.0.0.1 - 127.0.0.255"};
    // The port boxes hold untidy text, but the bytes keep only the ports parsed from it. The
    // reread boxes differ from the input yet write identical bytes.
    data.portBoxes = {"80, 8080;443 x", "", "65536 1", "7", "1,2,3,4,5,6,7,8,9,10"};
    data.dataMustContain = {"GET", "Ünïcödé", ""};
    data.dataMustNotContain = {std::string(70000, 'x')};  // cut to what 16 bits can count
    data.extensionMustBe = {"html", "htm"};
    data.minimumPacketSize = "12abc";
    data.maximumPacketSize = "";
    data.minimumFileSize = "4294967295";
    data.maximumFileSize = "junk";
    data.tcp = false;
    data.arp = false;

    std::string first = FilterProfileBytes(data);
    FilterProfileData reread;
    ASSERT_EQ(ReadFilterProfileBytes(reread, first, true, UiLanguage::English).result,
              ProfileReadResult::Loaded);
    EXPECT_EQ(FilterProfileBytes(reread), first);

    EXPECT_EQ(reread.portBoxes[kSourceMust], "80,8080,443");
    EXPECT_EQ(reread.portBoxes[kSourceMustNot], "");
    // In "65536 1" the 65536 keeps its low 16 bits, 0, giving "0,1".
    EXPECT_EQ(reread.portBoxes[kDestinationMust], "0,1");
    // "12abc" stops at the first letter. "junk" has no digits and comes back as 0.
    EXPECT_EQ(reread.minimumPacketSize, "12");
    EXPECT_EQ(reread.maximumFileSize, "0");
    EXPECT_EQ(reread.dataMustContain, data.dataMustContain);
    // A string's 2-byte length counts its terminating zero, so at most 65535 - 1 = 65534
    // characters fit.
    EXPECT_EQ(reread.dataMustNotContain[0].size(), 65534u);
    EXPECT_EQ(reread.rangeLists, data.rangeLists);
    EXPECT_FALSE(reread.tcp);
    EXPECT_TRUE(reread.udp);
    EXPECT_FALSE(reread.arp);
}

TEST(FilterProfileWriteTest, EmptyProfileHasEverySectionOnce) {
    std::string bytes = FilterProfileBytes(FilterProfileData{});
    // 72 header bytes; 23 section headers; four 2-byte string lists, four sizes, five switches.
    EXPECT_EQ(bytes.size(), 72u + 23 * 8 + 4 * 2 + 4 * 4 + 5 * 1);
    // The ten sections before section 10 are empty range and port sections of 8 header bytes each.
    // Section 10 therefore starts at 72 + 80 and holds only its 2-byte terminator.
    EXPECT_EQ(bytes.substr(72 + 10 * 8, 10), Hex("0A 00 00 00  02 00 00 00  00 00"));
}

TEST(FilterProfileWriteTest, FileIsRefusedWhenItExistsUnlessOverwriting) {
    test::TempFolder sandbox;
    std::string path = sandbox.WriteFile("existing.LFFP", "keep me");

    // With overwrite false, an existing file stays untouched and AlreadyExists comes with an error
    // message. With true, the same path is replaced by the golden bytes. A new path is written
    // even with false.
    ProfileWriteOutcome refused = EmitFilterProfile(GoldenData(), path, false);
    EXPECT_EQ(refused.result, ProfileWriteResult::AlreadyExists);
    EXPECT_EQ(refused.message.text,
              "Unable to save filter profile, the specified path already exists.");
    EXPECT_EQ(refused.message.title, "Error");
    EXPECT_EQ(refused.message.icon, NoticeIcon::Error);
    EXPECT_EQ(test::ReadWholeFile(path), "keep me");

    ProfileWriteOutcome written = EmitFilterProfile(GoldenData(), path, true);
    EXPECT_EQ(written.result, ProfileWriteResult::Written);
    EXPECT_TRUE(written.message.text.empty());
    EXPECT_EQ(test::ReadWholeFile(path), GoldenBytes());

    std::string fresh = sandbox.path() + "/fresh.LFFP";
    EXPECT_EQ(EmitFilterProfile(GoldenData(), fresh, false).result, ProfileWriteResult::Written);
    FilterProfileData read;
    EXPECT_EQ(ReadFilterProfile(read, fresh, false, UiLanguage::German).result,
              ProfileReadResult::Loaded);
    EXPECT_EQ(read.rangeLists, GoldenData().rangeLists);
}

TEST(FilterProfileWriteTest, UncreatableFileIsReported) {
    test::TempFolder sandbox;
    // A path under a missing folder and the sandbox folder itself both give CannotCreate, with the
    // Error title and icon.
    for (const std::string& path : {sandbox.path() + "/missing/folder/p.LFFP", sandbox.path()}) {
        SCOPED_TRACE(path);
        ProfileWriteOutcome outcome = EmitFilterProfile(GoldenData(), path, true);
        EXPECT_EQ(outcome.result, ProfileWriteResult::CannotCreate);
        EXPECT_EQ(outcome.message.text, "Lanternfield VELDRA was unable to create/open the file.");
        EXPECT_EQ(outcome.message.title, "Error");
        EXPECT_EQ(outcome.message.icon, NoticeIcon::Error);
    }
}

TEST(FilterProfileWriteTest, FullDiskIsReported) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // Writing to /dev/full fails for lack of space, and that must surface as CannotCreate, not
    // Written.
    EXPECT_EQ(EmitFilterProfile(GoldenData(), "/dev/full", true).result,
              ProfileWriteResult::CannotCreate);
}

// The profile is rewritten through a new file: a failed write keeps the old one whole.
TEST(FilterProfileWriteTest, FailedWriteKeepsTheOldProfileAndNewOnesAreNotWorldWritable) {
    test::TempFolder sandbox;
    const std::string path = sandbox.path() + "/p.LFFP";
    // With the mask at 0 during the first write, the 0644 mode seen afterwards comes from the
    // writer itself. The previous mask is restored right after.
    const mode_t previousMask = ::umask(0);
    EXPECT_EQ(EmitFilterProfile(FilterProfileData{}, path, true).result,
              ProfileWriteResult::Written);
    ::umask(previousMask);
    EXPECT_EQ(test::FileMode(path), 0644u);
    const std::string oldBytes = test::ReadWholeFile(path);
    {
        // The limit equals the old file's size, and the golden profile is larger, so it cannot be
        // written in full. The old bytes must survive. Once the scope ends, the limit is lifted
        // and the same write succeeds.
        test::FileSizeLimit limit(oldBytes.size());
        EXPECT_EQ(EmitFilterProfile(GoldenData(), path, true).result,
                  ProfileWriteResult::CannotCreate);
    }
    EXPECT_EQ(test::ReadWholeFile(path), oldBytes);
    EXPECT_EQ(EmitFilterProfile(GoldenData(), path, true).result, ProfileWriteResult::Written);
    EXPECT_EQ(test::ReadWholeFile(path), GoldenBytes());
}

// Only the source lists decide; every other section, however strict, admits and refuses nothing.
TEST(FilterProfileWriteTest, ApplyPutsTheSourceListsInForceAndNothingElse) {
    // Every section except the source lists is set to something strict, all five switches off
    // included. The checks below show that only the source must and must-not ranges decide.
    FilterProfileData data = GoldenData();
    data.rangeLists[kDestinationMust] = {"1.1.1.1 - 1.1.1.1"};
    data.rangeLists[kDestinationMustNot] = {"0.0.0.0 - 255.255.255.255"};
    data.rangeLists[kEitherMust] = {"2.2.2.2 - 2.2.2.2"};
    data.portBoxes = {"1", "80", "2", "80", "3"};
    data.dataMustNotContain = {"GET"};
    data.extensionMustBe = {"zip"};
    data.minimumFileSize = "100000";
    data.maximumPacketSize = "1";
    data.tcp = data.udp = data.icmp = data.other = data.arp = false;
    FilterRuleSet rules;
    ApplyFilterProfile(data, rules);

    auto ip = [](const char* dotted) { return platform::ParseDottedIPv4(dotted).value(); };
    const std::pair<const char*, bool> cases[] = {
        {"10.0.0.1", true},   {"10.0.0.9", true},     {"10.0.0.5", true}, {"10.0.0.0", false},
        {"10.0.0.10", false}, {"192.168.0.7", false}, {"1.1.1.1", false}, {"2.2.2.2", false},
    };
    for (const auto& [address, admitted] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(rules.IsClientAllowed(ip(address)), admitted);
    }

    // Applying a cleared dialog admits everyone again.
    ApplyFilterProfile(FilterProfileData{}, rules);
    EXPECT_TRUE(rules.IsClientAllowed(ip("192.168.0.7")));
    EXPECT_TRUE(rules.IsClientAllowed(ip("10.0.0.10")));
}

TEST(FilterProfileWriteTest, CurrentProfileLivesNextToTheExecutable) {
    // The path uses the name for 2, placed in the executable's folder.
    EXPECT_EQ(CurrentFilterProfileName(0), "CurrentPacketModeFilterProfile.LFFP");
    EXPECT_EQ(CurrentFilterProfileName(1), "CurrentFileModeFilterProfile.LFFP");
    EXPECT_EQ(CurrentFilterProfileName(2), "CurrentFilterProfile.LFFP");
    std::optional<std::string> path = CurrentFilterProfilePath();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, platform::ExecutableFolder() + "/CurrentFilterProfile.LFFP");
}

}  // namespace
}  // namespace lf
