#pragma once
// The uninstaller dialog: one button that removes the program's entries at once and leaves its
// files to a script that runs once the program has ended.

#include <unistd.h>
#include <QDialog>
#include <string>

#include "platform/desktop_folders.h"
#include "platform/ui_language.h"
#include "ui/shell/installer_dialog.h"

namespace lf::ui {

struct UninstallerParts {
    UiLanguage language = UiLanguage::English;
    std::string installedFolder;                                // the running executable's folder
    std::string temporaryFolder = platform::TemporaryFolder();  // where the script is written
    pid_t waitFor = ::getpid();  // the script starts its work once this process has ended
    ProgramStarter start = StartDetached;
};

class UninstallerDialog : public QDialog {
    Q_OBJECT
public:
    explicit UninstallerDialog(UninstallerParts parts, QWidget* parent = nullptr);

private:
    void RemovePressed();

    UninstallerParts parts_;
};

}  // namespace lf::ui
