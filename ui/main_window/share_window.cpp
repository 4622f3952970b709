/*
 * Shows the server's addresses as read-only rows with Copy buttons, a QR code for one address and,
 * when one is set, the certificate fingerprint. MainWindow creates one ShareWindow and feeds it
 * through SetUrls and SetFingerprint whenever the shown addresses change; an empty list means
 * stopped. SetUrls decides what is visible, draws the code with QrImage and rebuilds the rows from
 * scratch. Because both setters compute the fingerprint box's visibility from urls_ and
 * fingerprint_, they may be called in either order.
 */
#include "ui/main_window/share_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/https_identity.h"
#include "app/qr_code.h"
#include "ui/common/accessible_name.h"
#include "ui/common/colours.h"
#include "ui/common/named.h"
#include "ui/common/texts.h"

namespace lf::ui {

namespace {

// Width in modules of the white margin drawn on each side of the code.
constexpr int kQuietModules = 4;

// A loopback address opens on this computer alone: no use to a phone.
bool ThisComputerOnly(const std::string& url) {
    // A plain prefix test: only addresses starting with 127. count as loopback.
    return url.starts_with("http://127.") || url.starts_with("https://127.");
}

}  // namespace

// Scale is a whole number of at least 2 pixels a module, so the result is roughly targetPixels
// wide but may be larger for big codes.
QImage QrImage(const std::string& text, int targetPixels) {
    const QrCode code = EncodeQr(text);
    if (code.size == 0) {
        return {};
    }
    // Example: a 25-module code gives 25 + 2*4 = 33 modules across.
    const int modules = code.size + 2 * kQuietModules;
    // With 33 modules and the default 240, scale is 240/33 = 7, giving a 231-pixel image; a
    // 177-module code gives 240/185 = 1, raised to 2, so 370 pixels.
    const int scale = std::max(2, targetPixels / modules);
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    // The quiet zone and light modules are left as this white fill; only dark modules are painted
    // below.
    image.fill(Qt::white);
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < code.size; ++y) {
        for (int x = 0; x < code.size; ++x) {
            if (!code.Dark(x, y)) {
                continue;
            }
            for (int py = 0; py < scale; ++py) {
                // Format_RGB32 stores one 32-bit QRgb per pixel, so a scan line can be written as
                // a QRgb array.
                auto* line =
                    reinterpret_cast<QRgb*>(image.scanLine((y + kQuietModules) * scale + py));
                // Paints one pixel row of the module, offset by the quiet zone, starting at column
                // (x+4)*scale.
                std::fill_n(line + (x + kQuietModules) * scale, scale, black);
            }
        }
    }
    return image;
}

