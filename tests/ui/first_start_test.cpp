// What an ordinary user meets on the first start: one port rule in both programs, the question
// before the whole machine is served, and the real reason under a failed Start's text.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/headless_options.h"
#include "platform/socket.h"
#include "ui/main_window/main_window.h"
#include "ui_test_support.h"

using namespace lf;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// Looks up a main-window child by its object name; returns null when no child has that name.
template <typename T>
T* Find(ui::DesktopSession& session, const char* name) {
    return session.Window().findChild<T*>(QString::fromLatin1(name));
}

std::unique_ptr<ui::DesktopSession> Open(SettingsRecord& settings) {
    // Every session in this file is opened with a tray check that always answers no.
    ui::SessionOptions options;
    options.trayAvailable = [] { return false; };
    return test::OpenSession(settings, std::move(options));
}

}  // namespace

class FirstStartTest : public QObject {
    Q_OBJECT
private slots:
    void bothProgramsFollowOnePortRule_data();
    void bothProgramsFollowOnePortRule();
    void startAsksBeforeServingTheWholeMachine_data();
    void startAsksBeforeServingTheWholeMachine();
    void aFailedStartNamesItsRealCause_data();
    void aFailedStartNamesItsRealCause();
    void anAutomaticStartServesTheWholeMachineOnlyWhereOnceAllowed();

private:
    test::Sandbox sandbox_;
};

// Accepted rows are plain decimal digits worth 1 to 65535, a leading zero included. Zero, anything
// above 65535, an empty string, a sign, a blank and letters are refused.
void FirstStartTest::bothProgramsFollowOnePortRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the lowest port") << "1" << true;
    QTest::newRow("the classic port") << "80" << true;
    QTest::newRow("the first start's other port") << "8080" << true;
    QTest::newRow("a leading zero") << "08080" << true;
    QTest::newRow("the highest port") << "65535" << true;
    QTest::newRow("zero, any free port") << "0" << false;
    QTest::newRow("one above the highest") << "65536" << false;
    QTest::newRow("five nines") << "99999" << false;
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("a sign") << "+80" << false;
    QTest::newRow("a blank") << " 80" << false;
    QTest::newRow("a word") << "http" << false;
}

// The headless program's --port and the window's field at Start, row by row.
void FirstStartTest::bothProgramsFollowOnePortRule() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    // The same text goes first to the headless parser and then into the window's port field, so
    // both programs are held to one table.
    const HeadlessParse parse = ParseHeadlessArguments({"--port", typed.toStdString()});
    QCOMPARE(parse.error.empty(), accepted);
    if (accepted) {
        // toUInt reads "08080" as 8080, so a leading zero yields the plain port number.
        QCOMPARE(parse.options.port, std::optional<uint16_t>(typed.toUInt()));
    } else {
        // The typed text is quoted verbatim, so an empty entry yields `not ""`.
        QCOMPARE(QString::fromStdString(parse.error),
                 "--port takes a number from 1 to 65535, not \"" + typed + "\"");
    }

    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    auto session = Open(settings);
    Find<QLineEdit>(*session, "port")->setText(typed);
    session->Window().PressStart();
    // A refused port starts no listener and shows the "Invalid port" box instead.
    QCOMPARE(session->Engine().ListenersStarted(), accepted ? 1u : 0u);
    QCOMPARE(boxes.Saw("Invalid port"), !accepted);
    if (!accepted) {
        QVERIFY(boxes.Boxes()[0].text.startsWith("The port must be a number from 1 to 65535."));
    }
    // Stop is pressed even when nothing started. The wait ensures the engine has fully stopped
    // before the row ends.
    session->Window().PressStop();
    QTRY_VERIFY(!session->Engine().Running());
}

void FirstStartTest::startAsksBeforeServingTheWholeMachine_data() {
    QTest::addColumn<bool>("german");
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("yes");
    QTest::newRow("English, no password, No") << false << false << false;
    QTest::newRow("English, no password, Yes") << false << false << true;
    QTest::newRow("German, a password, No") << true << true << false;
    QTest::newRow("German, no password, Yes") << true << false << true;
}

