#pragma once
// The Share window: every address a client can open while the server runs, each with a Copy
// button, and a QR code of the first address another machine can use, for a phone's camera;
// over HTTPS also the certificate's fingerprint, to compare with what the browser shows. While
// the server is stopped it says so. UI thread only.

#include <QDialog>
#include <QImage>
#include <string>
#include <vector>

#include "platform/ui_language.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace lf::ui {

// The code's modules drawn black on white inside a quiet zone of four modules, each module a
// square of whole pixels so that no edge is blurred; about `targetPixels` wide. A null image
// when the text cannot be encoded.
QImage QrImage(const std::string& text, int targetPixels = 240);

class ShareWindow : public QDialog {
    Q_OBJECT
public:
    ShareWindow(UiLanguage language, bool darkFields, QWidget* parent);

    // The addresses while serving (loopback last); none: the server is stopped.
    void SetUrls(const std::vector<std::string>& urls);
    const std::vector<std::string>& Urls() const { return urls_; }
    // The certificate's SHA-256 ("AB:CD:..."); empty: plain HTTP, nothing shown.
    void SetFingerprint(const std::string& certificateSha256);
    // The code as shown, null while stopped.
    QImage CodeImage() const { return code_; }

private:
    void RebuildRows();

    UiLanguage language_;
    bool darkFields_;
    std::vector<std::string> urls_;
    QImage code_;
    QLabel* addressesLabel_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    QLabel* codeView_;
    QLabel* scanHint_;
    QLabel* stopped_;
    std::string fingerprint_;
    QWidget* fingerprintBox_;
    QLabel* fingerprintView_;
};

}  // namespace lf::ui
