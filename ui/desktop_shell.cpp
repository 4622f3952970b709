/*
 * Implements the desktop program's prompts with message boxes that have no owner window. The
 * settings prompts show caller-given text, with no title in Inform and the caller's title in
 * AskYesNo. The start-up shell titles every box it shows with the program name. It reads the
 * language through the StartupSettings reference it holds, so each box uses whatever language that
 * object has when the box is shown.
 */
#include "ui/desktop_shell.h"

#include <QProcess>

#include "platform/program_identity.h"
#include "ui/language_dialog.h"
#include "ui/message_box.h"
#include "ui/texts.h"

namespace lf::ui {

namespace {

// Builds the name from the view's data and size, so kProgramName needs no terminating null.
QString ProgramName() {
    return QString::fromUtf8(kProgramName.data(), kProgramName.size());
}

// Copies the view into a std::string because PlainText takes a string.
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

// Yes and No map across directly; any other button the box returns becomes Cancel.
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
    // Stands for the agreement dialog until it exists: the same question, accepted or not.
    return ShowBox(nullptr, {QMessageBox::Question, ProgramName(),
                             Text(texts::kAgreementQuestion, settings_.language).arg(ProgramName()),
                             QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
}

void DesktopStartupShell::RunInstaller() {
    ShowBox(nullptr, {QMessageBox::Information, ProgramName(),
                      Text(texts::kInstallerMissing, settings_.language), QMessageBox::Ok});
}

void DesktopStartupShell::RunUninstaller() {
    ShowBox(nullptr, {QMessageBox::Information, ProgramName(),
                      Text(texts::kUninstallerMissing, settings_.language), QMessageBox::Ok});
}

// The copy is started detached with the single argument "NoInstall". The result is false when the
// process could not be started.
bool DesktopStartupShell::LaunchInstalledCopy(const std::string& executablePath) {
    return QProcess::startDetached(QString::fromStdString(executablePath),
                                   {QStringLiteral("NoInstall")});
}

}  // namespace lf::ui
