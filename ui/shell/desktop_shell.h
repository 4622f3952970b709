#pragma once
// The boxes and dialogs start-up and the settings load ask through, for the desktop program.

#include "app/settings_prompts.h"
#include "app/settings_record.h"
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
    // `record` is what the installer saves beside the installed copy.
    DesktopStartupShell(const StartupSettings& settings, const SettingsRecord& record)
        : settings_(settings), record_(record) {}

    void ShowInformation(std::string_view text) override;
    Answer AskYesNoCancel(std::string_view text) override;
    bool ShowAgreement() override;
    void RunInstaller() override;
    void RunUninstaller() override;
    bool LaunchInstalledCopy(const std::string& executablePath) override;

private:
    const StartupSettings& settings_;
    const SettingsRecord& record_;
};

}  // namespace lf::ui
