// "Set filters" from the main window against the real engine on loopback: the dialog opens one at
// a time beside the serving window, an Apply while filtering is off asks "Enable filtering?",
// the applied rules decide the next connection, and a restart puts the same rules in force.

#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "ui/filter/ip_address_edit.h"
#include "ui/main_window/connection_view.h"
#include "ui/session/desktop_session.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

namespace {

struct CurlResult {
    int exitCode = -1;
    QByteArray body;
};

CurlResult Curl(uint16_t port) {
    QProcess curl;
    curl.start("curl", {"-s", "--max-time", "10", QString("http://127.0.0.1:%1/").arg(port)});
    if (!curl.waitForFinished(15000)) {
        return {};
    }
    return {curl.exitCode(), curl.readAllStandardOutput()};
}

template <typename T>
T* Find(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

void Click(QWidget* parent, const char* button) {
    QTest::mouseClick(Find<QPushButton>(parent, button), Qt::LeftButton);
}

// After a refused client's curl has ended: the server closed it only after anything it did for
// it, so a row for it is in the engine's list and a message for it is queued by now.
void CatchUpWithRefusedClient(DesktopSession& session) {
    session.Window().List()->Model().Drain();
    QCoreApplication::processEvents();
}

}  // namespace

class FilterSetupEngineTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void closingAfterApplyAsksToEnableFiltering_data();
    void closingAfterApplyAsksToEnableFiltering();
    void oneDialogAtATime();
    void appliedRulesDecideTheNextConnectionAndSurviveARestart();

private:
    std::unique_ptr<DesktopSession> OpenSession();
    FilterSetupDialog* OpenDialog(DesktopSession& session);
    void AddLoopbackToMustNot(FilterSetupDialog* dialog);

    test::Sandbox sandbox_;
    SettingsRecord settings_;
    QString currentProfile_;
};

void FilterSetupEngineTest::init() {
    settings_ = test::TestSettings();
    settings_.servedFolder = sandbox_.Path().toStdString();
    currentProfile_ = sandbox_.Path() + "/CurrentFilterProfile.LFFP";
    QFile::remove(currentProfile_);
}

std::unique_ptr<DesktopSession> FilterSetupEngineTest::OpenSession() {
    SessionOptions options;
    options.seams.requestTimeout = std::chrono::milliseconds(5000);
    options.currentFilterProfile = currentProfile_.toStdString();
    return test::OpenSession(settings_, std::move(options));
}

FilterSetupDialog* FilterSetupEngineTest::OpenDialog(DesktopSession& session) {
    Click(&session.Window(), "setFilters");
    FilterSetupDialog* dialog = session.FilterSetup().Dialog();
    if (dialog != nullptr && !dialog->isVisible()) {
        return nullptr;
    }
    return dialog;
}

void FilterSetupEngineTest::AddLoopbackToMustNot(FilterSetupDialog* dialog) {
    QTest::mouseClick(Find<QRadioButton>(dialog, "category2"), Qt::LeftButton);
    Find<IpAddressEdit>(dialog, "rangeFrom")->setText("127.0.0.1");
    Find<IpAddressEdit>(dialog, "rangeTo")->setText("127.0.0.1");
    Click(dialog, "addRange");
}

void FilterSetupEngineTest::closingAfterApplyAsksToEnableFiltering_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("filteringOn");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");  // the title asked, or empty
    QTest::addColumn<bool>("filteringAfter");
    QTest::newRow("Yes ticks the box")
        << 0 << false << true << int(QMessageBox::Yes) << "Enable filtering?" << true;
    QTest::newRow("No leaves it") << 0 << false << true << int(QMessageBox::No)
                                  << "Enable filtering?" << false;
    QTest::newRow("German") << 1 << false << true << int(QMessageBox::Yes)
                            << "Ermöglichen Sie der Entstörung?" << true;
    QTest::newRow("no Apply, no question")
        << 0 << false << false << int(QMessageBox::Yes) << "" << false;
    QTest::newRow("filtering already on")
        << 0 << true << true << int(QMessageBox::No) << "" << true;
}

void FilterSetupEngineTest::closingAfterApplyAsksToEnableFiltering() {
    QFETCH(int, language);
    QFETCH(bool, filteringOn);
    QFETCH(bool, apply);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, filteringAfter);
    settings_.interfaceLanguage = static_cast<UiLanguage>(language);
    settings_.restrictByFiltering = filteringOn ? 1 : 0;
    test::BoxRecorder boxes(static_cast<QMessageBox::StandardButton>(answer));
    auto session = OpenSession();
    FilterSetupDialog* dialog = OpenDialog(*session);
    QVERIFY(dialog);
    QSignalSpy closed(&session->FilterSetup(), &FilterSetupLauncher::closed);
    if (apply) {
        Click(dialog, "apply");
    }
    dialog->close();  // the close box: like Cancel, after any Apply
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(session->FilterSetup().Dialog() == nullptr);

    if (question.isEmpty()) {
        QVERIFY(boxes.Boxes().empty());
    } else {
        QCOMPARE(boxes.Boxes().size(), size_t{1});
        const BoxRequest& box = boxes.Boxes()[0];
        QCOMPARE(box.title, question);
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(box.text.contains(language == 0 ? "Filtering is not currently enabled"
                                                : "Entstörung werden nicht z.Z."));
    }
    QCOMPARE(Find<QCheckBox>(&session->Window(), "restrictByFiltering")->isChecked(),
             filteringAfter);
    QCOMPARE(session->Controls().Current()->restrictByFiltering, filteringAfter);
}

