/*
 * Runs a QMessageBox modally from a BoxRequest, unless a test answerer is set, which then receives
 * the request and returns the button itself. NoticeBox turns an engine Notice into such a request.
 */
#include "ui/common/message_box.h"

#include <QAbstractButton>
#include <QCheckBox>

#include "ui/common/texts.h"

namespace lf::ui {

namespace {

BoxAnswerer& Answerer() {
    static BoxAnswerer answerer;
    return answerer;
}

}  // namespace

QMessageBox::StandardButton ShowBox(QWidget* owner, const BoxRequest& request) {
    if (Answerer()) {
        return Answerer()(request);
    }
    QMessageBox box(request.icon, request.title, request.text, request.buttons, owner);
    if (request.defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(request.defaultButton);
    }
    // Only the buttons the request asked for exist, so Yes and No are relabelled in the request's
    // language only when present.
    if (QAbstractButton* yes = box.button(QMessageBox::Yes)) {
        yes->setText(Text(texts::kYesButton, request.language));
    }
    if (QAbstractButton* no = box.button(QMessageBox::No)) {
        no->setText(Text(texts::kNoButton, request.language));
    }
    // A box without a title of its own would otherwise show the application's name twice.
    if (request.title.isEmpty()) {
        box.setWindowTitle(QStringLiteral(" "));
    }
    QCheckBox* check = nullptr;
    // Needs both a text and a target. The box owns the check box, and its state is written back
    // only after exec returns.
    if (!request.checkBoxText.isEmpty() && request.ticked != nullptr) {
        check = new QCheckBox(request.checkBoxText, &box);
        check->setChecked(*request.ticked);
        box.setCheckBox(check);
    }
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    if (check != nullptr) {
        *request.ticked = check->isChecked();
    }
    return answer;
}

BoxRequest NoticeBox(const Notice& notice) {
    QString text = PlainText(notice.text);
    if (!notice.reason.empty()) {
        text += QStringLiteral("\n\n") + PlainText(notice.reason);
    }
    // Error maps to Critical and every other icon to Information; Ok is the only button, and the
    // reason follows the text after a blank line.
    return {notice.icon == NoticeIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
            PlainText(notice.title), text, QMessageBox::Ok};
}

void SetBoxAnswerer(BoxAnswerer answerer) {
    Answerer() = std::move(answerer);
}

}  // namespace lf::ui
