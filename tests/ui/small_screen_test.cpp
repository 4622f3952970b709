// The main window on a small screen: on a 1,024-pixel screen it takes the narrower arrangement
// and fits in both languages with no text cut off and no control over another; on a wide screen
// it keeps the wide one; either way the list's columns keep the widths of the settings. The
// dialogs open within a 1,024 x 768 screen in both languages, their texts whole.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "ui/common/connect_sound.h"
#include "ui/main_window/connection_view.h"
#include "ui/main_window/share_window.h"
#include "ui/options/logging_dialog.h"
#include "ui/options/minimisation_dialog.h"
#include "ui/options/preferences_dialog.h"
#include "ui/session/desktop_session.h"
#include "ui/shell/about_box.h"
#include "ui/shell/agreement_dialog.h"
#include "ui/shell/installer_dialog.h"
#include "ui/shell/uninstaller_dialog.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

Q_DECLARE_METATYPE(lf::UiLanguage)

namespace {

QString Describe(const QWidget* widget) {
    return QStringLiteral("%1 '%2'").arg(widget->metaObject()->className(), widget->objectName());
}

// The window's visible controls that hold no other control, in window coordinates.
QList<QWidget*> LeafControls(QWidget& window) {
    QList<QWidget*> leaves;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const bool control =
            qobject_cast<QAbstractButton*>(widget) != nullptr ||
            qobject_cast<QLabel*>(widget) != nullptr || widget->objectName() == "folder" ||
            widget->objectName() == "port" || widget->objectName() == "interface" ||
            widget->objectName() == "serverName" || widget->objectName() == "password";
        if (control && widget->isVisibleTo(&window)) {
            leaves << widget;
        }
    }
    return leaves;
}

QRect InWindow(QWidget& window, const QWidget* widget) {
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

// A dialog's visible buttons, labels, group boxes and fields.
QList<QWidget*> DialogControls(QWidget& dialog) {
    QList<QWidget*> controls;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) != nullptr ||
                             qobject_cast<QLabel*>(widget) != nullptr ||
                             qobject_cast<QGroupBox*>(widget) != nullptr ||
                             qobject_cast<QLineEdit*>(widget) != nullptr;
        if (control && widget->isVisibleTo(&dialog)) {
            controls << widget;
        }
    }
    return controls;
}

// Whether the control shows all of its words: as large as its one line asks, or, where words
// wrap, as tall as they take at its width.
bool TextWhole(const QWidget* control) {
    if (qobject_cast<const QLineEdit*>(control) != nullptr) {
        return true;  // a field scrolls its text
    }
    if (const auto* label = qobject_cast<const QLabel*>(control);
        label != nullptr && label->text().isEmpty()) {
        return true;  // a picture
    }
    if (control->hasHeightForWidth()) {
        return control->width() >= control->minimumSizeHint().width() &&
               control->height() >= control->heightForWidth(control->width());
    }
    if (qobject_cast<const QGroupBox*>(control) != nullptr) {
        // Its title; its contents are checked on their own.
        return control->width() >= control->minimumSizeHint().width();
    }
    const QSize hint = control->sizeHint();
    return control->width() >= hint.width() && control->height() >= hint.height();
}

struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(SettingsRecord&)> open;
};

}  // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT
private slots:
    void fitsAndKeepsItsTextsWhole_data();
    void fitsAndKeepsItsTextsWhole();
    void dialogsFitAndKeepTheirTextsWhole();

private:
    test::Sandbox sandbox_;
    ConnectSound sound_;
};

void SmallScreenTest::fitsAndKeepsItsTextsWhole_data() {
    QTest::addColumn<lf::UiLanguage>("language");
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("narrow");  // 1 narrow, 0 wide, -1 whichever fits
    for (auto [language, name] :
         {std::pair{UiLanguage::English, "English"}, std::pair{UiLanguage::German, "German"}}) {
        // English may fit a small screen as it is, depending on the fonts.
        QTest::newRow(qPrintable(QStringLiteral("%1, 1024 pixels").arg(name)))
            << language << 1024 << (language == UiLanguage::German ? 1 : -1);
        QTest::newRow(qPrintable(QStringLiteral("%1, 1920 pixels").arg(name)))
            << language << 1920 << 0;
    }
}

