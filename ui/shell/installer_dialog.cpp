/*
 * Collects an install folder and four options, then hands them to Install together with the
 * running executable, the icon bytes and the settings record to save. The outcome flags returned
 * by Install decide which box follows: a refused folder and a failed copy leave the dialog open
 * for another try. On success the dialog optionally starts the installed copy through parts_.start
 * and accepts. reject routes every attempt to close through a yes/no question.
 */
#include "ui/shell/installer_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/installer.h"
#include "platform/program_identity.h"
#include "ui/common/accessible_name.h"
#include "ui/common/application_icon.h"
#include "ui/common/message_box.h"
#include "ui/shell/shell_texts.h"

namespace lf::ui {
namespace {

QCheckBox* CheckBox(const Bilingual& text, UiLanguage language, const char* name, bool checked,
                    QWidget* parent) {
    auto* box = new QCheckBox(Text(text, language), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

// The icon the desktop entries show, from the resources inside the executable.
std::string IconPng() {
    ApplicationIcon();  // registers the resources
    QFile file(QStringLiteral(":/icons/lanternfield-256.png"));
    // Yields an empty string when the resource cannot be opened, and Install receives that as it
    // is.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

}  // namespace

// Converts the arguments in order and reports whether QProcess could start the program; the
// started process is not waited for.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    return QProcess::startDetached(QString::fromStdString(program), list);
}

InstallerDialog::InstallerDialog(InstallerParts parts, QWidget* parent)
    : QDialog(parent),
      parts_(std::move(parts)),
      language_(parts_.settings.interfaceLanguage),
      folder_(new QLineEdit(QString::fromStdString(DefaultInstallFolder()), this)),
      startMenu_(CheckBox(texts::kStartMenuShortcut, language_, "startMenu", true, this)),
      desktop_(CheckBox(texts::kDesktopShortcut, language_, "desktop", true, this)),
      run_(CheckBox(texts::kRunWhenComplete, language_, "run", true, this)),
      allUsers_(CheckBox(texts::kAllUsersShortcuts, language_, "allUsers", false, this)),
      install_(new QPushButton(
          Text(texts::kInstallButton, language_).arg(ProgramName(), ProgramVersion()), this)) {
    setWindowTitle(Text(texts::kInstallerTitle, language_));
    setWindowIcon(ApplicationIcon());
    folder_->setObjectName(QStringLiteral("folder"));
    install_->setObjectName(QStringLiteral("install"));
    install_->setDefault(true);
    install_->setAutoDefault(true);
    connect(install_, &QPushButton::clicked, this, &InstallerDialog::InstallPressed);
    // Entries for every user go where only an administrator may write: offered only then.
    if (!platform::MayCreateIn(platform::CurrentDesktopFolders().allUsersApplications)) {
        allUsers_->setEnabled(false);
        allUsers_->setToolTip(Text(texts::kAllUsersRefused, language_));
    }

    auto* layout = new QVBoxLayout(this);
    auto* folderLabel = new QLabel(Text(texts::kInstallDirectory, language_), this);
    NameByLabel(folder_, folderLabel);
    layout->addWidget(folderLabel);
    layout->addWidget(folder_);
    // Adds the boxes in the order shown, below the folder field and above the install button.
    for (QCheckBox* box : {startMenu_, desktop_, run_, allUsers_}) {
        layout->addWidget(box);
    }
    layout->addSpacing(6);
    layout->addWidget(install_);
    // Keeps the window at least 520 pixels wide while still taking the height it needs.
    resize(qMax(520, sizeHint().width()), sizeHint().height());
}

void InstallerDialog::reject() {
    // Escape and the close box both arrive here; only Yes ends the dialog, and No leaves it open
    // unchanged.
    if (ShowBox(this,
                {QMessageBox::Question, ProgramName(), Text(texts::kQuitInstallation, language_),
                 QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, language_}) ==
        QMessageBox::Yes) {
        QDialog::reject();
    }
}

void InstallerDialog::InstallPressed() {
    // The button stays disabled while Install runs, so a second press cannot start a second
    // install; both the cursor and the button are restored before any box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    install_->setEnabled(false);
    platform::RegistryStore registry;
    InstallOutcome outcome = Install({folder_->text().toStdString(), startMenu_->isChecked(),
                                      desktop_->isChecked(), allUsers_->isChecked()},
                                     {parts_.runningExecutable, IconPng(), &parts_.settings},
                                     registry, platform::CurrentDesktopFolders());
    QApplication::restoreOverrideCursor();
    install_->setEnabled(true);
    // A refused folder is checked first and returns with focus on the field, so the user can
    // retype it.
    if (outcome.folderRefused) {
        ShowBox(this, {QMessageBox::Warning, ProgramName(),
                       Text(texts::kFolderNotAbsolute, language_), QMessageBox::Ok});
        folder_->setFocus();
        return;
    }
    if (!outcome.copied) {
        ShowBox(this, {QMessageBox::Warning, ProgramName(), Text(texts::kCopyFailed, language_),
                       QMessageBox::Ok});
        // After a failed copy the field switches to the fallback folder, so the next press tries
        // there.
        folder_->setText(QString::fromStdString(FallbackInstallFolder()));
        return;
    }
    // This only informs; the install itself has succeeded and continues to the success box.
    if (outcome.allUsersRefused) {
        ShowBox(this, {QMessageBox::Information, ProgramName(),
                       Text(texts::kAllUsersRefused, language_), QMessageBox::Ok});
    }
    // Brings the dialog forward so that the success box opens in front of other windows.
    raise();
    activateWindow();
    ShowBox(this,
            {QMessageBox::Information, Text(texts::kInstallationSuccessful, language_),
             Text(texts::kInstallationComplete, language_).arg(ProgramName(), ProgramVersion()),
             QMessageBox::Ok});
    if (run_->isChecked()) {
        // The starter's result is ignored, and the dialog is accepted whether or not the copy
        // started.
        parts_.start(outcome.targetPath, InstalledCopyArguments());
    }
    accept();
}

}  // namespace lf::ui
