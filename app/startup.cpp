/*
 * Decides, after the settings are loaded, whether the desktop program opens its main window or
 * ends, and with which exit code. ParseCommandLine turns the joined arguments into flags.
 * DecideStartup then checks help, unrecognised input, uninstall, NoInstall and package
 * installation in that order. Only after that does it compare the installed path recorded in the
 * registry with the running executable. The helpers ask the install questions through StartupShell
 * and may change the language and agreement flag in the caller's StartupSettings.
 */
#include "app/startup.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "app/app_texts.h"
#include "platform/ascii.h"
#include "platform/program_identity.h"
#include "platform/text_template.h"

namespace lf {

namespace {

// Whether two executable paths name the same file. Linux file names are case-sensitive, so the
// paths are compared exactly after resolving links, not in upper case.
bool SameExecutable(std::string_view a, std::string_view b) {
    // weakly_canonical resolves links and "."/".." even when the tail of a path does not exist.
    // The error_code overload reports failures instead of throwing, and on failure the raw strings
    // are compared.
    std::error_code error;
    auto canonicalA = std::filesystem::weakly_canonical(std::filesystem::path(a), error);
    if (error) {
        return a == b;
    }
    auto canonicalB = std::filesystem::weakly_canonical(std::filesystem::path(b), error);
    if (error) {
        return a == b;
    }
    return canonicalA == canonicalB;
}

// Both kinds of decision carry the parsed options, so the caller can still read start-minimised
// and auto-start.
StartupDecision End(int exitCode, const CommandLineOptions& options) {
    return {false, exitCode, options};
}

StartupDecision Run(const CommandLineOptions& options) {
    return {true, 0, options};
}

// The agreement, then the installer; the program ends either way.
StartupDecision Install(const CommandLineOptions& options, StartupShell& shell) {
    // A declined agreement skips the installer, but start-up still ends with exit code 0.
    if (shell.ShowAgreement()) {
        shell.RunInstaller();
    }
    return End(0, options);
}

// Cancel ends the program and Yes installs; No (nothing returned) lets start-up go on.
std::optional<StartupDecision> AnswerInstallQuestion(const std::string& question,
                                                     const CommandLineOptions& options,
                                                     StartupShell& shell) {
    // Only No falls through to nullopt, which the callers read as "carry on with start-up".
    switch (shell.AskYesNoCancel(question)) {
        case StartupShell::Answer::Cancel:
            return End(0, options);
        case StartupShell::Answer::Yes:
            return Install(options, shell);
        case StartupShell::Answer::No:
            break;
    }
    return std::nullopt;
}

// Runs once the agreement has been accepted, now or before; a refusal ends the program.
StartupDecision RunOnceAgreed(const CommandLineOptions& options, StartupSettings& settings,
                              StartupShell& shell) {
    // The agreement is shown only if it was not accepted before; accepting sets the flag in the
    // caller's settings.
    if (!settings.agreementAccepted) {
        if (!shell.ShowAgreement()) {
            return End(0, options);
        }
        settings.agreementAccepted = true;
    }
    return Run(options);
}

StartupDecision AskToInstall(const CommandLineOptions& options, StartupSettings& settings,
                             StartupShell& shell) {
    // The question is filled with the program name and version in the current language, which the
    // command line may have set.
    std::string question =
        FillTemplate(app_texts::kAskToInstall.In(settings.language), {kProgramName, kVersionText});
    if (std::optional<StartupDecision> decided = AnswerInstallQuestion(question, options, shell)) {
        return *decided;
    }
    return RunOnceAgreed(options, settings, shell);
}

StartupDecision AskAboutOtherCopy(const CommandLineOptions& options, StartupSettings& settings,
                                  const std::string& installedPath,
                                  const std::optional<std::string>& version, StartupShell& shell) {
    // A stored version value selects the reinstall question. Without one, the other template is
    // used, and it takes the version before the program name.
    std::string question = version
                               ? FillTemplate(app_texts::kAskToReinstall.In(settings.language),
                                              {kProgramName, kVersionText})
                               : FillTemplate(app_texts::kAskToInstallVersion.In(settings.language),
                                              {kVersionText, kProgramName});
    if (std::optional<StartupDecision> decided = AnswerInstallQuestion(question, options, shell)) {
        return *decided;
    }
    // After No, control is handed to the installed copy and this one ends. If that copy cannot be
    // started, a message is shown and this copy runs instead.
    if (shell.LaunchInstalledCopy(installedPath)) {
        return End(0, options);
    }
    shell.ShowInformation(app_texts::kInstalledCopyFailed.In(settings.language));
    return Run(options);
}

}  // namespace

std::string InstalledPathValueName() {
    // The value name is the version text followed by "EXENameAndPath", so each version reads its
    // own value under the installation key.
    return std::string(kVersionText) + "EXENameAndPath";
}

std::string VersionValueName() {
    return std::string(kVersionText);
}

CommandLineOptions ParseCommandLine(std::string_view commandLine) {
    CommandLineOptions options;
    // All matching runs on the lower-cased whole line, so option words are case-insensitive and
    // are found anywhere, even inside a path.
    const std::string lower = LowerCase(commandLine);
    auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
    // Each word found sets its own flag and also anyOptionGiven, which decides below whether the
    // line counts as unrecognised.
    auto flag = [&](std::string_view word, bool& target) {
        if (has(word)) {
            target = true;
            options.anyOptionGiven = true;
        }
    };
    flag("noinstall", options.noInstall);
    flag("uninstall", options.uninstall);
    bool english = false, german = false;
    flag("english", english);
    flag("deutsch", german);
    // When both words appear, German is checked first, so it wins.
    if (german) {
        options.language = UiLanguage::German;
    } else if (english) {
        options.language = UiLanguage::English;
    }
    flag("start_minimized", options.startMinimized);
    flag("auto_start", options.autoStart);
    flag("calledfrominstaller", options.calledFromInstaller);
    // Help words do not set anyOptionGiven. "/foo" is unrecognised, while "/?" is help. "NoInstall
    // /?" sets both noInstall and help, and DecideStartup handles help first.
    options.help = has("?") || has("help");
    options.unrecognised = !lower.empty() && !options.help && !options.anyOptionGiven;
    return options;
}

std::string JoinArguments(int argc, const char* const* argv) {
    std::string line;
    // Starts at 1 to skip the program name. Arguments are joined by single blanks without quoting,
    // so an argument containing spaces can no longer be told apart.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += argv[i];
    }
    return line;
}

