/*
 * Shows one large button. Pressing it removes the program's desktop and registry entries, writes a
 * removal script, hands that script to /bin/sh through parts_.start and then accepts the dialog.
 * The script receives this process's id and the installed folder from UninstallerParts.
 */
#include "ui/shell/uninstaller_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/uninstaller.h"
#include "platform/program_identity.h"
#include "ui/common/application_icon.h"
#include "ui/common/message_box.h"
#include "ui/shell/shell_texts.h"

namespace lf::ui {
UninstallerDialog::UninstallerDialog(UninstallerParts parts, QWidget* parent)
    : QDialog(parent), parts_(std::move(parts)) {
    const UiLanguage language = parts_.language;
    setWindowTitle(Text(texts::kUninstallerTitle, language));
    setWindowIcon(ApplicationIcon());
    auto* remove = new QPushButton(
        Text(texts::kCompletelyRemove, language).arg(ProgramName(), ProgramVersion()), this);
    remove->setObjectName(QStringLiteral("remove"));
    // Twice the normal height, so the single action stands out.
    remove->setMinimumHeight(remove->sizeHint().height() * 2);
    connect(remove, &QPushButton::clicked, this, &UninstallerDialog::RemovePressed);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Text(texts::kClickToRemove, language).arg(ProgramName()), this));
    layout->addWidget(remove);
    resize(qMax(480, sizeHint().width() + 60), sizeHint().height());
}

void UninstallerDialog::RemovePressed() {
    platform::RegistryStore registry;
    // The entries are removed before the script is written, so they are gone even when writing the
    // script fails.
    RemoveInstallationEntries(registry, platform::CurrentDesktopFolders());
    std::optional<std::string> script = WriteUninstallScript(
        parts_.installedFolder, parts_.waitFor, parts_.language, parts_.temporaryFolder);
    if (!script) {
        ShowBox(this, {QMessageBox::Critical, ProgramName(),
                       Text(texts::kScriptUnwritable, parts_.language), QMessageBox::Ok});
    } else {
        // The script waits until this program has ended before it removes its file.
        parts_.start("/bin/sh", {*script});
    }
    // Accepted whether or not the script was written or started.
    accept();
}

}  // namespace lf::ui
