// The Share window: its address rows with Copy, the code a phone scans (read back with zbarimg),
// the stopped state, and following Start and Stop of the real engine on loopback.

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/own_options.h"
#include "app/stored_identity.h"
#include "platform/serving_urls.h"
#include "support/test_support.h"
#include "ui/common/colours.h"
#include "ui/main_window/share_window.h"
#include "ui/main_window/tray_icon.h"
#include "ui/session/desktop_session.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

namespace {

// What zbarimg reads from the image, or an empty text.
QString Scanned(const QImage& image) {
    // The image is saved as a PNG inside a temporary folder that is removed when the function
    // returns. A failed save gives the empty text, so the caller's comparison fails instead of
    // scanning a stale file.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("code.png"));
    if (!image.save(path)) {
        return {};
    }
    QProcess zbar;
    // --quiet drops zbarimg's summary lines and --raw prints only the decoded data, so the trimmed
    // standard output is the encoded text itself. If the program cannot be run or finds no code,
    // the output is empty.
    zbar.start(QStringLiteral("zbarimg"), {"--quiet", "--raw", path});
    zbar.waitForFinished(20000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

// The address rows are read by asking for children named shareUrl0, shareUrl1 and so on, stopping
// at the first index with no such child. A window with no rows gives an empty list, and rows are
// read only up to the first gap in their numbering.
QStringList RowTexts(const ShareWindow& window) {
    QStringList texts;
    for (size_t index = 0;; ++index) {
        auto* field = window.findChild<QLineEdit*>(QStringLiteral("shareUrl%1").arg(index));
        if (field == nullptr) {
            return texts;
        }
        texts << field->text();
    }
}

}  // namespace

// Each slot builds its own windows or session. Windows made with nullptr as parent are destroyed
// when the slot's locals go out of scope.
class ShareWindowTest : public QObject {
    Q_OBJECT
private slots:
    void listsEveryAddressWithCopyAndCodesTheFirstLanAddress();
    void saysWhenTheServerIsStopped();
    void followsStartAndStopOfTheMainWindow();
    void showsTheCertificateFingerprintOverHttps();
    void startsOverHttpsWithOurCertificateOrRefusesTheUsers();
    void screenshots();

private:
    // Shared by all slots, this holds the folder under which the HTTPS and receiving option files
    // and the made-up certificate path are placed.
    test::Sandbox sandbox_;
};

// With three addresses, a LAN one first, each row's Copy puts exactly its own address on the
// clipboard. Each field is read-only with a dark green base, and the code holds the first address.
void ShareWindowTest::listsEveryAddressWithCopyAndCodesTheFirstLanAddress() {
    const std::vector<std::string> urls = {"http://192.168.1.20:8080/", "http://10.0.0.7:8080/",
                                           "http://127.0.0.1:8080/"};
    ShareWindow window(UiLanguage::English, true, nullptr);
    window.SetUrls(urls);
    window.show();
    QCOMPARE(RowTexts(window), QStringList({"http://192.168.1.20:8080/", "http://10.0.0.7:8080/",
                                            "http://127.0.0.1:8080/"}));
    for (size_t index = 0; index < urls.size(); ++index) {
        auto* copy = window.findChild<QPushButton*>(QStringLiteral("shareCopy%1").arg(index));
        QVERIFY(copy != nullptr);
        QCOMPARE(copy->text(), QStringLiteral("Copy"));
        copy->click();
        QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(urls[index]));
        auto* field = window.findChild<QLineEdit*>(QStringLiteral("shareUrl%1").arg(index));
        QVERIFY(field->isReadOnly());
        // The Base role of the active palette is the colour the field's background is painted
        // with.
        QCOMPARE(field->palette().color(QPalette::Active, QPalette::Base), kDarkGreen);
    }
    QVERIFY(window.findChild<QLabel*>("shareStopped")->isHidden());
    QCOMPARE(Scanned(window.CodeImage()), QStringLiteral("http://192.168.1.20:8080/"));

    // Whole pixels per module: every pixel is pure black or pure white.
    const QImage code = window.CodeImage();
    // A width of at least 200 pixels is checked first, so a tiny image cannot pass the pixel check
    // below trivially.
    QVERIFY(code.width() >= 200);
    // Every third pixel of every third row is sampled. Any grey left by smooth scaling would be
    // neither pure black nor pure white, and would fail the check.
    for (int y = 0; y < code.height(); y += 3) {
        for (int x = 0; x < code.width(); x += 3) {
            const QRgb pixel = code.pixel(x, y);
            QVERIFY(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255));
        }
    }
    // Loopback is marked as this computer's alone.
    QVERIFY(window.findChild<QLabel*>("shareOnly0") == nullptr);
    // Only the loopback row, here index 2, carries a shareOnly label. findChild returning nullptr
    // for index 0 shows that the LAN row has no such label at all, not a hidden one.
    QCOMPARE(window.findChild<QLabel*>("shareOnly2")->text(), QStringLiteral("this computer only"));
    // Loopback alone is still listed, but never coded: a phone could not open it. Fewer rows
    // replace the old ones.
    window.SetUrls({"http://127.0.0.1:8080/"});
    QCOMPARE(RowTexts(window), QStringList({"http://127.0.0.1:8080/"}));
    // With no address a phone could reach, the image is null and the shareCode label hidden, and
    // the hint explains instead.
    QVERIFY(window.CodeImage().isNull());
    QVERIFY(window.findChild<QLabel*>("shareCode")->isHidden());
    QVERIFY(window.findChild<QLabel*>("shareScanHint")
                ->text()
                .startsWith("These addresses open only on this computer."));
}

