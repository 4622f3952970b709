#pragma once
// The end-user agreement: the legal text, which must be scrolled to its end before it can be
// accepted. Closing the window declines it.

#include <QDialog>

#include "platform/ui_language.h"

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace lf::ui {

class AgreementDialog : public QDialog {
    Q_OBJECT
public:
    explicit AgreementDialog(UiLanguage language, QWidget* parent = nullptr);

private:
    // Enables accepting once the text's last line is in view.
    void CheckScrolledToEnd();

    QPlainTextEdit* text_;
    QPushButton* decline_;
    QPushButton* accept_;
    QTimer* poll_;
};

// Runs the agreement modally; true when accepted.
bool ShowAgreement(UiLanguage language);

}  // namespace lf::ui
