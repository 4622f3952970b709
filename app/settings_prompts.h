#pragma once
// What loading the settings needs to ask or tell the user.

#include <functional>
#include <string>
#include <utility>

#include "platform/ui_language.h"

namespace lf {

// Called only by LoadSettings, on the thread that runs start-up (before any main window
// exists); every call waits for the user's answer.
class SettingsPrompts {
public:
    virtual ~SettingsPrompts() = default;
    // The language dialog: one of the two buttons must be pressed.
    virtual UiLanguage ChooseLanguage() = 0;
    // A message box with the information icon and no title.
    virtual void Inform(const std::string& text) = 0;
    // A Yes/No question box; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
};

// Answers without asking anybody, for a program with no windows: a fixed language, a fixed
// answer to every question, and messages handed to `report` (which may be empty).
class FixedSettingsPrompts : public SettingsPrompts {
public:
    FixedSettingsPrompts(UiLanguage language, bool answerYes,
                         std::function<void(const std::string&)> report = {})
        : language_(language), answerYes_(answerYes), report_(std::move(report)) {}

    UiLanguage ChooseLanguage() override { return language_; }
    void Inform(const std::string& text) override {
        if (report_) {
            report_(text);
        }
    }
    bool AskYesNo(const std::string& text, const std::string& /*title*/) override {
        Inform(text);
        return answerYes_;
    }

private:
    UiLanguage language_;
    bool answerYes_;
    std::function<void(const std::string&)> report_;
};

}  // namespace lf
