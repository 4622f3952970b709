#include "platform/enumeration_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/simple_upper_case.h"

namespace lf::platform {
namespace {

TEST(SimpleUpperCaseTest, MapsOneCodePointToOne) {
    struct Case {
        char32_t from, to;
        const char* what;
    };
    const Case cases[] = {
        {U'a', U'A', "ASCII letter"},
        {U'A', U'A', "already upper"},
        {U'1', U'1', "digit"},
        {U'_', U'_', "underscore"},
        {U'\u00DF', U'\u00DF', "sharp s has no single upper case"},
        {U'\u0149', U'\u0149', "n with apostrophe expands only in full casing"},
        {U'\uFB00', U'\uFB00', "ligature ff"},
        {U'\u00E4', U'\u00C4', "a umlaut"},
        {U'\u00FF', U'\u0178', "y diaeresis leaves Latin-1"},
        {U'\u00B5', U'\u039C', "micro sign to Greek capital mu"},
        {U'\u0131', U'I', "dotless i"},
        {U'\u017F', U'S', "long s"},
        {U'\u01C6', U'\u01C4', "dz caron, lower"},
        {U'\u01C5', U'\u01C4', "dz caron, title case"},
        {U'\u0101', U'\u0100', "alternating pairs"},
        {U'\u0100', U'\u0100', "alternating pairs, the upper one"},
        {U'\u03C2', U'\u03A3', "final sigma"},
        {U'\u03C9', U'\u03A9', "omega"},
        {U'\u0451', U'\u0401', "Cyrillic io"},
        {U'\u044F', U'\u042F', "Cyrillic ya"},
        {U'\u1F80', U'\u1F88', "Greek with ypogegrammeni to its title form"},
        {U'\uFF5A', U'\uFF3A', "fullwidth z"},
        {U'\U00010428', U'\U00010400', "Deseret, outside the BMP"},
        {U'\U0001E922', U'\U0001E900', "Adlam, outside the BMP"},
        {U'\U0010FFFF', U'\U0010FFFF', "last code point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(static_cast<uint32_t>(SimpleUpperCase(c.from)), static_cast<uint32_t>(c.to));
    }
}

// The names in the order expected; the test enumerates them from several starting orders.
const std::vector<std::string> kOrdered = {
    ".",
    "..",
    "!bang",  // '!' comes before '.', yet "." and ".." lead
    "0001",
    "0010",
    "9",
    "Apple",
    "banana",
    "README",  // upper-cased alike: by their bytes
    "Readme",
    "readme",
    "zebra",
    "Zeta",
    "_under",  // '_' after the letters once they are upper case
    "~tilde",
    "\xC3\xA4pfel",       // U+00E4 -> U+00C4
    "\xC3\x9F",           // U+00DF stays
    "\xC3\xBF",           // U+00FF -> U+0178
    "\xCE\xB1lpha",       // Greek alpha -> U+0391
    "\xCF\x89mega",       // Greek omega -> U+03A9
    "\xD1\x8F",           // Cyrillic ya -> U+042F
    "\xF0\x90\x90\xA8x",  // U+10428 -> U+10400, units D801 DC00: before U+FF3A
    "\xF0\x90\x90\x80y",  // U+10400: same units, then X before Y
    "\xEF\xBD\x9A",       // fullwidth z -> U+FF3A, after the surrogates
    "a\xC3",              // not UTF-8 (cut short): after all others, by bytes
    "\xC0\xAF",           // overlong
    "\xED\xA0\x80",       // an encoded surrogate
    "\xFF",
};

TEST(EnumerationOrderTest, DotsFirstThenUpperCasedCodeUnitsThenInvalidNames) {
    std::vector<std::string> reversed(kOrdered.rbegin(), kOrdered.rend());
    std::vector<std::string> rotated = kOrdered;
    std::rotate(rotated.begin(), rotated.begin() + 11, rotated.end());
    std::vector<std::string> interleaved;
    for (size_t step : {3u, 0u, 2u, 1u}) {
        for (size_t i = step; i < kOrdered.size(); i += 4) {
            interleaved.push_back(kOrdered[i]);
        }
    }
    for (const auto& [what, names] :
         {std::pair{"reversed", reversed}, {"rotated", rotated}, {"interleaved", interleaved}}) {
        SCOPED_TRACE(what);
        const std::vector<uint32_t> order =
            EnumerationOrder(names.size(), [&](uint32_t i) { return std::string_view(names[i]); });
        std::vector<std::string> got;
        for (uint32_t i : order) {
            got.push_back(names[i]);
        }
        EXPECT_EQ(got, kOrdered);
    }
}

TEST(EnumerationOrderTest, PairwiseComparisonAgreesWithTheOrder) {
    for (size_t i = 0; i < kOrdered.size(); ++i) {
        for (size_t j = 0; j < kOrdered.size(); ++j) {
            SCOPED_TRACE(kOrdered[i] + " / " + kOrdered[j]);
            EXPECT_EQ(EnumeratedBefore(kOrdered[i], kOrdered[j]), i < j);
        }
    }
}

// Long names that agree far beyond their first bytes, differ in case only, or end alike: the
// order is worked out sixteen key bytes at a time, so every depth is reached.
TEST(EnumerationOrderTest, LongSharedBeginningsOrderAsPairwiseComparisonsDo) {
    const std::string stems[] = {"holiday-photo-2024-", "Holiday-Photo-2024-",
                                 "holiday-photo-2024-\xC3\xA4", "holiday-photo-2024-\xC3\x84",
                                 "holiday-photo-2024-\xFF"};
    std::vector<std::string> names;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < 400; ++i) {
        std::string name = stems[next() % std::size(stems)] + std::to_string(next() % 50);
        name += next() % 2 ? ".jpg" : ".JPG";
        name += std::string(next() % 20, static_cast<char>('a' + next() % 3));
        names.push_back(name);
    }
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end(), EnumeratedBefore);
    std::vector<std::string> got;
    for (uint32_t i :
         EnumerationOrder(names.size(), [&](uint32_t i) { return std::string_view(names[i]); })) {
        got.push_back(names[i]);
    }
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace lf::platform
