// Set password, Set name and the value prompt they use.

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <deque>

#include "server/auth/digest_auth.h"
#include "ui/main_window/access_commands.h"
#include "ui/main_window/value_prompt.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

namespace {

// Answers prompts from a script: OK with a value, or Cancel.
struct ScriptedPrompts {
    // One scripted reply: whether the prompt is confirmed, and the text it returns.
    struct Answer {
        bool ok;
        std::string value;
    };
    // Consumed front first, one per prompt, so a script must hold an answer for every prompt the
    // command shows.
    std::deque<Answer> answers;
    // Every request in the order it was made, for checking prompt text and password mode.
    std::vector<PromptRequest> asked;

    ValuePrompter Prompter() {
        // The prompter records the request, takes the next scripted answer, and on OK writes it to
        // the secret string when one is given, otherwise to the QString value.
        return [this](const PromptRequest& request, QString& value, std::string* secret) {
            asked.push_back(request);
            Answer answer = answers.front();
            answers.pop_front();
            if (answer.ok) {
                if (secret != nullptr) {
                    *secret = answer.value;
                } else {
                    value = QString::fromStdString(answer.value);
                }
            }
            // On Cancel neither output is touched, and false is returned as the real prompt does.
            return answer.ok;
        };
    }
};

}  // namespace

class AccessCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void passwordBecomesTheDigestForTheServerName();
    void renamingWithAPasswordAsksForItUntilConfirmed();
    void renamingCanBeCancelledAtTheWarning();
    void promptTakesTheSecretAndBlanksTheField();
    void plainPromptReturnsTheEditedValue();
};

// Setting a password stores the digest of the server name and password, never the password itself.
void AccessCommandsTest::passwordBecomesTheDigestForTheServerName() {
    ScriptedPrompts prompts;
    AccessFields fields{"Realm Name", ""};
    prompts.answers = {{true, "secret"}};
    QVERIFY(SetPassword(nullptr, prompts.Prompter(), UiLanguage::English, true, fields));
    QCOMPARE(fields.passwordDigest,
             QString::fromStdString(MakePasswordDigest("Realm Name", "secret")));
    // The stored digest is in upper case.
    QCOMPARE(fields.passwordDigest, fields.passwordDigest.toUpper());
    QCOMPARE(prompts.asked.front().prompt, QString("Enter the access password:"));
    QVERIFY(prompts.asked.front().passwordMode);

    prompts.answers = {{false, "ignored"}};
    const QString before = fields.passwordDigest;
    // A cancelled prompt returns false and leaves the digest unchanged; the prompt text follows
    // the chosen language.
    QVERIFY(!SetPassword(nullptr, prompts.Prompter(), UiLanguage::German, true, fields));
    QCOMPARE(fields.passwordDigest, before);
    QCOMPARE(prompts.asked.back().prompt, QString("Schreiben Sie das Zugang Kennwort:"));

    prompts.answers = {{true, ""}};  // an empty password removes the password
    QVERIFY(SetPassword(nullptr, prompts.Prompter(), UiLanguage::English, true, fields));
    QVERIFY(fields.passwordDigest.isEmpty());
}

void AccessCommandsTest::renamingWithAPasswordAsksForItUntilConfirmed() {
    // Every message box shown is recorded and answered with OK.
    test::BoxRecorder boxes(QMessageBox::Ok);
    ScriptedPrompts prompts;
    AccessFields fields{"Old Name", QString::fromStdString(MakePasswordDigest("Old Name", "pw"))};
    // The script gives the new name, cancels the password prompt twice, then gives "pw2": the
    // command keeps asking until a password is confirmed.
    prompts.answers = {{true, "New Name"}, {false, ""}, {false, ""}, {true, "pw2"}};
    QVERIFY(SetServerName(nullptr, prompts.Prompter(), UiLanguage::English, true, fields));
    QCOMPARE(fields.serverName, QString("New Name"));
    // The digest is rebuilt from the new name, since it depends on the name as well as the
    // password.
    QCOMPARE(fields.passwordDigest, QString::fromStdString(MakePasswordDigest("New Name", "pw2")));
    QCOMPARE(prompts.asked.size(), 4u);
    QVERIFY(!prompts.asked[0].passwordMode);
    QCOMPARE(prompts.asked[0].prompt, QString("Enter the server name:"));
    QVERIFY(boxes.Saw("Important notice"));
    // A warning titled "Important notice" comes before the renaming goes ahead.
    QCOMPARE(boxes.Boxes().front().icon, QMessageBox::Warning);

    // Without a password there is neither the warning nor a password prompt.
    test::BoxRecorder quiet;
    AccessFields open{"Name", ""};
    prompts.answers = {{true, "Other"}};
    prompts.asked.clear();
    QVERIFY(SetServerName(nullptr, prompts.Prompter(), UiLanguage::English, true, open));
    QCOMPARE(open.serverName, QString("Other"));
    QCOMPARE(prompts.asked.size(), 1u);
    QVERIFY(quiet.Boxes().empty());
}

