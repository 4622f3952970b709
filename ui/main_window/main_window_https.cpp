// The main window's HTTPS: the Start check of the certificate and key, the identity it serves
// with, and its renewal while serving.

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include "app/https_identity.h"
#include "app/stored_identity.h"
#include "platform/clock.h"
#include "platform/text_template.h"
#include "ui/common/background_task.h"
#include "ui/common/message_box.h"
#include "ui/common/texts.h"
#include "ui/main_window/main_window.h"

namespace lf::ui {

// The user's files may sit on a disk that hangs, and our own key takes a moment to make.
void MainWindow::StartWithHttps() {
    httpsCheckRunning_ = true;
    const OwnOptions own = ownOptions_;
    const UiLanguage language = Language();
    RunInBackground<HttpsIdentity>(
        this,
        [own, language] { return HttpsIdentityFor(own, language, platform::SecondsSince1970()); },
        [this](const HttpsIdentity& https) {
            httpsCheckRunning_ = false;
            if (!https.problem.empty()) {
                UpdateServingState();
                const std::string text =
                    FillTemplate(texts::kHttpsProblem.In(Language()), {https.problem});
                ShowBox(this, {QMessageBox::Critical, Text(texts::kHttpsTitle, Language()),
                               PlainText(text), QMessageBox::Ok});
                return;
            }
            servingIdentity_ = https.identity;
            if (https.ownCertificate) {
                KeepIdentityRenewed();
            }
            StartServing();
        });
}

// Our own certificate is made again shortly before it ends, also while the window serves for
// months; the user's files are theirs to renew.
void MainWindow::KeepIdentityRenewed() {
    QPointer<MainWindow> window(this);
    renewal_ = std::make_unique<IdentityRenewal>(
        servingIdentity_,
        [] {
            return KeepStoredIdentity(StoredIdentityPaths(), MachineCertificateNames(),
                                      platform::SecondsSince1970());
        },
        [window](std::shared_ptr<const tls::TlsIdentity> renewed) {
            QMetaObject::invokeMethod(
                qApp,
                [window, renewed] {
                    if (window != nullptr) {
                        window->ServeRenewedIdentity(renewed);
                    }
                },
                Qt::QueuedConnection);
        });
}

void MainWindow::ServeRenewedIdentity(std::shared_ptr<const tls::TlsIdentity> renewed) {
    if (!servingIdentity_ || renewal_ == nullptr) {
        return;  // stopped, or started again without HTTPS, meanwhile
    }
    servingIdentity_ = std::move(renewed);
    PublishControls();
    ShowServingUrls();
}

std::string MainWindow::ServedFingerprint() const {
    return listening_ && servingIdentity_ ? servingIdentity_->certificateSha256 : std::string();
}

}  // namespace lf::ui