void FirstStartTest::startAsksBeforeServingTheWholeMachine() {
    QFETCH(bool, german);
    QFETCH(bool, password);
    QFETCH(bool, yes);
    test::BoxRecorder boxes(yes ? QMessageBox::Yes : QMessageBox::No);
    SettingsRecord settings = test::TestSettings(german ? UiLanguage::German : UiLanguage::English);
    // An empty served folder is the case in which Start asks before serving the whole machine.
    settings.servedFolder.clear();
    // Either a non-empty stored password or none. The warning about a missing password must appear
    // only in the second case.
    settings.accessPasswordBox = password ? "0123456789abcdef0123456789abcdef" : "";
    auto session = Open(settings);

    session->Window().PressStart();
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    const ui::BoxRequest& question = boxes.Boxes()[0];
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default button, so simply confirming the box serves nothing.
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QCOMPARE(question.language, german ? UiLanguage::German : UiLanguage::English);
    QCOMPARE(question.title, german ? "Den ganzen Rechner freigeben?" : "Serve the whole machine?");
    QVERIFY(question.text.contains(
        german ? "jede Datei, die dieser Benutzer lesen kann, für jeden im Netzwerk."
               : "every file this user can read, to everyone on the network."));
    QCOMPARE(question.text.contains(german ? "Es ist kein Zugangskennwort gesetzt."
                                           : "No access password is set."),
             !password);
    // Yes starts exactly one listener. No starts none and leaves Start enabled for another try.
    QCOMPARE(session->Engine().ListenersStarted(), yes ? 1u : 0u);
    if (!yes) {
        QVERIFY(Find<QPushButton>(*session, "start")->isEnabled());
        return;
    }
    QVERIFY(session->Engine().WaitUntilListening(std::chrono::seconds(5)).has_value());
    session->Window().PressStop();
    QTRY_VERIFY(Find<QPushButton>(*session, "start")->isEnabled());
    // Asked once: the answer holds for this run.
    session->Window().PressStart();
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QCOMPARE(session->Engine().ListenersStarted(), 2u);
    session->Window().PressStop();
    QTRY_VERIFY(!session->Engine().Running());
}

// Each round is a new run of the program with an empty folder and automatic start; the question's
// check box is the only way to let a later automatic start serve without asking.
void FirstStartTest::anAutomaticStartServesTheWholeMachineOnlyWhereOnceAllowed() {
    // All rounds share one own-options file, so each round reads the allowance the round before it
    // left behind.
    const std::string optionsPath = sandbox_.Path().toStdString() + "/own-options";
    struct Round {
        const char* what;
        bool pressedByPerson;
        bool tick;
        QMessageBox::StandardButton answer;
        bool asked;
        bool serves;
        bool allowedAfter;
    };
    // Example: in round one, Yes without the tick serves but leaves the allowance off. Round
    // three's ticked Yes turns it on, so round four serves without asking even though its answer
    // would be No.
    const Round rounds[] = {
        {"asked; Yes without the tick serves this run only", false, false, QMessageBox::Yes, true,
         true, false},
        {"asked again; No serves nothing", false, true, QMessageBox::No, true, false, false},
        {"asked again; Yes with the tick", false, true, QMessageBox::Yes, true, true, true},
        {"served unasked", false, false, QMessageBox::No, false, true, true},
        {"a person's Start still asks; No takes the allowance back", true, true, QMessageBox::No,
         true, false, false},
        {"asked once more", false, false, QMessageBox::No, true, false, false},
    };
    for (const Round& round : rounds) {
        std::vector<ui::BoxRequest> boxes;
        // Records each box and, when the box offers a check box, sets it to the round's tick
        // before answering.
        ui::SetBoxAnswerer([&](const ui::BoxRequest& request) {
            boxes.push_back(request);
            if (request.ticked != nullptr) {
                *request.ticked = round.tick;
            }
            return round.answer;
        });
        SettingsRecord settings = test::TestSettings(UiLanguage::German);
        settings.servedFolder.clear();
        // Automatic rounds use autoStart 1. The person's round turns it off and presses Start
        // itself.
        settings.autoStart = round.pressedByPerson ? 0 : 1;
        ui::SessionOptions options;
        options.trayAvailable = [] { return false; };
        options.ownOptionsPath = optionsPath;
        auto session = test::OpenSession(settings, std::move(options));
        if (round.pressedByPerson) {
            session->Window().PressStart();
        } else {
            session->Window().hide();  // as a start into the tray leaves it
        }
        // Waits until either a question appears or a listener starts. The short pause after it
        // lets any late second box arrive before counting.
        QTRY_VERIFY2(!boxes.empty() || session->Engine().ListenersStarted() > 0, round.what);
        QTest::qWait(200);
        QVERIFY2(boxes.size() == (round.asked ? 1u : 0u), round.what);
        if (round.asked) {
            QCOMPARE(boxes[0].checkBoxText, QStringLiteral("Auch beim automatischen Start"));
            // A question shown during an automatic start brings the hidden window back into view.
            QVERIFY2(session->Window().isVisible(), round.what);
        }
        QVERIFY2(session->Engine().ListenersStarted() == (round.serves ? 1u : 0u), round.what);
        // Read back from disk, so this checks what a later run will find.
        QVERIFY2(LoadOwnOptions(optionsPath).wholeMachineOnAutoStart == round.allowedAfter,
                 round.what);
        session->Window().PressStop();
        QTRY_VERIFY(!session->Engine().Running());
        // Clears the answerer so the next round's lambda does not capture this round's locals.
        ui::SetBoxAnswerer({});
    }
}

