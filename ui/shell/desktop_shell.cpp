#include "ui/shell/desktop_shell.h"

#include <QProcess>

#include "app/uninstaller.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "ui/common/message_box.h"
#include "ui/common/texts.h"
#include "ui/shell/agreement_dialog.h"
#include "ui/shell/install_splash.h"
#include "ui/shell/installer_dialog.h"
#include "ui/shell/language_dialog.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/uninstaller_dialog.h"

namespace lf::ui {

namespace {

QString FromView(std::string_view text) {
    return PlainText(std::string(text));
}

}  // namespace

UiLanguage DesktopSettingsPrompts::ChooseLanguage() {
    return ui::ChooseLanguage();
}

void DesktopSettingsPrompts::Inform(const std::string& text) {
    ShowBox(nullptr, {QMessageBox::Information, QString(), PlainText(text), QMessageBox::Ok});
}

bool DesktopSettingsPrompts::AskYesNo(const std::string& text, const std::string& title) {
    return ShowBox(nullptr, {QMessageBox::Question, PlainText(title), PlainText(text),
                             QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
}

void DesktopStartupShell::ShowInformation(std::string_view text) {
    ShowBox(nullptr, {QMessageBox::Information, ProgramName(), FromView(text), QMessageBox::Ok});
}

StartupShell::Answer DesktopStartupShell::AskYesNoCancel(std::string_view text) {
    switch (ShowBox(nullptr, {QMessageBox::Question, ProgramName(), FromView(text),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel})) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

bool DesktopStartupShell::ShowAgreement() {
    return ui::ShowAgreement(settings_.language);
}

void DesktopStartupShell::RunInstaller() {
    // The agreement has just been accepted; the installed copy need not ask again.
    SettingsRecord installed = record_;
    installed.interfaceLanguage = settings_.language;
    installed.agreementAccepted = 1;
    InstallSplash(settings_.language).Run();
    // The running program read through its own link: that works even when its file has been
    // replaced or deleted meanwhile, where the link's text ends in " (deleted)".
    InstallerDialog dialog({installed, std::string(platform::kRunningExecutable)});
    dialog.exec();
}

void DesktopStartupShell::RunUninstaller() {
    // Started from another copy, the installed one is removed, not the copy's own folder.
    UninstallerDialog dialog({settings_.language, InstalledFolder(platform::RegistryStore(),
                                                                  platform::ExecutableFolder())});
    dialog.exec();
}

bool DesktopStartupShell::LaunchInstalledCopy(const std::string& executablePath) {
    return QProcess::startDetached(QString::fromStdString(executablePath),
                                   {QStringLiteral("NoInstall")});
}

}  // namespace lf::ui
