#pragma once
// Set password and Set name: the main window's commands that change the Digest realm and the
// password digest derived from it.

#include <QString>
#include <functional>
#include <string>

#include "ui/main_window/value_prompt.h"

class QWidget;

namespace lf::ui {

// Asks for a value as PromptForValue does; tests put in their own answers.
using ValuePrompter =
    std::function<bool(const PromptRequest& request, QString& value, std::string* secret)>;
ValuePrompter DialogPrompter(QWidget* owner);

struct AccessFields {
    QString serverName;      // the realm
    QString passwordDigest;  // empty: no password
};

// Asks for the password; OK sets the digest for the current server name (an empty password
// removes it). The typed password is wiped after use. True when OK was pressed.
bool SetPassword(QWidget* owner, const ValuePrompter& prompter, UiLanguage language,
                 bool darkFields, AccessFields& fields);

// Asks for the server name; while a password is set, warns first and afterwards asks for the
// password until a prompt is confirmed, since the digest depends on the name.
bool SetServerName(QWidget* owner, const ValuePrompter& prompter, UiLanguage language,
                   bool darkFields, AccessFields& fields);

}  // namespace lf::ui
