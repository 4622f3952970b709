// The installer and uninstaller dialogs in a sandboxed home: the real desktop program is
// installed, its installed copy started and asked for a page, and the uninstall script run.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "app/installer.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "integration/loopback_client.h"
#include "platform/socket.h"
#include "support/install_sandbox.h"
#include "ui/shell/installer_dialog.h"
#include "ui/shell/uninstaller_dialog.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

namespace {

// One launch seen by a recording starter: the program path and its arguments.
struct Started {
    std::string program;
    std::vector<std::string> arguments;
};

// The returned starter appends to the caller's vector by reference and reports success, so the
// vector must outlive it.
ProgramStarter Recording(std::vector<Started>& started) {
    return [&started](const std::string& program, const std::vector<std::string>& arguments) {
        started.push_back({program, arguments});
        return true;
    };
}

uint16_t FreePort() {
    // The probe's socket closes when it goes, leaving the port free.
    return platform::OpenListeningSocket(0x7F000001, 0, 1).port;
}

}  // namespace

class InstallerDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void installedCopyStartsAndServes();
    void failedCopyOffersTheFallbackFolder();
    void closingAsksWhetherToQuit();
    void allUsersIsOfferedOnlyWhereWritableAndARelativeFolderIsRefused();
    void uninstallRemovesEverythingButTheInstalledPathKey();
    void unwritableScriptIsReported();
};

void InstallerDialogsTest::installedCopyStartsAndServes() {
    test::InstallSandbox sandbox;
    const std::string served = sandbox.root.WriteFile("www/index.html", "<p>installed</p>");
    SettingsRecord settings = test::TestSettings();
    settings.port = FreePort();
    // Cuts off "/index.html" so that the folder holding the page is served.
    settings.servedFolder = served.substr(0, served.rfind('/'));
    // With automatic start on, the installed copy serves as soon as it runs, without a button
    // press.
    settings.autoStart = 1;
    std::vector<Started> started;
    test::BoxRecorder boxes;
    InstallerDialog dialog({settings, LF_DESKTOP_PROGRAM, Recording(started)});
    dialog.show();
    auto* folder = dialog.findChild<QLineEdit*>(QStringLiteral("folder"));
    // The start-menu, desktop and run boxes start ticked, and all-users starts unticked.
    QCOMPARE(folder->text().toStdString(), DefaultInstallFolder());
    for (const char* name : {"startMenu", "desktop", "run"}) {
        QVERIFY(dialog.findChild<QCheckBox*>(QString::fromLatin1(name))->isChecked());
    }
    QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("allUsers"))->isChecked());
    dialog.findChild<QPushButton*>(QStringLiteral("install"))->click();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(boxes.Boxes().size(), size_t(1));
    QCOMPARE(boxes.Boxes()[0].title, QStringLiteral("Installation Successful"));
    QCOMPARE(boxes.Boxes()[0].text,
             QStringLiteral("Installation of Lanternfield Web Server 1.0 is now complete."));
    // DefaultInstallFolder ends in a separator, so the file name is appended directly.
    const std::string target = DefaultInstallFolder() + "LanternfieldWebServerV1.0";
    QCOMPARE(started.size(), size_t(1));
    QCOMPARE(started[0].program, target);
    QCOMPARE(started[0].arguments, (std::vector<std::string>{"NoInstall", "CalledFromInstaller"}));
    // The installed copy must match the desktop program byte for byte.
    QCOMPARE(test::ReadWholeFile(target), test::ReadWholeFile(LF_DESKTOP_PROGRAM));
    for (const char* entry : {"home/Desktop/Lanternfield Web Server 1.0.desktop",
                              "home/data/applications/Lanternfield Web Server 1.0.desktop"}) {
        // Both desktop entries must point their icon into the install folder.
        QVERIFY2(test::ReadWholeFile(sandbox.Path(entry)).find("Icon=" + DefaultInstallFolder()) !=
                     std::string::npos,
                 entry);
    }
    // The icon beside the copy is the one inside the executable.
    QVERIFY(test::ReadWholeFile(DefaultInstallFolder() + "LanternfieldWebServerV1.0.png")
                .rfind("\x89PNG", 0) == 0);

    // Started as the installer starts it, the copy finds its settings and serves on its own.
    QProcess copy;
    // The copy's own output goes straight to the test's output.
    copy.setProcessChannelMode(QProcess::ForwardedChannels);
    copy.start(QString::fromStdString(target),
               {QStringLiteral("NoInstall"), QStringLiteral("CalledFromInstaller")});
    QVERIFY(copy.waitForStarted(5000));
    std::string answer;
    // Polls up to 100 times, 100 ms apart, until a reply starts with "HTTP/", giving the copy time
    // to read its settings and start listening.
    for (int attempt = 0; attempt < 100 && answer.rfind("HTTP/", 0) != 0; ++attempt) {
        QTest::qWait(100);
        answer = test::Exchange(settings.port, "GET / HTTP/1.1\r\n\r\n", 3000);
    }
    copy.kill();
    copy.waitForFinished(5000);
    QVERIFY2(answer.rfind("HTTP/1.1 200 OK\r\n", 0) == 0, answer.c_str());
    QVERIFY(answer.find("<p>installed</p>") != std::string::npos);
}