void FilterSetupEngineTest::oneDialogAtATime() {
    test::BoxRecorder boxes;
    auto session = OpenSession();
    FilterSetupDialog* first = OpenDialog(*session);
    QVERIFY(first);
    QCOMPARE(OpenDialog(*session), first);
    QCOMPARE(session->Window().findChildren<FilterSetupDialog*>().size(), 1);
    // The main window stays usable beside it.
    QVERIFY(!first->isModal());
    QVERIFY(session->Window().isEnabled());
    Click(first, "cancel");
    QTRY_VERIFY(session->FilterSetup().Dialog() == nullptr);
    FilterSetupDialog* second = OpenDialog(*session);
    QVERIFY(second && second != first);
}

void FilterSetupEngineTest::appliedRulesDecideTheNextConnectionAndSurviveARestart() {
    if (QStandardPaths::findExecutable("curl").isEmpty()) {
        QSKIP("curl is not installed");
    }
    QFile page(sandbox_.Path() + "/index.html");
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("served\n");
    page.close();
    test::BoxRecorder boxes(QMessageBox::Yes);
    auto session = OpenSession();
    session->Window().PressStart();
    uint16_t port = session->Engine().WaitUntilListening(std::chrono::seconds(5)).value_or(0);
    QVERIFY(port != 0);
    const ConnectionModel& model = session->Window().List()->Model();
    QCOMPARE(Curl(port).body, QByteArray("served\n"));
    QTRY_COMPARE(model.rowCount(), 1);
    const uint32_t firstNumber = model.RowAt(0).Number();

    // Refuse 127.0.0.1, Apply, and let OK's question switch filtering on.
    FilterSetupDialog* dialog = OpenDialog(*session);
    QVERIFY(dialog);
    AddLoopbackToMustNot(dialog);
    Click(dialog, "apply");
    Click(dialog, "ok");
    QTRY_VERIFY(boxes.Saw("Enable filtering?"));
    QVERIFY(session->Controls().Current()->restrictByFiltering);
    CurlResult refused = Curl(port);
    QVERIFY2(refused.exitCode != 0 && refused.body.isEmpty(), refused.body.constData());
    CatchUpWithRefusedClient(*session);
    QCOMPARE(model.rowCount(), 1);  // no row for a refused client

    // Remove it and Apply: the next request is served while the dialog is still open, and the
    // refused client used up no connection number.
    dialog = OpenDialog(*session);
    QVERIFY(dialog);
    QVERIFY(Find<QRadioButton>(dialog, "category2")->isChecked());
    auto* list = Find<QTreeWidget>(dialog, "list2");
    QCOMPARE(list->topLevelItemCount(), 1);
    list->setCurrentItem(list->topLevelItem(0));
    Click(dialog, "removeSelected");
    Click(dialog, "apply");
    QCOMPARE(Curl(port).body, QByteArray("served\n"));
    QTRY_COMPARE(model.rowCount(), 2);
    QCOMPARE(model.RowAt(1).Number(), firstNumber + 1);
    Click(dialog, "ok");
    QTRY_VERIFY(session->FilterSetup().Dialog() == nullptr);

    // Refuse it again and restart: the rules in force are the ones applied last.
    dialog = OpenDialog(*session);
    QVERIFY(dialog);
    AddLoopbackToMustNot(dialog);
    Click(dialog, "ok");
    QTRY_VERIFY(session->FilterSetup().Dialog() == nullptr);
    QVERIFY(Curl(port).exitCode != 0);
    session->Window().Exit();  // keeps the ticked box in the settings
    session.reset();

    session = OpenSession();
    QVERIFY(!session->Filter().IsClientAllowed(0x7F000001));
    session->Window().PressStart();
    port = session->Engine().WaitUntilListening(std::chrono::seconds(5)).value_or(0);
    QVERIFY(port != 0);
    QVERIFY(Curl(port).exitCode != 0);
    CatchUpWithRefusedClient(*session);
    QCOMPARE(session->Window().List()->Model().rowCount(), 0);
    QCOMPARE(boxes.Boxes().size(), size_t{1});  // the one question, nothing else
}

QTEST_MAIN(FilterSetupEngineTest)
#include "filter_setup_engine_test.moc"
