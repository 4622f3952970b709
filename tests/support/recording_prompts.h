#pragma once
// SettingsPrompts that answer from a script and remember what was asked, in order.

#include <string>
#include <vector>

#include "app/settings_prompts.h"

namespace lf::test {

class RecordingPrompts : public SettingsPrompts {
public:
    // The language dialog answers `languages` in turn, repeating the last one.
    explicit RecordingPrompts(std::vector<UiLanguage> languages = {UiLanguage::English},
                              bool answerYes = true)
        : languages_(std::move(languages)), answerYes_(answerYes) {}

    UiLanguage ChooseLanguage() override {
        events.push_back("language");
        size_t turn = languageDialogs++;
        return languages_[turn < languages_.size() ? turn : languages_.size() - 1];
    }
    void Inform(const std::string& text) override { events.push_back("inform: " + text); }
    bool AskYesNo(const std::string& text, const std::string& title) override {
        events.push_back("ask [" + title + "]: " + text);
        return answerYes_;
    }

    int languageDialogs = 0;
    std::vector<std::string> events;

private:
    std::vector<UiLanguage> languages_;
    bool answerYes_;
};

}  // namespace lf::test