void InstallerDialogsTest::failedCopyOffersTheFallbackFolder() {
    test::InstallSandbox sandbox;
    // Nobody, root included, can create a folder below a file.
    const std::string blocked = sandbox.root.WriteFile("blocker", "a file") + "/inside/";
    SettingsRecord settings = test::TestSettings(UiLanguage::German);
    std::vector<Started> started;
    test::BoxRecorder boxes;
    InstallerDialog dialog({settings, LF_DESKTOP_PROGRAM, Recording(started)});
    dialog.show();
    auto* folder = dialog.findChild<QLineEdit*>(QStringLiteral("folder"));
    folder->setText(QString::fromStdString(blocked));
    dialog.findChild<QPushButton*>(QStringLiteral("install"))->click();
    // A failed copy keeps the dialog open, starts nothing, shows one box and replaces the folder
    // with the fallback.
    QVERIFY(dialog.isVisible());
    QVERIFY(started.empty());
    QCOMPARE(boxes.Boxes().size(), size_t(1));
    QVERIFY(boxes.Boxes()[0].text.startsWith(QStringLiteral("Beim Kopieren")));
    QCOMPARE(folder->text().toStdString(), FallbackInstallFolder());
    QCOMPARE(folder->text().toStdString(),
             sandbox.Path("home/.local/share/Lanternfield Web Server 1.0/"));
}

void InstallerDialogsTest::allUsersIsOfferedOnlyWhereWritableAndARelativeFolderIsRefused() {
    // Runs once with a writable system area and once with a file blocking it, each in a fresh
    // sandbox.
    for (const bool writable : {true, false}) {
        test::InstallSandbox sandbox;
        if (!writable) {
            sandbox.root.WriteFile("system", "a file");  // no folder can be made below it
        }
        SettingsRecord settings = test::TestSettings(UiLanguage::German);
        std::vector<Started> started;
        test::BoxRecorder boxes;
        InstallerDialog dialog({settings, LF_DESKTOP_PROGRAM, Recording(started)});
        dialog.show();
        auto* allUsers = dialog.findChild<QCheckBox*>(QStringLiteral("allUsers"));
        // All-users is enabled only where writable. When disabled it carries a tooltip, and when
        // enabled it has none.
        QCOMPARE(allUsers->isEnabled(), writable);
        QCOMPARE(allUsers->toolTip().isEmpty(), writable);
        auto* folder = dialog.findChild<QLineEdit*>(QStringLiteral("folder"));
        // A relative folder is refused with one box, and the typed text is left unchanged.
        folder->setText(QStringLiteral("Programme/Lanternfield"));
        dialog.findChild<QPushButton*>(QStringLiteral("install"))->click();
        QVERIFY(dialog.isVisible());
        QVERIFY(started.empty());
        QCOMPARE(boxes.Boxes().size(), size_t(1));
        QVERIFY(boxes.Boxes()[0].text.startsWith(QStringLiteral("Bitte geben Sie den Ordner")));
        QCOMPARE(folder->text(), QStringLiteral("Programme/Lanternfield"));  // as typed
    }
}