std::string CommandLineHelpText(UiLanguage language) {
    return std::string(app_texts::kCommandLineHelp.In(language));
}

std::string CommandLineHintText(UiLanguage language) {
    return std::string(app_texts::kCommandLineHint.In(language));
}

StartupDecision DecideStartup(std::string_view commandLine, StartupSettings& settings,
                              const platform::RegistryStore& registry,
                              std::string_view ownExecutablePath, StartupShell& shell) {
    CommandLineOptions options = ParseCommandLine(commandLine);
    // The command-line language is applied first, so every box shown below, the help box included,
    // uses it.
    if (options.language) {
        settings.language = *options.language;
    }
    if (options.help) {
        shell.ShowInformation(CommandLineHelpText(settings.language));
        return End(0, options);
    }
    if (options.unrecognised) {
        shell.ShowInformation(CommandLineHintText(settings.language));
        return End(0, options);
    }
    if (options.uninstall) {
        shell.RunUninstaller();
        return End(0, options);
    }
    // NoInstall skips the agreement and every installation check; LaunchInstalledCopy starts the
    // installed copy with this word.
    if (options.noInstall) {
        return Run(options);
    }
    // A package installation never offers to install itself, but still requires the agreement.
    if (settings.installedByPackage) {
        return RunOnceAgreed(options, settings, shell);
    }
    auto installedPath = registry.ReadValue(kInstallationKey, InstalledPathValueName());
    // A missing or empty recorded path counts as not installed.
    if (!installedPath || installedPath->empty()) {
        return AskToInstall(options, settings, shell);
    }
    // The comparison needs this executable's path; without it, a message is shown and start-up
    // ends with -1.
    if (ownExecutablePath.empty()) {
        shell.ShowInformation(app_texts::kFatalInitialization.In(settings.language));
        return End(-1, options);
    }
    // The installed copy itself runs without any question.
    if (SameExecutable(*installedPath, ownExecutablePath)) {
        return Run(options);
    }
    // The version value is read only here and may be absent, which selects the question asked.
    return AskAboutOtherCopy(options, settings, *installedPath,
                             registry.ReadValue(kInstallationKey, VersionValueName()), shell);
}

}  // namespace lf
