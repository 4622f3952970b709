#include "app/startup.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>

#include "platform/ascii.h"
#include "platform/program_identity.h"

namespace lf {

namespace {

// Fills each "%s" of the pattern with the next value.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    auto value = values.begin();
    size_t used = 0;
    for (size_t pos = pattern.find("%s"); pos != std::string_view::npos && value != values.end();
         pos = pattern.find("%s", used)) {
        text.append(pattern.substr(used, pos - used));
        text.append(*value++);
        used = pos + 2;
    }
    text.append(pattern.substr(used));
    return text;
}

std::string Pick(UiLanguage language, std::string_view english, std::string_view german) {
    return std::string(ByLanguage(language, english, german));
}

// Whether two executable paths name the same file. Linux file names are case-sensitive, so the
// paths are compared exactly after resolving links, not in upper case.
bool SameExecutable(std::string_view a, std::string_view b) {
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

StartupDecision End(int exitCode, const CommandLineOptions& options) {
    return {false, exitCode, options};
}

StartupDecision Run(const CommandLineOptions& options) {
    return {true, 0, options};
}

// The agreement, then the installer; the program ends either way.
StartupDecision Install(const CommandLineOptions& options, StartupShell& shell) {
    if (shell.ShowAgreement()) {
        shell.RunInstaller();
    }
    return End(0, options);
}

// Cancel ends the program and Yes installs; No (nothing returned) lets start-up go on.
std::optional<StartupDecision> AnswerInstallQuestion(const std::string& question,
                                                     const CommandLineOptions& options,
                                                     StartupShell& shell) {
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

StartupDecision AskToInstall(const CommandLineOptions& options, StartupSettings& settings,
                             StartupShell& shell) {
    std::string question =
        Fill(Pick(settings.language,
                  "Would you like to install %s %s?\r\n\r\nYes - Continue to installation.\r\n\r\n"
                  "No - Run self contained program without installing.\r\n\r\n"
                  "Cancel - Obvious.\r\n",
                  "Möchten Sie %s %s installieren?\r\n\r\nJa - Weiter zur Installation.\r\n\r\n"
                  "Nein - Das Programm ohne Installation ausführen.\r\n\r\n"
                  "Abbrechen - Nichts tun.\r\n"),
             {kProgramName, kVersionText});
    if (std::optional<StartupDecision> decided = AnswerInstallQuestion(question, options, shell)) {
        return *decided;
    }
    if (!settings.agreementAccepted) {
        if (!shell.ShowAgreement()) {
            return End(0, options);
        }
        settings.agreementAccepted = true;
    }
    return Run(options);
}

StartupDecision AskAboutOtherCopy(const CommandLineOptions& options, StartupSettings& settings,
                                  const std::string& installedPath,
                                  const std::optional<std::string>& version, StartupShell& shell) {
    std::string question =
        version ? Fill(Pick(settings.language, "Would you like to re-install %s %s?",
                            "Möchten Sie %s %s erneut installieren?"),
                       {kProgramName, kVersionText})
                : Fill(Pick(settings.language, "Would you like to install version %s of %s?",
                            "Möchten Sie die Version %s von %s installieren?"),
                       {kVersionText, kProgramName});
    if (std::optional<StartupDecision> decided = AnswerInstallQuestion(question, options, shell)) {
        return *decided;
    }
    if (shell.LaunchInstalledCopy(installedPath)) {
        return End(0, options);
    }
    shell.ShowInformation(Pick(settings.language,
                               "Unable to execute installed program, will now execute self "
                               "contained program.",
                               "Das installierte Programm kann nicht gestartet werden, das "
                               "Programm läuft jetzt ohne Installation."));
    return Run(options);
}

}  // namespace

std::string InstalledPathValueName() {
    return std::string(kVersionText) + "EXENameAndPath";
}

std::string VersionValueName() {
    return std::string(kVersionText);
}

CommandLineOptions ParseCommandLine(std::string_view commandLine) {
    CommandLineOptions options;
    const std::string lower = LowerCase(commandLine);
    auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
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
    if (german) {
        options.language = UiLanguage::German;
    } else if (english) {
        options.language = UiLanguage::English;
    }
    flag("start_minimized", options.startMinimized);
    flag("auto_start", options.autoStart);
    flag("calledfrominstaller", options.calledFromInstaller);
    options.help = has("?") || has("help");
    options.unrecognised = !lower.empty() && !options.help && !options.anyOptionGiven;
    return options;
}

std::string JoinArguments(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += argv[i];
    }
    return line;
}

std::string CommandLineHelpText(UiLanguage language) {
    if (language == UiLanguage::German) {
        return "Vorhandene Wahlen Linie Befehl des Stromes:\r\n\r\n"
               "-uninstall  Führt das Deinstallationssystem aus.\r\n"
               "-noinstall  Führt das Programm aus, ohne nach der Installation zu fragen (das "
               "Programm muss nicht installiert sein).\r\n"
               "-help / -?  Zeigt diese Meldung an.\r\n"
               "-english  Englische Programmoberfläche.\r\n"
               "-deutsch  Deutsche Programmoberfläche.\r\n"
               "-start_minimized  Programm minimiert beginnen.\r\n"
               "-auto_start  Nach dem Laden des Programms mit dem Dienen beginnen.";
    }
    return "Current available command line options:\r\n\r\n"
           "-uninstall  Runs the un-installation system.\r\n"
           "-noinstall  Runs the program without asking to install (does not require the program "
           "to be installed).\r\n"
           "-help / -?  Displays this message.\r\n"
           "-english  English program interface.\r\n"
           "-deutsch  German program interface.\r\n"
           "-start_minimized  Begin program minimized.\r\n"
           "-auto_start  Begin serving after program loads.";
}

std::string CommandLineHintText(UiLanguage language) {
    return Pick(language, "To see available command options, use -help",
                "zum der vorhandenen Befehl Wahlen zu sehen, verwenden -help");
}

StartupDecision DecideStartup(std::string_view commandLine, StartupSettings& settings,
                              const platform::RegistryStore& registry,
                              std::string_view ownExecutablePath, StartupShell& shell) {
    CommandLineOptions options = ParseCommandLine(commandLine);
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
    if (options.noInstall) {
        return Run(options);
    }
    auto installedPath = registry.ReadValue(kInstallationKey, InstalledPathValueName());
    if (!installedPath || installedPath->empty()) {
        return AskToInstall(options, settings, shell);
    }
    if (ownExecutablePath.empty()) {
        shell.ShowInformation(Pick(settings.language, "Fatal-initialization error #6",
                                   "Tödlich-Initialisierung Störung #6"));
        return End(-1, options);
    }
    if (SameExecutable(*installedPath, ownExecutablePath)) {
        return Run(options);
    }
    return AskAboutOtherCopy(options, settings, *installedPath,
                             registry.ReadValue(kInstallationKey, VersionValueName()), shell);
}

}  // namespace lf
