#pragma once
// A message the engine has for the user: the caller decides how to show it (a modal box on the
// desktop, standard error without one).

#include <string>

#include "platform/ui_language.h"

namespace lf {

enum class NoticeIcon { Error, Information };

// The title of every error box, the engine's and the window's.
inline constexpr Bilingual kErrorTitle{"Error", "Störung"};

struct Notice {
    std::string title;  // empty: the box has no title of its own
    std::string text;   // empty: nothing to show
    NoticeIcon icon = NoticeIcon::Error;
    std::string reason{};  // the cause in the same language, shown under the text; may be empty
};

// A notice made of two-language texts, in the language.
inline Notice NoticeIn(UiLanguage language, const Bilingual& title, const Bilingual& text,
                       NoticeIcon icon = NoticeIcon::Error) {
    return Notice{std::string(title.In(language)), std::string(text.In(language)), icon};
}

}  // namespace lf