// Constructed with no addresses, the window shows the stopped text in either language, lists no
// rows and hides the code. Its title also follows the language.
void ShareWindowTest::saysWhenTheServerIsStopped() {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        ShareWindow window(language, false, nullptr);
        window.show();
        auto* stopped = window.findChild<QLabel*>("shareStopped");
        QVERIFY(stopped->isVisible());
        QVERIFY(stopped->text().startsWith(language == UiLanguage::German
                                               ? "Der Server ist angehalten."
                                               : "The server is stopped."));
        QVERIFY(RowTexts(window).isEmpty());
        QVERIFY(window.CodeImage().isNull());
        QVERIFY(window.findChild<QLabel*>("shareCode")->isHidden());
        QCOMPARE(window.windowTitle(), language == UiLanguage::German ? "Teilen" : "Share");
    }
}

// Drives a real session. The main window's Share button opens a single Share window, which then
// follows the engine's addresses as Start and Stop are pressed. The main window's shareUrl label
// follows them as well.
void ShareWindowTest::followsStartAndStopOfTheMainWindow() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings(UiLanguage::German);
    DesktopSession session(settings, {});
    MainWindow& window = session.Window();
    window.show();
    auto* share = window.findChild<QPushButton*>("share");
    QCOMPARE(share->text(), QStringLiteral("Teilen"));
    auto* shareUrl = window.findChild<QLabel*>("shareUrl");
    QVERIFY(shareUrl->text().isEmpty());
    share->click();
    // QPointer becomes null when the window is deleted, which lets the wait after close detect
    // deletion on close.
    QPointer<ShareWindow> shown = window.Share();
    QVERIFY(shown != nullptr && shown->isVisible());
    QVERIFY(shown->Urls().empty());
    share->click();  // one at a time
    // A second click returns the same window rather than opening another.
    QCOMPARE(window.Share(), shown.data());

    window.PressStart();
    // The engine picks the port, so the expected address is built from the one it reports. Only
    // the loopback address is expected as a row.
    const auto port = session.Engine().WaitUntilListening(std::chrono::seconds(5));
    QVERIFY(port.has_value());
    const std::string expected = "http://127.0.0.1:" + std::to_string(*port) + "/";
    // The rows may change only after listening has begun, so the test polls instead of comparing
    // once.
    QTRY_COMPARE(shown->Urls(), std::vector<std::string>{expected});
    QCOMPARE(shareUrl->text(), QString::fromStdString(expected));
    QVERIFY(shown->CodeImage().isNull());  // loopback: this computer only

    window.PressStop();
    QTRY_VERIFY(shown->Urls().empty());
    QVERIFY(shareUrl->text().isEmpty());
    shown->close();
    // After the close, the tray menu's trayShare action makes a new visible Share window. No
    // message box was shown anywhere in the run.
    QTRY_VERIFY(shown == nullptr);  // deleted on close; the tray's entry opens a new one
    test::Action(window.Tray().Menu(), "trayShare")->trigger();
    QVERIFY(window.Share() != nullptr && window.Share()->isVisible());
    QVERIFY(boxes.Boxes().empty());
}

