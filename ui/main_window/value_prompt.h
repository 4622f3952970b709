#pragma once
// The small dialog that asks for a new value beside the old one, in plain or password mode.

#include <QDialog>
#include <QString>
#include <string>

#include "platform/ui_language.h"

class QLineEdit;

namespace lf::ui {

struct PromptRequest {
    QString prompt;  // the dialog's title
    UiLanguage language = UiLanguage::English;
    bool passwordMode = false;
    bool darkFields = true;  // white on dark green unless the theme's colours are asked for
};

class ValuePrompt : public QDialog {
    Q_OBJECT
public:
    // With takeSecret the new-value field starts empty; otherwise with the old value.
    ValuePrompt(const PromptRequest& request, const QString& oldValue, bool takeSecret,
                QWidget* parent = nullptr);

    QLineEdit* OldValueField() const { return oldValue_; }
    QLineEdit* NewValueField() const { return newValue_; }

    // The typed text, then the field is overwritten with as many blanks as it held.
    std::string TakeSecret();

private:
    QLineEdit* oldValue_;
    QLineEdit* newValue_;
};

// Runs the prompt modally. Without `secret`, `value` is both the old value and, on OK, the new
// one. With `secret`, the new field starts empty and on OK its text goes into `secret` only.
// True when OK was pressed.
bool PromptForValue(QWidget* owner, const PromptRequest& request, QString& value,
                    std::string* secret = nullptr);

// Overwrites a string's characters with zeros before it is let go.
void WipeString(std::string& text);
void WipeString(QString& text);

}  // namespace lf::ui
