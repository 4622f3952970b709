#pragma once
// The program's own colours: white text on dark green for fields, lists and text windows, and a
// light grey background for every dialog, unless "Use Windows colors" asks for the theme's.

#include <QColor>

#include "app/settings_record.h"

class QApplication;
class QWidget;

namespace lf::ui {

inline const QColor kDarkGreen{0, 80, 0};
inline const QColor kDialogGrey{200, 200, 200};

// The "Use Windows colors" setting: the theme's colours instead of the program's own.
inline bool UseThemeColours(const SettingsRecord& settings) {
    return settings.useWindowsColors != 0;
}

// White on dark green when dark is set, the theme's colours otherwise.
void ApplyFieldColours(QWidget* field, bool dark);

// Start-up: every window of the program gets the grey dialog background (unless the theme's
// colours are asked for). Takes effect for windows created afterwards.
void ApplyDialogColours(QApplication& application, bool useThemeColours);

}  // namespace lf::ui
