#pragma once
// The end-user agreement's legal text, section by section, in the interface language.

#include <QString>

#include "platform/ui_language.h"

namespace lf::ui {

// Begins with a line announcing the agreement and ends with a line announcing its end.
QString AgreementText(UiLanguage language);

}  // namespace lf::ui