// The constructor builds every part once; later calls only show, hide or refill them.
ShareWindow::ShareWindow(UiLanguage language, bool darkFields, QWidget* parent)
    : QDialog(parent), language_(language), darkFields_(darkFields) {
    setObjectName(QStringLiteral("shareWindow"));
    setWindowTitle(Text(texts::kShare, language));
    addressesLabel_ = Named(new QLabel(Text(texts::kShareAddresses, language), this),
                            QStringLiteral("shareAddressesLabel"));
    rows_ = new QWidget(this);
    // The address rows live in their own widget so RebuildRows can clear them without touching the
    // rest of the layout.
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    codeView_ = Named(new QLabel(this), QStringLiteral("shareCode"));
    codeView_->setAlignment(Qt::AlignCenter);
    scanHint_ = Named(new QLabel(Text(texts::kScanWithPhone, language), this),
                      QStringLiteral("shareScanHint"));
    scanHint_->setWordWrap(true);
    scanHint_->setAlignment(Qt::AlignHCenter);
    stopped_ = Named(new QLabel(Text(texts::kServerStopped, language), this),
                     QStringLiteral("shareStopped"));
    stopped_->setWordWrap(true);
    fingerprintBox_ = Named(new QWidget(this), QStringLiteral("shareFingerprintBox"));
    auto* fingerprintLabel =
        Named(new QLabel(Text(texts::kCertificateFingerprint, language), fingerprintBox_),
              QStringLiteral("shareFingerprintLabel"));
    fingerprintLabel->setWordWrap(true);
    fingerprintView_ = Named(new QLabel(fingerprintBox_), QStringLiteral("shareFingerprint"));
    fingerprintView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    fingerprintView_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fingerprintView_->setAccessibleName(NameFromLabel(fingerprintLabel->text()));
    auto* copyFingerprint = Named(new QPushButton(Text(texts::kCopy, language), fingerprintBox_),
                                  QStringLiteral("shareCopyFingerprint"));
    copyFingerprint->setAutoDefault(false);
    // The form a browser's certificate viewer shows, colons and all.
    connect(copyFingerprint, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(QString::fromStdString(fingerprint_)); });
    auto* fingerprintRow = new QHBoxLayout;
    fingerprintRow->addWidget(fingerprintView_, 1);
    fingerprintRow->addWidget(copyFingerprint, 0, Qt::AlignTop);
    auto* fingerprintLayout = new QVBoxLayout(fingerprintBox_);
    fingerprintLayout->setContentsMargins(0, 0, 0, 0);
    fingerprintLayout->addWidget(fingerprintLabel);
    fingerprintLayout->addLayout(fingerprintRow);
    auto* close = Named(new QPushButton(Text(texts::kCloseShare, language), this),
                        QStringLiteral("shareClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stopped_);
    layout->addWidget(addressesLabel_);
    layout->addWidget(rows_);
    layout->addWidget(fingerprintBox_);
    layout->addWidget(codeView_, 0, Qt::AlignHCenter);
    layout->addWidget(scanHint_);
    layout->addStretch(1);
    layout->addLayout(closeRow);
    // The window's size follows its contents, shrinking or growing as rows and the code appear or
    // vanish.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Starts in the stopped state: only the stopped note and Close are visible.
    SetUrls({});
}

void ShareWindow::SetUrls(const std::vector<std::string>& urls) {
    urls_ = urls;
    const bool serving = !urls_.empty();
    const std::string coded = AddressForCode(urls_);
    // If the address picked for the code is loopback, no code is drawn and the hint says there is
    // no address for a phone.
    const bool codeUseful = serving && !ThisComputerOnly(coded);
    code_ = codeUseful ? QrImage(coded) : QImage();
    codeView_->setPixmap(QPixmap::fromImage(code_));
    stopped_->setVisible(!serving);
    // The addresses, rows and hint show only while serving; the stopped note is shown in their
    // place otherwise.
    for (QWidget* part : std::initializer_list<QWidget*>{addressesLabel_, rows_, scanHint_}) {
        part->setVisible(serving);
    }
    codeView_->setVisible(codeUseful);
    scanHint_->setText(
        Text(codeUseful ? texts::kScanWithPhone : texts::kNoAddressForPhone, language_));
    // Checked here as well as in SetFingerprint, so stopping hides a fingerprint that is still
    // set.
    fingerprintBox_->setVisible(serving && !fingerprint_.empty());
    RebuildRows();
}

void ShareWindow::SetFingerprint(const std::string& certificateSha256) {
    fingerprint_ = certificateSha256;
    fingerprintView_->setText(QString::fromStdString(GroupedFingerprint(certificateSha256)));
    fingerprintBox_->setVisible(!urls_.empty() && !fingerprint_.empty());
}

void ShareWindow::RebuildRows() {
    // Deleting the previous row widgets also deletes their fields, buttons and layouts, which are
    // their children.
    qDeleteAll(rows_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    for (size_t index = 0; index < urls_.size(); ++index) {
        const QString url = QString::fromStdString(urls_[index]);
        auto* row = new QWidget(rows_);
        auto* field = Named(new QLineEdit(url, row), QStringLiteral("shareUrl%1").arg(index));
        field->setReadOnly(true);
        field->setAccessibleName(NameFromLabel(Text(texts::kShareAddresses, language_)));
        // Wide enough that the whole address is visible without scrolling the field.
        field->setMinimumWidth(field->fontMetrics().horizontalAdvance(url) + 24);
        ApplyFieldColours(field, darkFields_);
        auto* copy = Named(new QPushButton(Text(texts::kCopy, language_), row),
                           QStringLiteral("shareCopy%1").arg(index));
        copy->setAutoDefault(false);
        connect(copy, &QPushButton::clicked, this,
                [url] { QApplication::clipboard()->setText(url); });
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(field, 1);
        // Loopback rows get an extra label, placed between the field and Copy.
        if (ThisComputerOnly(urls_[index])) {
            layout->addWidget(Named(new QLabel(Text(texts::kThisComputerOnly, language_), row),
                                    QStringLiteral("shareOnly%1").arg(index)));
        }
        layout->addWidget(copy);
        rowsLayout_->addWidget(row);
    }
}

}  // namespace lf::ui
