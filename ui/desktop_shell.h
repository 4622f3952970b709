#pragma once
// The boxes and dialogs start-up and the settings load ask through, for the desktop program.

#include "app/settings_prompts.h"
#include "app/startup.h"

namespace lf::ui {

// The settings load's language dialog and boxes.
class DesktopSettingsPrompts : public SettingsPrompts {
public:
    UiLanguage ChooseLanguage() override;
    void Inform(const std::string& text) override;
    bool AskYesNo(const std::string& text, const std::string& title) override;
};

// Start-up's boxes, in the language start-up has settled on at the moment of asking.
class DesktopStartupShell : public StartupShell {
public:
    explicit DesktopStartupShell(const StartupSettings& settings) : settings_(settings) {}

    void ShowInformation(std::string_view text) override;
    Answer AskYesNoCancel(std::string_view text) override;
    bool ShowAgreement() override;
    void RunInstaller() override;
    void RunUninstaller() override;
    bool LaunchInstalledCopy(const std::string& executablePath) override;

private:
    const StartupSettings& settings_;
};

}  // namespace lf::ui
