/*
 * Implements the two access commands over a plain pair of fields. The password command turns a
 * typed secret into a digest bound to the current server name. The name command re-derives that
 * digest after a rename by asking for the password again.
 */
#include "ui/main_window/access_commands.h"

#include "server/auth/digest_auth.h"
#include "ui/common/message_box.h"
#include "ui/common/texts.h"

namespace lf::ui {

ValuePrompter DialogPrompter(QWidget* owner) {
    // Captures the raw owner pointer, so the widget must still exist whenever the returned
    // prompter is called.
    return [owner](const PromptRequest& request, QString& value, std::string* secret) {
        return PromptForValue(owner, request, value, secret);
    };
}

bool SetPassword(QWidget*, const ValuePrompter& prompter, UiLanguage language, bool darkFields,
                 AccessFields& fields) {
    PromptRequest request{Text(texts::kEnterPassword, language), language, true, darkFields};
    // The prompt starts from the stored digest, but its edited text is never read back; only the
    // typed secret is used.
    QString shown = fields.passwordDigest;
    std::string password;
    if (!prompter(request, shown, &password)) {
        // The secret is wiped on cancel as well as on success.
        WipeString(password);
        return false;
    }
    fields.passwordDigest =
        QString::fromStdString(MakePasswordDigest(fields.serverName.toStdString(), password));
    WipeString(password);
    return true;
}

bool SetServerName(QWidget* owner, const ValuePrompter& prompter, UiLanguage language,
                   bool darkFields, AccessFields& fields) {
    const bool hadPassword = !fields.passwordDigest.isEmpty();
    if (hadPassword) {
        BoxRequest warning{QMessageBox::Warning, Text(texts::kImportantNoticeTitle, language),
                           Text(texts::kPasswordWillBeAsked, language),
                           QMessageBox::Ok | QMessageBox::Cancel};
        if (ShowBox(owner, warning) != QMessageBox::Ok) {
            return false;
        }
    }
    PromptRequest request{Text(texts::kEnterServerName, language), language, false, darkFields};
    QString name = fields.serverName;
    if (!prompter(request, name, nullptr)) {
        return false;
    }
    // Stored before the password is asked for, because SetPassword computes the digest from
    // fields.serverName.
    fields.serverName = name;
    if (hadPassword) {
        while (!SetPassword(owner, prompter, language, darkFields, fields)) {
        }
    }
    return true;
}

}  // namespace lf::ui
