#pragma once
// The interface language every two-language text is chosen by, at the moment it is shown.
// It lives at the bottom layer because every folder picks texts by it.

#include <cstdint>
#include <string_view>

namespace lf {

enum class UiLanguage : uint16_t { English = 0, German = 1 };

// A text in both interface languages. Texts are stored whole and picked where they are used, so a
// language change shows at once.
struct Bilingual {
    const char* english;
    const char* german;

    constexpr std::string_view In(UiLanguage language) const {
        return language == UiLanguage::German ? german : english;
    }
};

}  // namespace lf
