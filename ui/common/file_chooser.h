#pragma once
// The open, save and folder choosers of the option dialogs, started in the folder and with the file
// name of a field's current text. Tests put an answer of their own in place of the chooser.

#include <QString>
#include <functional>

class QWidget;

namespace lf::ui {

struct FileChoice {
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    QString title;
    QString startFolder;  // empty: the chooser's own choice
    QString startName;
    QString filter;            // Qt's "Name (*.ext);;..." form
    QString defaultExtension;  // without the dot, added before the replace question is asked
    // Save only: ask before an existing file is chosen. A file that is appended to is not
    // replaced, so its chooser does not ask.
    bool confirmReplace = true;
};

// The chooser's start from a field's text: split at its last separator; a text without one is a
// file name.
void SetStart(FileChoice& choice, const QString& fieldText);

// The chosen file's full path, or an empty text when the chooser was cancelled.
QString ChooseFile(QWidget* owner, const FileChoice& choice);

// Tests: answer every chooser with this instead of showing one; an empty function restores the
// real chooser.
using FileChooserAnswer = std::function<QString(const FileChoice&)>;
void SetFileChooserAnswer(FileChooserAnswer answer);

}  // namespace lf::ui
