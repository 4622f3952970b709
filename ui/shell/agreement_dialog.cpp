/*
 * Shows the agreement read-only and keeps Accept disabled until a 10 ms timer finds the vertical
 * scroll bar at its maximum. After that the timer stops polling. Decline is the default button, so
 * pressing Enter declines.
 */
#include "ui/shell/agreement_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/program_identity.h"
#include "ui/common/application_icon.h"
#include "ui/shell/agreement_text.h"
#include "ui/shell/shell_texts.h"

namespace lf::ui {

AgreementDialog::AgreementDialog(UiLanguage language, QWidget* parent)
    : QDialog(parent),
      text_(new QPlainTextEdit(this)),
      decline_(new QPushButton(Text(texts::kDecline, language), this)),
      accept_(new QPushButton(Text(texts::kAccept, language), this)),
      poll_(new QTimer(this)) {
    setWindowTitle(Text(texts::kAgreementTitle, language).arg(ProgramName()));
    setWindowIcon(ApplicationIcon());
    text_->setObjectName(QStringLiteral("agreementText"));
    text_->setAccessibleName(windowTitle());
    text_->setReadOnly(true);
    // When the whole text fits, the maximum is 0 and so is the value, so Accept is enabled at the
    // first tick after the dialog is shown.
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setPlainText(AgreementText(language));
    decline_->setObjectName(QStringLiteral("decline"));
    accept_->setObjectName(QStringLiteral("accept"));
    decline_->setDefault(true);
    accept_->setEnabled(false);
    connect(decline_, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addWidget(new QLabel(Text(texts::kScrollToContinue, language), this));
    layout->addWidget(decline_);
    layout->addWidget(accept_);
    resize(620, 460);

    poll_->setObjectName(QStringLiteral("scrollCheck"));
    // Polling every 10 ms also notices the bar reaching its end when the range shrinks, for
    // instance on resizing, without any scrolling.
    poll_->setInterval(10);
    connect(poll_, &QTimer::timeout, this, &AgreementDialog::CheckScrolledToEnd);
    poll_->start();
}

void AgreementDialog::CheckScrolledToEnd() {
    // Until the dialog has been laid out, the scroll range does not yet say anything.
    if (!isVisible()) {
        return;
    }
    const QScrollBar* bar = text_->verticalScrollBar();
    if (bar->value() == bar->maximum()) {
        accept_->setEnabled(true);
        // Once Accept is enabled it stays enabled, even if the reader scrolls back up.
        poll_->stop();
    }
}

bool ShowAgreement(UiLanguage language) {
    AgreementDialog dialog(language);
    // Decline, Escape and closing the window all give Rejected, so only Accept returns true.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace lf::ui
