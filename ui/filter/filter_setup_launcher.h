#pragma once
// Opens the filter setup dialog from the main window's "Set filters", one at a time, beside the
// main window (which keeps serving and updating), and after an Apply offers to switch filtering
// on. UI thread only.

#include <QObject>
#include <QPointer>
#include <optional>
#include <string>

#include "app/settings_record.h"
#include "filter/filter_rule_set.h"
#include "ui/filter/filter_setup_dialog.h"

namespace lf::ui {

class MainWindow;

class FilterSetupLauncher : public QObject {
    Q_OBJECT
public:
    FilterSetupLauncher(MainWindow& window, SettingsRecord& settings, FilterRuleSet& rules,
                        std::optional<std::string> currentProfilePath);

    // Opens the dialog, or brings the open one to the front.
    void Open();
    // The open dialog, or nullptr.
    FilterSetupDialog* Dialog() const { return dialog_; }
    // Tests: how the dialogs opened from now on ask for profile files.
    void SetPathChooser(ProfilePathChooser chooser) { chooser_ = std::move(chooser); }

signals:
    // The dialog has closed and any question after it has been answered.
    void closed();

private:
    void Closed(bool applied);

    MainWindow& window_;
    SettingsRecord& settings_;
    FilterRuleSet& rules_;
    std::optional<std::string> currentProfilePath_;
    ProfilePathChooser chooser_;
    QPointer<FilterSetupDialog> dialog_;
};

}  // namespace lf::ui
