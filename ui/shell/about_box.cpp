/*
 * Builds the about dialog and runs the version check on request. The check button disables itself,
 * sets a wait cursor and starts a detached thread for the verdict. The thread queues the result
 * back to the UI thread through qApp. There the cursor is restored and, if the box still exists,
 * the verdict is shown, the button re-enabled and versionCheckDone emitted.
 */
#include "ui/shell/about_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

#include "app/endpoints.h"
#include "platform/notice.h"
#include "ui/common/application_icon.h"
#include "ui/common/message_box.h"
#include "ui/common/url_opener.h"
#include "ui/shell/shell_texts.h"

namespace lf::ui {
AboutBox::AboutBox(UiLanguage language, QWidget* parent)
    : QDialog(parent),
      language_(language),
      check_(new QPushButton(Text(texts::kCheckNewerVersion, language), this)) {
    setWindowTitle(Text(texts::kAboutTitle, language).arg(ProgramName(), ProgramVersion()));
    setWindowIcon(ApplicationIcon());

    auto* icon = new QLabel(this);
    icon->setPixmap(ApplicationIcon().pixmap(64, 64));
    auto* name =
        new QLabel(QStringLiteral("<b>%1 %2</b>").arg(ProgramName(), ProgramVersion()), this);
    auto* slogan = new QLabel(Text(texts::kSlogan, language), this);
    slogan->setObjectName(QStringLiteral("slogan"));
    // The host's name is shown on a button, and clicking it opens the home page.
    auto* host = new QPushButton(QString::fromStdString(MakerHost()), this);
    host->setObjectName(QStringLiteral("makerHost"));
    check_->setObjectName(QStringLiteral("checkVersion"));
    auto* close = new QPushButton(Text(texts::kClose, language), this);
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);
    connect(host, &QPushButton::clicked, this,
            [] { OpenWebPage(QString::fromStdString(HomePageUrl())); });
    connect(check_, &QPushButton::clicked, this, &AboutBox::CheckForNewerVersion);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* words = new QVBoxLayout;
    words->addWidget(name);
    words->addWidget(slogan);
    words->addWidget(host, 0, Qt::AlignLeft);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(words, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(check_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutBox::CheckForNewerVersion() {
    // Stays disabled until the answer comes, so a second click cannot start a second thread or set
    // the override cursor twice, since each set needs its own restore.
    check_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPointer<AboutBox> box(this);
    // The application outlives the worker; the box may be closed before the answer comes.
    std::thread([box] {
        // Blocks only this worker, for at most kVersionCheckTimeout (10 seconds). The lambda
        // captures the verdict by value.
        VersionVerdict verdict = lf::CheckForNewerVersion(kVersionCheckTimeout);
        // Queued to qApp rather than to the box, so the call still runs after the box is deleted
        // and the wait cursor set above is restored even then.
        QMetaObject::invokeMethod(
            qApp,
            [box, verdict] {
                // The outcome's box is read with the normal cursor.
                QApplication::restoreOverrideCursor();
                // The QPointer turns null once the box has been deleted, for instance when it is
                // closed with WA_DeleteOnClose, as DesktopSession opens it.
                if (box == nullptr) {
                    return;
                }
                box->ShowVerdict(verdict);
                // This runs after ShowVerdict returns, so versionCheckDone comes only once the
                // outcome's box is closed. For Nothing, no box is shown, but the button is still
                // re-enabled.
                box->check_->setEnabled(true);
                emit box->versionCheckDone();
            },
            Qt::QueuedConnection);
    }).detach();
}

void AboutBox::ShowVerdict(VersionVerdict verdict) {
    switch (verdict) {
        case VersionVerdict::ConnectionError:
            ShowBox(this, {QMessageBox::Critical, Text(kErrorTitle, language_),
                           Text(texts::kConnectError, language_), QMessageBox::Ok});
            break;
        case VersionVerdict::Latest:
            ShowBox(this,
                    {QMessageBox::Information, ProgramName(),
                     Text(texts::kLatestVersion, language_).arg(ProgramName()), QMessageBox::Ok});
            break;
        case VersionVerdict::NewerExists:
            // Only Yes opens the description page; No, or closing the question, leaves it
            // unopened.
            if (ShowBox(this, {QMessageBox::Question, Text(texts::kVersionNotification, language_),
                               Text(texts::kNewerVersion, language_).arg(ProgramName()),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton,
                               language_}) == QMessageBox::Yes) {
                OpenWebPage(QString::fromStdString(DescriptionPageUrl()));
            }
            break;
        case VersionVerdict::Nothing:
            break;
    }
}

}  // namespace lf::ui
