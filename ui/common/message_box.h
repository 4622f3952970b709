#pragma once
// Every message box of the desktop program goes through here, so that tests can answer them.

#include <QMessageBox>
#include <QString>
#include <functional>

#include "platform/notice.h"

class QWidget;

namespace lf::ui {

struct BoxRequest {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;  // none: Qt's choice
    UiLanguage language = UiLanguage::English;                          // of the Yes and No buttons
    // A check box under the text when not empty; `ticked` gives its state before and after.
    QString checkBoxText{};
    bool* ticked = nullptr;
};

using BoxAnswerer = std::function<QMessageBox::StandardButton(const BoxRequest&)>;

// UI thread. Shows the modal box owned by `owner` (or none) and returns the button pressed.
QMessageBox::StandardButton ShowBox(QWidget* owner, const BoxRequest& request);

// The box that shows a notice from the engine.
BoxRequest NoticeBox(const Notice& notice);

// Tests: answer every box with `answerer` instead of showing it; an empty one restores boxes.
void SetBoxAnswerer(BoxAnswerer answerer);

}  // namespace lf::ui