void FirstStartTest::aFailedStartNamesItsRealCause_data() {
    QTest::addColumn<bool>("german");
    QTest::addColumn<bool>("foreignAddress");
    QTest::newRow("English, a port in use") << false << false;
    QTest::newRow("German, a port in use") << true << false;
    QTest::newRow("English, an address of another machine") << false << true;
    QTest::newRow("German, an address of another machine") << true << true;
}

void FirstStartTest::aFailedStartNamesItsRealCause() {
    QFETCH(bool, german);
    QFETCH(bool, foreignAddress);
    // Port 0 makes the system choose a free loopback port. The session is then set to that same,
    // now occupied, port.
    platform::ListeningSocket busy = platform::OpenListeningSocket(kLoopback, 0, 4);
    QVERIFY(busy.failure == platform::ListenFailure::None);
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings(german ? UiLanguage::German : UiLanguage::English);
    settings.port = busy.port;
    auto session = Open(settings);
    auto* interface = Find<QComboBox>(*session, "interface");
    // Waits for the interface look-up to finish before the combo box is changed.
    QTRY_VERIFY(!session->Window().InterfaceLookUpRunning());
    if (foreignAddress) {
        interface->addItem("198.51.100.7");  // documentation addresses are nobody's
        interface->setCurrentIndex(interface->count() - 1);
    }

    session->Window().PressStart();
    QTRY_COMPARE(boxes.Boxes().size(), size_t{1});
    const QString port = QString::number(busy.port);
    const QString reason = foreignAddress
                               ? (german ? "198.51.100.7 ist keine Adresse dieses Rechners."
                                         : "198.51.100.7 is not an address of this machine.")
                               : (german ? "Port " + port + " wird auf 127.0.0.1 bereits benutzt"
                                         : "Port " + port + " is already in use on 127.0.0.1");
    const QString& text = boxes.Boxes()[0].text;
    // The box's own text first, then the reason under it.
    QVERIFY2(text.startsWith(german ? "Störung, nicht imstande, socket zu binden."
                                    : "Error, unable to bind socket."),
             qPrintable(text));
    // The reason sits below the box's own text, separated by one blank line.
    QVERIFY2(text.contains("\n\n" + reason), qPrintable(text));
    QTRY_VERIFY(Find<QPushButton>(*session, "start")->isEnabled());
    // Frees the occupied port once the box has been checked.
    busy.socket.Close();
}

QTEST_MAIN(FirstStartTest)
#include "first_start_test.moc"
