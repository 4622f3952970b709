#pragma once
// What every dialog with OK, Cancel and Apply shares: the three buttons in the interface language
// with OK the default; OK is Apply and close; Cancel closes and keeps what was applied before.
// The dialog says what Apply does and in which order the buttons stand.

#include <QDialog>
#include <array>

#include "platform/ui_language.h"

class QLayout;
class QPushButton;

namespace lf::ui {

class ApplyDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* ApplyButton() const { return apply_; }
    virtual void Apply() = 0;

protected:
    // Asked before OK and Apply store anything: false keeps the dialog open as it is (the
    // dialog has said why).
    virtual bool ReadyToApply() { return true; }

    explicit ApplyDialog(QWidget* parent) : QDialog(parent) {}

    enum class ButtonOrder { OkCancelApply, OkApplyCancel };
    // Makes the buttons in their row's order; Tab reaches them where they are made among the
    // dialog's other controls. Once, before any other call here.
    void MakeButtons(UiLanguage language, ButtonOrder order);
    QPushButton* CancelButton() const { return cancel_; }
    // The button row, right-aligned.
    QLayout* ButtonRow();

private:
    std::array<QPushButton*, 3> row_{};
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
};

}  // namespace lf::ui
