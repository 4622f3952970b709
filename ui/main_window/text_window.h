#pragma once
// The program's text window: a read-only text with "Continue" and "Save to text file".

#include <QDialog>
#include <QString>

#include "platform/ui_language.h"

class QPlainTextEdit;

namespace lf::ui {

class TextWindow : public QDialog {
    Q_OBJECT
public:
    TextWindow(const QString& title, const QString& text, int width, int height,
               UiLanguage language, bool darkFields, QWidget* parent = nullptr);

    // Writes the text exactly as shown; false when the file cannot be written.
    bool SaveTo(const QString& path) const;

private:
    void Save();

    QString text_;
    UiLanguage language_;
    QPlainTextEdit* view_;
};

// The help text window in the interface language.
TextWindow* CreateHelpWindow(QWidget* owner, UiLanguage language, bool darkFields);

}  // namespace lf::ui
