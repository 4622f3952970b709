// The main window on a small screen: on a 1,024-pixel screen it takes the narrower arrangement
// and fits in both languages with no text cut off and no control over another; on a wide screen
// it keeps the wide one; either way the list's columns keep the widths of the settings.

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include "ui/main_window/connection_view.h"
#include "ui/session/desktop_session.h"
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

}  // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT
private slots:
    void fitsAndKeepsItsTextsWhole_data();
    void fitsAndKeepsItsTextsWhole();

private:
    test::Sandbox sandbox_;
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

QTEST_MAIN(SmallScreenTest)
#include "small_screen_test.moc"
