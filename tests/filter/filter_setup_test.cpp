/*
 * Checks the filter setup functions against a FilterProfileData: AddRange edits one category's
 * list of textual address ranges, FirstCheckedCategory picks a category from check boxes,
 * ApplyFilterSetup writes a profile and sets a FilterRuleSet, and ApplyCurrentProfileSilently and
 * ReadCurrentProfile read it back. The apply tests write into a temporary folder and judge rule
 * sets only through IsClientAllowed, so a round trip is proved by a rebuilt rule set giving the
 * same verdicts as the first.
 */
#include "filter/filter_setup.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lf {
namespace {

// Packs four octets most significant first, as dotted notation reads: Address(10, 0, 0, 9) is
// 0x0A000009.
constexpr uint32_t Address(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return a << 24 | b << 16 | c << 8 | d;
}

TEST(FilterSetupTest, AddRangeChecksSwapsAndIgnoresDuplicates) {
    struct Case {
        const char* what;
        std::optional<int> category;
        uint32_t from;
        uint32_t to;
        AddRangeResult result;
        std::vector<std::string> items;  // the category's list afterwards
    };
    const std::vector<std::string> existing = {"10.0.0.1 - 10.0.0.9"};
    const Case cases[] = {
        {"From above To is swapped",
         kSourceMustNot,
         Address(10, 0, 0, 9),
         Address(10, 0, 0, 1),
         AddRangeResult::Added,
         {"10.0.0.1 - 10.0.0.9"}},
        {"one address",
         kSourceMustNot,
         Address(127, 0, 0, 1),
         Address(127, 0, 0, 1),
         AddRangeResult::Added,
         {"127.0.0.1 - 127.0.0.1"}},
        {"top of the range compares unsigned",
         kSourceMustNot,
         Address(255, 255, 255, 255),
         Address(100, 0, 0, 0),
         AddRangeResult::Added,
         {"100.0.0.0 - 255.255.255.255"}},
        {"From 0.0.0.0", kSourceMustNot, 0, Address(10, 0, 0, 1), AddRangeResult::NullAddress, {}},
        {"To 0.0.0.0", kSourceMustNot, Address(10, 0, 0, 1), 0, AddRangeResult::NullAddress, {}},
        {"no category",
         std::nullopt,
         Address(10, 0, 0, 1),
         Address(10, 0, 0, 2),
         AddRangeResult::NoCategory,
         {}},
        {"category out of range",
         5,
         Address(10, 0, 0, 1),
         Address(10, 0, 0, 2),
         AddRangeResult::NoCategory,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilterProfileData data;
        // Every case targets kSourceMustNot or no category, so a filled kSourceMust list would
        // reveal an add or duplicate check that reached the wrong list.
        data.rangeLists[kSourceMust] = existing;
        EXPECT_EQ(AddRange(data, c.category, c.from, c.to), c.result);
        EXPECT_EQ(data.rangeLists[kSourceMustNot], c.items);
        EXPECT_EQ(data.rangeLists[kSourceMust], existing);  // other lists untouched
    }
}

TEST(FilterSetupTest, TheSameRangeTwiceStaysOneItem) {
    FilterProfileData data;
    EXPECT_EQ(AddRange(data, kSourceMust, Address(10, 0, 0, 9), Address(10, 0, 0, 1)),
              AddRangeResult::Added);
    // Entered the other way round, it is still the same item.
    EXPECT_EQ(AddRange(data, kSourceMust, Address(10, 0, 0, 1), Address(10, 0, 0, 9)),
              AddRangeResult::Duplicate);
    EXPECT_EQ(data.rangeLists[kSourceMust], std::vector<std::string>{"10.0.0.1 - 10.0.0.9"});
    // The same range in another category is another rule.
    EXPECT_EQ(AddRange(data, kSourceMustNot, Address(10, 0, 0, 1), Address(10, 0, 0, 9)),
              AddRangeResult::Added);
}

TEST(FilterSetupTest, FirstCheckedCategoryCountsFromOne) {
    EXPECT_EQ(FirstCheckedCategory({}), std::nullopt);
    // The result is the zero-based index of the first true flag, or nullopt when there are no
    // flags at all.
    EXPECT_EQ(FirstCheckedCategory({false, true, false, true, false}), 1);
    EXPECT_EQ(FirstCheckedCategory({true, true, true, true, true}), 0);
}

// Fills every range list, port box, text list and size so that the round trip and the clearing
// test cover each section. udp and arp are false so that clearing can be seen to turn them on.
FilterProfileData EverySectionFilled() {
    FilterProfileData data;
    data.rangeLists = {{{"10.0.0.1 - 10.0.0.9"},
                        {"127.0.0.1 - 127.0.0.1", "192.168.0.7 - 192.168.0.7"},
                        {"1.2.3.4 - 5.6.7.8"},
                        {"8.8.8.8 - 8.8.8.8"},
                        {"100.0.0.0 - 200.0.0.0"}}};
    data.portBoxes = {"80,443", "21", "8080", "25,110", "53"};
    data.dataMustContain = {"GET", std::string(70000, 'x')};  // longer than a profile keeps
    data.dataMustNotContain = {"evil"};
    data.extensionMustBe = {"html", "htm"};
    data.extensionMustNotBe = {"exe"};
    data.minimumPacketSize = "20";
    data.maximumPacketSize = "1500";
    data.minimumFileSize = "1";
    data.maximumFileSize = "1000000";
    data.udp = false;
    data.arp = false;
    return data;
}

TEST(FilterSetupTest, ApplySavesTheCurrentProfileAndARestartPutsTheSameRulesInForce) {
    test::TempFolder sandbox;
    const std::string path = sandbox.path() + "/CurrentFilterProfile.LFFP";
    const FilterProfileData data = EverySectionFilled();

    FilterRuleSet running;
    ProfileWriteOutcome written = ApplyFilterSetup(data, path, running);
    EXPECT_EQ(written.result, ProfileWriteResult::Written);
    // The file must hold exactly FilterProfileBytes(data), the 70,000-byte text included.
    EXPECT_EQ(test::ReadWholeFile(path), FilterProfileBytes(data));
    // A text longer than a profile keeps is cut where a restart reads it back.
    EXPECT_EQ(ReadCurrentProfile(path).dataMustContain[1].size(), 65534u);

    FilterRuleSet restarted;
    EXPECT_TRUE(ApplyCurrentProfileSilently(path, restarted));
    const std::pair<uint32_t, bool> cases[] = {
        {Address(127, 0, 0, 1), false}, {Address(192, 168, 0, 7), false},
        {Address(10, 0, 0, 1), true},   {Address(10, 0, 0, 9), true},
        {Address(10, 0, 0, 10), false}, {Address(8, 8, 8, 8), false},
    };
    for (const auto& [address, admitted] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(running.IsClientAllowed(address), admitted);
        EXPECT_EQ(restarted.IsClientAllowed(address), admitted);
    }
}

TEST(FilterSetupTest, ApplyWithoutAPlaceForTheProfileStillPutsTheRulesInForce) {
    FilterProfileData data;
    data.rangeLists[kSourceMustNot] = {"127.0.0.1 - 127.0.0.1"};
    FilterRuleSet rules;
    // With no path nothing is written, yet the result is still Written and the kSourceMustNot
    // range takes effect.
    EXPECT_EQ(ApplyFilterSetup(data, std::nullopt, rules).result, ProfileWriteResult::Written);
    EXPECT_FALSE(rules.IsClientAllowed(Address(127, 0, 0, 1)));
}

TEST(FilterSetupTest, AnUnwritableProfileIsReportedAndTheRulesStillChange) {
    test::TempFolder sandbox;
    FilterProfileData data;
    data.rangeLists[kSourceMustNot] = {"127.0.0.1 - 127.0.0.1"};
    FilterRuleSet rules;
    ProfileWriteOutcome written =
        ApplyFilterSetup(data, sandbox.path() + "/no/such/folder/Current.LFFP", rules);
    // Creating the file fails in the missing folder, and the outcome carries a message. The rules
    // are applied regardless.
    EXPECT_EQ(written.result, ProfileWriteResult::CannotCreate);
    EXPECT_FALSE(written.message.text.empty());
    EXPECT_FALSE(rules.IsClientAllowed(Address(127, 0, 0, 1)));
}

TEST(FilterSetupTest, SilentStartWithoutAUsableProfileAdmitsEveryone) {
    test::TempFolder sandbox;
    const std::string junk = sandbox.WriteFile("junk.LFFP", "not a profile at all");
    for (const std::optional<std::string>& path :
         {std::optional<std::string>(), std::optional(sandbox.path() + "/missing.LFFP"),
          std::optional(junk)}) {
        SCOPED_TRACE(path.value_or("no path"));
        FilterRuleSet rules;
        // Starting from rules that refuse every address from 0 to 0xFFFFFFFF shows that a failed
        // silent start replaces them with rules admitting everyone, rather than keeping the old
        // ones.
        rules.SetSourceMustNotRanges({{0, 0xFFFFFFFF}});
        EXPECT_FALSE(ApplyCurrentProfileSilently(path, rules));
        EXPECT_TRUE(rules.IsClientAllowed(0));
        EXPECT_TRUE(rules.IsClientAllowed(Address(127, 0, 0, 1)));
        // A missing path, a missing file and a file that is not a profile each read as default
        // data.
        EXPECT_EQ(ReadCurrentProfile(path), FilterProfileData{});
    }
}

TEST(FilterSetupTest, ClearingEmptiesEveryFieldAndTurnsEveryProtocolOn) {
    FilterProfileData data = EverySectionFilled();
    ClearProfileFields(data);
    EXPECT_EQ(data, FilterProfileData{});
    // Default data has every protocol flag true, so clearing turns udp and arp back on.
    EXPECT_TRUE(data.udp && data.arp && data.tcp && data.icmp && data.other);
}

}  // namespace
}  // namespace lf
