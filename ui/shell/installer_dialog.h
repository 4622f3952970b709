#pragma once
// The installer dialog: the folder to install to, the desktop entries to create, and the button
// that installs. Closing it or Escape asks whether to quit the installation.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "app/settings_record.h"
#include "platform/ui_language.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lf::ui {

// Starts an installed program detached; false when it could not be started.
using ProgramStarter =
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments);

struct InstallerParts {
    const SettingsRecord& settings;  // saved beside the installed copy
    std::string runningExecutable;
    ProgramStarter start = StartDetached;
};

class InstallerDialog : public QDialog {
    Q_OBJECT
public:
    explicit InstallerDialog(InstallerParts parts, QWidget* parent = nullptr);

    void reject() override;

private:
    void InstallPressed();

    InstallerParts parts_;
    UiLanguage language_;
    QLineEdit* folder_;
    QCheckBox* startMenu_;
    QCheckBox* desktop_;
    QCheckBox* run_;
    QCheckBox* allUsers_;
    QPushButton* install_;
};

}  // namespace lf::ui
