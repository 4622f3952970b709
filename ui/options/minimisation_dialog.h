#pragma once
// "Minimization options": the tray icon and when it shows, hiding the taskbar button, starting
// minimised, and minimising instead of closing or on Escape. Opened from Preferences.

#include <array>

#include "ui/options/option_dialog.h"

class QCheckBox;
class QGroupBox;

namespace lf::ui {

class MinimisationDialog : public OptionDialog {
    Q_OBJECT
public:
    MinimisationDialog(SettingsRecord& settings, QWidget* parent);

protected:
    void Store() override;

private:
    void EnableTrayDependents();

    QGroupBox* trayGroup_;
    // In the order of the settings they edit: tray icon, only when minimised, hide when
    // minimised, start minimised, minimise on close, minimise on Escape.
    std::array<QCheckBox*, 6> boxes_{};
};

}  // namespace lf::ui
