#include "app/port_rule.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

// PortNumber is what the settings file may keep; ParsePort what a user may ask to listen on.
TEST(PortRuleTest, DigitsUpTo65535NameAPortAndAllButZeroMayBeAskedFor) {
    struct Case {
        const char* text;
        std::optional<uint16_t> number;
        std::optional<uint16_t> asked;
    };
    const Case cases[] = {
        {"1", 1, 1},
        {"80", 80, 80},
        {"08080", 8080, 8080},
        {"65535", 65535, 65535},
        {"0", 0, std::nullopt},
        {"00000", 0, std::nullopt},
        {"65536", std::nullopt, std::nullopt},
        {"99999", std::nullopt, std::nullopt},
        {"000080", std::nullopt, std::nullopt},  // six digits, as no field holds
        {"", std::nullopt, std::nullopt},
        {"+80", std::nullopt, std::nullopt},
        {" 80", std::nullopt, std::nullopt},
        {"80 ", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"http", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PortNumber(c.text), c.number);
        EXPECT_EQ(ParsePort(c.text), c.asked);
        if (c.number) {
            EXPECT_EQ(IsUserPort(*c.number), c.asked.has_value());
        }
    }
}

}  // namespace
}  // namespace lf