// Cancelling the warning ends the command before any prompt, leaving the name as it was.
void AccessCommandsTest::renamingCanBeCancelledAtTheWarning() {
    test::BoxRecorder boxes(QMessageBox::Cancel);
    ScriptedPrompts prompts;
    // Any non-empty digest counts as a password being set, which brings up the warning.
    AccessFields fields{"Name", "0123456789ABCDEF0123456789ABCDEF"};
    QVERIFY(!SetServerName(nullptr, prompts.Prompter(), UiLanguage::English, true, fields));
    QCOMPARE(fields.serverName, QString("Name"));
    QVERIFY(prompts.asked.empty());
}

// PromptForValue runs a modal dialog; the zero-delay timer fires once its event loop runs, so the
// lambda finds the dialog as the active modal widget and drives it.
void AccessCommandsTest::promptTakesTheSecretAndBlanksTheField() {
    PromptRequest request{"Enter the access password:", UiLanguage::English, true, true};
    QString shown = "0123456789ABCDEF0123456789ABCDEF";
    std::string secret;
    QTimer::singleShot(0, [&] {
        auto* prompt = qobject_cast<ValuePrompt*>(QApplication::activeModalWidget());
        QVERIFY(prompt);
        QCOMPARE(prompt->windowTitle(), request.prompt);
        // The current value is shown in the old-value field, masked by password echo.
        QCOMPARE(prompt->OldValueField()->text(), shown);
        QCOMPARE(prompt->OldValueField()->echoMode(), QLineEdit::Password);
        QVERIFY(prompt->NewValueField()->text().isEmpty());
        QTest::keyClicks(prompt->NewValueField(), "hunter2");
        prompt->accept();
    });
    QVERIFY(PromptForValue(nullptr, request, shown, &secret));
    QCOMPARE(secret, std::string("hunter2"));
    // In secret mode the typed text goes to the std::string, and the shown value is left as it
    // was.
    QCOMPARE(shown, QString("0123456789ABCDEF0123456789ABCDEF"));
    WipeString(secret);
    QVERIFY(secret.empty());

    // The field holds blanks, not the password, once it has been taken.
    ValuePrompt prompt(request, shown, true);
    prompt.NewValueField()->setText("topsecret");
    QCOMPARE(prompt.TakeSecret(), std::string("topsecret"));
    // TakeSecret overwrites the field with as many spaces as it held: "topsecret" has 9
    // characters.
    QCOMPARE(prompt.NewValueField()->text(), QString(9, ' '));
    // With the undo history cleared, the password cannot be brought back into the field.
    QVERIFY(!prompt.NewValueField()->isUndoAvailable());
}

// Without secret mode the new-value field starts with the current value and the edited text is
// returned through value.
void AccessCommandsTest::plainPromptReturnsTheEditedValue() {
    PromptRequest request{"Enter the server name:", UiLanguage::German, false, false};
    QString value = "Old";
    QTimer::singleShot(0, [&] {
        auto* prompt = qobject_cast<ValuePrompt*>(QApplication::activeModalWidget());
        QVERIFY(prompt);
        QCOMPARE(prompt->NewValueField()->text(), QString("Old"));
        QCOMPARE(prompt->NewValueField()->echoMode(), QLineEdit::Normal);
        prompt->NewValueField()->setText("New");
        prompt->accept();
    });
    QVERIFY(PromptForValue(nullptr, request, value));
    QCOMPARE(value, QString("New"));

    // Closing the dialog counts as Cancel: false is returned and value keeps "New".
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QVERIFY(!PromptForValue(nullptr, request, value));
    QCOMPARE(value, QString("New"));
}

QTEST_MAIN(AccessCommandsTest)
#include "access_commands_test.moc"
