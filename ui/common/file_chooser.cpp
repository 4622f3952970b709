/*
 * Shows Qt's file dialog for a FileChoice, or passes the choice to a test answer kept in a
 * function-local static. SetStart fills in the start folder and name from a field's text before
 * ChooseFile is called. ChooseFile checks the stored answer first, so a set answer replaces every
 * dialog until an empty one is set.
 */
#include "ui/common/file_chooser.h"

#include <QDir>
#include <QFileDialog>

namespace lf::ui {

namespace {

FileChooserAnswer& Answer() {
    static FileChooserAnswer answer;
    return answer;
}

}  // namespace

void SetStart(FileChoice& choice, const QString& fieldText) {
    // Only '/' splits: "C:/data/log.txt" gives folder "C:/data" and name "log.txt", and "/log.txt"
    // gives folder "/".
    const qsizetype separator = fieldText.lastIndexOf(QLatin1Char('/'));
    if (separator < 0) {
        choice.startFolder.clear();
        choice.startName = fieldText;
        return;
    }
    // "/name" lies in the root folder.
    choice.startFolder = separator == 0 ? QStringLiteral("/") : fieldText.left(separator);
    choice.startName = fieldText.mid(separator + 1);
}

void SetFileChooserAnswer(FileChooserAnswer answer) {
    Answer() = std::move(answer);
}

QString ChooseFile(QWidget* owner, const FileChoice& choice) {
    if (Answer()) {
        return Answer()(choice);
    }
    QFileDialog dialog(owner, choice.title, choice.startFolder, choice.filter);
    dialog.setAcceptMode(choice.kind == FileChoice::Kind::Save ? QFileDialog::AcceptSave
                                                               : QFileDialog::AcceptOpen);
    switch (choice.kind) {
        case FileChoice::Kind::Open:
            dialog.setFileMode(QFileDialog::ExistingFile);
            break;
        case FileChoice::Kind::Save:
            dialog.setFileMode(QFileDialog::AnyFile);
            break;
        case FileChoice::Kind::Folder:
            dialog.setFileMode(QFileDialog::Directory);
            dialog.setOption(QFileDialog::ShowDirsOnly);
            break;
    }
    dialog.setDefaultSuffix(choice.defaultExtension);
    // Qt's option is the negation of confirmReplace, so the default of true keeps the overwrite
    // question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !choice.confirmReplace);
    if (!choice.startName.isEmpty()) {
        dialog.selectFile(choice.startName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    // The first selected path, with the platform's separators: on Windows "C:/a/b" comes back as
    // "C:\a\b".
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

}  // namespace lf::ui
