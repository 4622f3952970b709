#pragma once
// The interface language every two-language text is chosen by, at the moment it is shown.
// It lives at the bottom layer because every engine folder picks texts by it.

#include <cstdint>

namespace lf {

enum class UiLanguage : uint16_t { English = 0, German = 1 };

// Picks the English or the German variant of a text.
template <typename T>
constexpr const T& ByLanguage(UiLanguage language, const T& english, const T& german) {
    return language == UiLanguage::German ? german : english;
}

}  // namespace lf
