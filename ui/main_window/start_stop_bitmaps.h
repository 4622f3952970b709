#pragma once
// The pictures on the Start and Stop buttons: a sign and the word, drawn for either language.

#include <QIcon>
#include <QSize>

#include "platform/ui_language.h"

namespace lf::ui {

inline constexpr QSize kStartStopBitmapSize{112, 34};

QIcon StartBitmap(UiLanguage language);
QIcon StopBitmap(UiLanguage language);

}  // namespace lf::ui
