#pragma once
// The language question of start-up: "English" or "Deutsch" must be pressed; the window has no
// close box and ignores Escape and F1.

#include <QDialog>

#include "platform/ui_language.h"

namespace lf::ui {

class LanguageDialog : public QDialog {
    Q_OBJECT
public:
    explicit LanguageDialog(QWidget* parent = nullptr);

    UiLanguage Chosen() const { return chosen_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private:
    UiLanguage chosen_ = UiLanguage::English;
};

// Runs the dialog and returns the language chosen.
UiLanguage ChooseLanguage();

}  // namespace lf::ui