void InstallerDialogsTest::closingAsksWhetherToQuit() {
    test::InstallSandbox sandbox;
    SettingsRecord settings = test::TestSettings();
    // No keeps the dialog open, and a later close asks again. Yes closes it.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        test::BoxRecorder boxes(answer);
        InstallerDialog dialog({settings, LF_DESKTOP_PROGRAM});
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(boxes.Boxes().size(), size_t(1));
        QCOMPARE(boxes.Boxes()[0].text,
                 QStringLiteral("Are you sure you want to quit the installation?"));
        QCOMPARE(dialog.isVisible(), answer == QMessageBox::No);
        if (answer == QMessageBox::No) {
            dialog.close();  // asks again
            QCOMPARE(boxes.Boxes().size(), size_t(2));
            QVERIFY(dialog.isVisible());
        }
    }
}

void InstallerDialogsTest::uninstallRemovesEverythingButTheInstalledPathKey() {
    test::InstallSandbox sandbox;
    platform::RegistryStore registry;
    // The apostrophe, dollar sign and spaces must survive the generated shell script as one path,
    // since the script has to remove this folder.
    const std::string folder = sandbox.Path("home/data/Lantern's field $x 1.0");
    SettingsRecord settings = test::TestSettings();
    QVERIFY(Install({folder, true, true, false}, {LF_DESKTOP_PROGRAM, "PNG", &settings}, registry,
                    platform::CurrentDesktopFolders())
                .copied);
    std::vector<Started> started;
    test::BoxRecorder boxes;
    UninstallerDialog dialog({UiLanguage::English, folder, platform::TemporaryFolder(),
                              test::EndedProcess(), Recording(started)});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Lanternfield Un-Installer v1.0.1"));
    dialog.show();
    dialog.findChild<QPushButton*>(QStringLiteral("remove"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(boxes.Boxes().empty());
    QVERIFY(!test::Exists(sandbox.Path("home/Desktop/Lanternfield Web Server 1.0.desktop")));
    QVERIFY(
        !test::Exists(sandbox.Path("home/data/applications/Lanternfield Web Server 1.0.desktop")));
    // Uninstall removes its own key but keeps the installed-path value.
    QVERIFY(!registry.ReadValue(UninstallKey(), "UninstallString").has_value());
    QVERIFY(registry.ReadValue(kInstallationKey, InstalledPathValueName()).has_value());

    // The dialog's only launch is /bin/sh with a single argument, the path of the script.
    QCOMPARE(started.size(), size_t(1));
    QCOMPARE(started[0].program, std::string("/bin/sh"));
    QCOMPARE(started[0].arguments.size(), size_t(1));
    QVERIFY(test::Exists(folder +
                         "/LanternfieldWebServerV1.0"));  // nothing goes before the script runs
    // Runs the script directly and expects exit status 0. It must remove the folder and itself but
    // leave the parent folder in place.
    QCOMPARE(QProcess::execute(QStringLiteral("/bin/sh"),
                               {QString::fromStdString(started[0].arguments[0])}),
             0);
    QVERIFY(!test::Exists(folder));
    QVERIFY(!test::Exists(started[0].arguments[0]));
    QVERIFY(test::Exists(sandbox.Path("home/data")));
}

void InstallerDialogsTest::unwritableScriptIsReported() {
    test::InstallSandbox sandbox;
    // The temporary folder lies below a file, so the script cannot be written.
    const std::string noTemporary = sandbox.root.WriteFile("blocker", "a file") + "/tmp";
    std::vector<Started> started;
    test::BoxRecorder boxes;
    UninstallerDialog dialog({UiLanguage::German, sandbox.Path("app"), noTemporary,
                              test::EndedProcess(), Recording(started)});
    dialog.show();
    dialog.findChild<QPushButton*>(QStringLiteral("remove"))->click();
    QCOMPARE(boxes.Boxes().size(), size_t(1));
    // The failure is reported in one box and nothing is started, yet the dialog still ends as
    // accepted.
    QCOMPARE(boxes.Boxes()[0].text,
             QStringLiteral("Nicht imstande, vollziehbare Datei zu entfernen"));
    QVERIFY(started.empty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(InstallerDialogsTest)
#include "installer_dialogs_test.moc"
