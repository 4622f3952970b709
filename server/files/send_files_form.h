#pragma once
// The form by which a listing's visitor sends files to this computer, while receiving is on.

#include <string>
#include <string_view>

#include "platform/ui_language.h"

namespace lf {

// Puts the form (and its progress script) at the end of a generated page's body; `action` is
// the path the page was asked for, as sent. A page without a body's end is left as it is. Any
// thread.
void AddSendFilesForm(std::string& page, std::string_view action, UiLanguage language);

}  // namespace lf