namespace {

// A fixed fingerprint in the colon-separated form SetFingerprint takes. The tests compare it with
// the regrouped display and with the clipboard after Copy.
constexpr const char* kFingerprint =
    "BD:B9:8E:3C:2E:64:8A:71:5F:9A:78:98:C5:60:52:9D:22:39:8F:59:85:3F:7B:A7:DE:40:EA:8E:9D:DE:"
    "A6:C9";

}  // namespace

// With HTTPS addresses and a fingerprint, the box shows a label naming SHA-256, the regrouped
// fingerprint, and a button copying the colon form unchanged. This holds in both languages.
void ShareWindowTest::showsTheCertificateFingerprintOverHttps() {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        ShareWindow window(language, false, nullptr);
        window.SetUrls({"https://192.168.1.20:8443/", "https://127.0.0.1:8443/"});
        window.SetFingerprint(kFingerprint);
        window.show();
        QCOMPARE(Scanned(window.CodeImage()), QStringLiteral("https://192.168.1.20:8443/"));
        // The loopback address is the second row here, so its label is shareOnly1.
        QCOMPARE(window.findChild<QLabel*>("shareOnly1")->isVisible(), true);
        auto* label = window.findChild<QLabel*>("shareFingerprintLabel");
        QVERIFY(label->isVisible());
        QVERIFY(label->text().startsWith(language == UiLanguage::German
                                             ? "Fingerabdruck des Zertifikats (SHA-256)"
                                             : "Certificate fingerprint (SHA-256)"));
        // Four lines of eight pairs, read aloud a line at a time.
        QCOMPARE(window.findChild<QLabel*>("shareFingerprint")->text(),
                 QStringLiteral("BD B9 8E 3C 2E 64 8A 71\n5F 9A 78 98 C5 60 52 9D\n"
                                "22 39 8F 59 85 3F 7B A7\nDE 40 EA 8E 9D DE A6 C9"));
        window.findChild<QPushButton*>("shareCopyFingerprint")->click();
        QCOMPARE(QApplication::clipboard()->text(), QString::fromLatin1(kFingerprint));

        // Stopped, or plain HTTP: no fingerprint.
        window.SetUrls({});
        // Clearing the addresses alone is enough to hide the fingerprint box, even though the
        // fingerprint is still set.
        QVERIFY(window.findChild<QWidget*>("shareFingerprintBox")->isHidden());
        window.SetUrls({"http://192.168.1.20:8080/"});
        window.SetFingerprint({});
        // An HTTP address with the fingerprint cleared also leaves the box hidden.
        QVERIFY(window.findChild<QWidget*>("shareFingerprintBox")->isHidden());
    }
}

// Two sessions share one options file. The first asks for HTTPS without naming any files, and must
// serve the certificate kept under the config folder. The second names missing files, and must
// refuse to start with a German message box.
void ShareWindowTest::startsOverHttpsWithOurCertificateOrRefusesTheUsers() {
    test::BoxRecorder boxes;
    const std::string optionsPath = sandbox_.Path().toStdString() + "/https-options";
    SettingsRecord settings = test::TestSettings(UiLanguage::German);
    {
        // The designated initialisers leave every other OwnOptions member at its default, so no
        // certificate or key file is named.
        QVERIFY(SaveOwnOptions({.useHttps = true}, optionsPath));
        SessionOptions options;
        options.ownOptionsPath = optionsPath;
        DesktopSession session(settings, options);
        MainWindow& window = session.Window();
        window.show();
        window.OpenShare();
        window.PressStart();
        // The rows are waited for before the port is asked for, so by then the engine is already
        // listening.
        QTRY_VERIFY_WITH_TIMEOUT(!window.Share()->Urls().empty(), 20000);
        const auto port = session.Engine().WaitUntilListening(std::chrono::seconds(5));
        QVERIFY(port.has_value());
        const std::string expected = "https://127.0.0.1:" + std::to_string(*port) + "/";
        QCOMPARE(window.Share()->Urls(), std::vector<std::string>{expected});
        QCOMPARE(window.findChild<QLabel*>("shareUrl")->text(), QString::fromStdString(expected));
        // The certificate kept under the config folder is the one served and shown.
        const auto served = session.Controls().Current()->https;
        QVERIFY(served != nullptr);
        QCOMPARE(test::ReadWholeFile(StoredIdentityPaths().certificatePath),
                 served->certificateChainPem);
        // The display separates pairs with spaces and lines with newlines. Turning newlines into
        // spaces and then every space into a colon rebuilds the colon form, e.g. "AB CD\nEF"
        // becomes "AB:CD:EF".
        QString shown = window.Share()->findChild<QLabel*>("shareFingerprint")->text();
        QCOMPARE(shown.replace('\n', ' ').replace(' ', ':'),
                 QString::fromStdString(served->certificateSha256));
        window.PressStop();
        QTRY_VERIFY(window.Share()->Urls().empty());
        QVERIFY(window.Share()->findChild<QWidget*>("shareFingerprintBox")->isHidden());
    }
    // The whole HTTPS run finished without any message box.
    QVERIFY(boxes.Boxes().empty());
    {
        // The same missing path is named as both certificate and key, and the box's text quotes
        // it.
        const std::string missing = sandbox_.Path().toStdString() + "/none.pem";
        QVERIFY(SaveOwnOptions({.useHttps = true, .certificateFile = missing, .keyFile = missing},
                               optionsPath));
        SessionOptions options;
        options.ownOptionsPath = optionsPath;
        DesktopSession session(settings, options);
        MainWindow& window = session.Window();
        window.show();
        window.PressStart();
        // The refusal is reported as a message box that is waited for. Afterwards the engine must
        // not be running, and Start must become enabled again.
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.Boxes().empty(), 20000);
        QCOMPARE(boxes.Boxes().front().title, QStringLiteral("HTTPS ist nicht möglich"));
        QVERIFY(boxes.Boxes().front().text.startsWith(
            QString::fromStdString("Die HTTPS-Datei " + missing + " existiert nicht.")));
        QVERIFY(!session.Engine().Running());
        QTRY_VERIFY(window.findChild<QPushButton*>("start")->isEnabled());
    }
}