void SmallScreenTest::fitsAndKeepsItsTextsWhole() {
    QFETCH(lf::UiLanguage, language);
    QFETCH(int, screenWidth);
    QFETCH(int, narrow);
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings(language);
    settings.columnWidths[0] = 140;  // widths of the settings, not the defaults
    settings.columnWidths[9] = 95;
    const auto storedWidths = settings.columnWidths;
    auto session = test::OpenSession(settings);
    MainWindow& window = session->Window();
    QTRY_VERIFY_WITH_TIMEOUT(window.LayoutReady(), 10000);
    window.setMinimumSize(0, 0);
    window.FitScreenWidth(screenWidth);
    if (narrow >= 0) {
        QCOMPARE(window.Narrow(), narrow == 1);
    }
    window.resize(std::max(window.sizeHint().width(), 860), window.height());
    window.layout()->activate();
    QCoreApplication::processEvents();

    QVERIFY2(window.width() <= screenWidth - 16, qPrintable(QString::number(window.width())));
    QVERIFY2(window.height() <= 768 - 60, qPrintable(QString::number(window.height())));
    const QList<QWidget*> controls = LeafControls(window);
    QVERIFY(controls.size() > 20);
    for (QWidget* control : controls) {
        auto* label = qobject_cast<QLabel*>(control);
        if (label != nullptr && (label->wordWrap() || label->text().isEmpty())) {
            continue;
        }
        // Whole texts: a control at least as wide as its text asks, and inside the window.
        QVERIFY2(control->width() >= control->minimumSizeHint().width(),
                 qPrintable(Describe(control)));
        QVERIFY2(QRect(QPoint(0, 0), window.size()).contains(InWindow(window, control)),
                 qPrintable(Describe(control)));
    }
    for (QWidget* first : controls) {
        for (QWidget* second : controls) {
            if (first < second && !first->isAncestorOf(second) && !second->isAncestorOf(first)) {
                QVERIFY2(!InWindow(window, first).intersects(InWindow(window, second)),
                         qPrintable(Describe(first) + " over " + Describe(second)));
            }
        }
    }
    const auto* list = window.findChild<ConnectionView*>();
    for (size_t column = 0; column < 10; ++column) {
        QCOMPARE(list->ColumnWidths()[column], static_cast<int>(storedWidths[column] & 0xFFFF));
    }
    // "Set filters" beside its check box on a wide screen, under it on a small one.
    const QWidget* box = window.findChild<QCheckBox*>("restrictByFiltering");
    const QWidget* button = window.findChild<QAbstractButton*>("setFilters");
    QCOMPARE(InWindow(window, button).top() > InWindow(window, box).bottom(), window.Narrow());
}

void SmallScreenTest::dialogsFitAndKeepTheirTextsWhole() {
    // The longest texts each dialog can show: HTTPS with its files, a fingerprint, a log path.
    OwnOptions own{.receiveFolder = "/home/user/Received from the phone",
                   .useHttps = true,
                   .certificateFile = "/etc/ssl/certs/laptop.pem",
                   .keyFile = "/etc/ssl/private/laptop.key"};
    const DialogCase dialogs[] = {
        {"preferences",
         [&](SettingsRecord& s) {
             return std::make_unique<PreferencesDialog>(s, sound_, nullptr, &own);
         }},
        {"minimisation",
         [](SettingsRecord& s) { return std::make_unique<MinimisationDialog>(s, nullptr); }},
        {"logging", [](SettingsRecord& s) { return std::make_unique<LoggingDialog>(s, nullptr); }},
        {"share over HTTPS",
         [](SettingsRecord& s) {
             auto share = std::make_unique<ShareWindow>(s.interfaceLanguage, true, nullptr);
             share->SetUrls({"https://192.168.100.200:65535/", "https://127.0.0.1:65535/"});
             QStringList bytes;
             for (int i = 0; i < 32; ++i) {
                 bytes << QStringLiteral("%1").arg(0xF0 + i % 16, 2, 16).toUpper();
             }
             share->SetFingerprint(bytes.join(':').toStdString());
             return share;
         }},
        {"about",
         [](SettingsRecord& s) { return std::make_unique<AboutBox>(s.interfaceLanguage); }},
        {"agreement",
         [](SettingsRecord& s) { return std::make_unique<AgreementDialog>(s.interfaceLanguage); }},
        {"installer",
         [](SettingsRecord& s) {
             return std::make_unique<InstallerDialog>(
                 InstallerParts{s, LF_DESKTOP_PROGRAM, [](auto&, auto&) { return true; }});
         }},
        {"uninstaller",
         [this](SettingsRecord& s) {
             return std::make_unique<UninstallerDialog>(
                 UninstallerParts{s.interfaceLanguage, sandbox_.Path().toStdString(), "/tmp",
                                  ::getpid(), [](auto&, auto&) { return true; }});
         }},
    };
    for (const DialogCase& c : dialogs) {
        for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
            const QString row =
                QStringLiteral("%1, %2: ")
                    .arg(c.name, language == UiLanguage::German ? "German" : "English");
            SettingsRecord settings = test::TestSettings(language);
            settings.automaticLogging = 1;
            settings.logFilePath = "/home/user/Desktop/Lanternfield Web Server Connection Log.txt";
            std::unique_ptr<QWidget> dialog = c.open(settings);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            QCoreApplication::processEvents();

            // Room left for a window manager's frame and a panel.
            QVERIFY2(dialog->width() <= 1024 - 16,
                     qPrintable(row + QString::number(dialog->width())));
            QVERIFY2(dialog->height() <= 768 - 60,
                     qPrintable(row + QString::number(dialog->height())));
            const QList<QWidget*> controls = DialogControls(*dialog);
            QVERIFY2(controls.size() >= 2, qPrintable(row));
            for (QWidget* control : controls) {
                QVERIFY2(TextWhole(control), qPrintable(row + Describe(control)));
                QVERIFY2(QRect(QPoint(0, 0), dialog->size()).contains(InWindow(*dialog, control)),
                         qPrintable(row + Describe(control)));
            }
            for (QWidget* first : controls) {
                for (QWidget* second : controls) {
                    if (first < second && !first->isAncestorOf(second) &&
                        !second->isAncestorOf(first)) {
                        QVERIFY2(!InWindow(*dialog, first).intersects(InWindow(*dialog, second)),
                                 qPrintable(row + Describe(first) + " over " + Describe(second)));
                    }
                }
            }
        }
    }
}

QTEST_MAIN(SmallScreenTest)
#include "small_screen_test.moc"