// scripts/screenshots.sh runs this under Xvfb with LF_SCREENSHOT_DIR set; the PNGs are looked at.
void ShareWindowTest::screenshots() {
    // Without LF_SCREENSHOT_DIR the slot is skipped, so ordinary test runs write no images.
    const QString folder = qEnvironmentVariable("LF_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        QSKIP("LF_SCREENSHOT_DIR is not set");
    }
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        const QString suffix = language == UiLanguage::German ? "german" : "english";
        test::BoxRecorder boxes;
        SettingsRecord settings = test::TestSettings(language);
        // Receiving too, so that the main window says where files arrive.
        const std::string optionsPath = sandbox_.Path().toStdString() + "/receiving-options";
        QVERIFY(SaveOwnOptions({.receiveFolder = sandbox_.Path().toStdString()}, optionsPath));
        SessionOptions options;
        options.ownOptionsPath = optionsPath;
        DesktopSession session(settings, options);
        MainWindow& window = session.Window();
        window.show();
        QTRY_VERIFY(window.LayoutReady());
        window.OpenShare();
        QVERIFY(QTest::qWaitForWindowExposed(window.Share()));
        // The short waits after exposure and after starting give the windows time to paint before
        // grab() captures them.
        QTest::qWait(100);
        QVERIFY(window.Share()->grab().save(
            QStringLiteral("%1/share-stopped-%2.png").arg(folder, suffix)));
        window.PressStart();
        QTRY_VERIFY(!window.Share()->Urls().empty());
        QTest::qWait(200);
        QVERIFY(
            window.grab().save(QStringLiteral("%1/main-window-share-%2.png").arg(folder, suffix)));
        QVERIFY(window.Share()->grab().save(QStringLiteral("%1/share-%2.png").arg(folder, suffix)));
        window.PressStop();
        QTRY_VERIFY(window.Share()->Urls().empty());

        // Two standalone windows show a LAN address and the HTTPS fingerprint. These are states
        // whose addresses are set directly instead of coming from the session's engine.
        ShareWindow addresses(language, false, nullptr);
        addresses.SetUrls({"http://192.168.1.20:8080/", "http://127.0.0.1:8080/"});
        addresses.show();
        QVERIFY(QTest::qWaitForWindowExposed(&addresses));
        QTest::qWait(100);
        QVERIFY(
            addresses.grab().save(QStringLiteral("%1/share-addresses-%2.png").arg(folder, suffix)));

        ShareWindow https(language, false, nullptr);
        https.SetUrls({"https://192.168.1.20:8443/", "https://127.0.0.1:8443/"});
        https.SetFingerprint(kFingerprint);
        https.show();
        QVERIFY(QTest::qWaitForWindowExposed(&https));
        QTest::qWait(100);
        QVERIFY(https.grab().save(QStringLiteral("%1/share-https-%2.png").arg(folder, suffix)));
    }
}

QTEST_MAIN(ShareWindowTest)
#include "share_window_test.moc"
