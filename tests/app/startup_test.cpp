/*
 * Tests command-line parsing and DecideStartup. From the options, StartupSettings and the
 * installation values in a RegistryStore, DecideStartup settles whether the main window runs and
 * which boxes, agreement, installer or other copy come first. ScriptedShell answers questions from
 * a queue and logs every call and text, so each test checks both the decision and the exact order
 * of what was shown. StartupDecisionTest keeps the registry inside a temporary folder, and Install
 * writes the two installation values that DecideStartup reads.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "support/test_support.h"

namespace lf {
namespace {

// Answers boxes from a script and records what start-up asked for.
class ScriptedShell : public StartupShell {
public:
    // Answers are used in order; once the queue is empty, every further question gets Cancel.
    std::deque<Answer> answers;
    bool agreementAnswer = true;
    bool launchSucceeds = true;
    // calls names each shell call in order; texts keeps the text of each information box and
    // question.
    std::vector<std::string> calls;
    std::vector<std::string> texts;

    void ShowInformation(std::string_view text) override {
        calls.push_back("information");
        texts.emplace_back(text);
    }
    Answer AskYesNoCancel(std::string_view text) override {
        calls.push_back("question");
        texts.emplace_back(text);
        Answer answer = answers.empty() ? Answer::Cancel : answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return answer;
    }
    bool ShowAgreement() override {
        calls.push_back("agreement");
        return agreementAnswer;
    }
    void RunInstaller() override { calls.push_back("installer"); }
    void RunUninstaller() override { calls.push_back("uninstaller"); }
    // Records the path it was asked to start; launchSucceeds decides whether start-up falls back
    // to this copy.
    bool LaunchInstalledCopy(const std::string& path) override {
        calls.push_back("launch " + path);
        return launchSucceeds;
    }
};

TEST(StartupTest, OptionWordsAreSubstringsOfTheLowerCasedCommandLine) {
    struct Case {
        const char* commandLine;
        bool noInstall, startMinimized, autoStart, calledFromInstaller, any, help, unrecognised;
        std::optional<UiLanguage> language;
    };
    // Matching is by substring of the lower-cased line, so "xnoinstallx" counts. "-x" alone is
    // unrecognised, but any recognised word clears that flag. German wins over English in either
    // order, and "/?" sets help without counting as an option given.
    const Case cases[] = {
        {"", false, false, false, false, false, false, false, std::nullopt},
        {"/NoInstall", true, false, false, false, true, false, false, std::nullopt},
        {"-noinstall", true, false, false, false, true, false, false, std::nullopt},
        {"NOINSTALL", true, false, false, false, true, false, false, std::nullopt},
        {"xnoinstallx", true, false, false, false, true, false, false, std::nullopt},
        {"-x", false, false, false, false, false, false, true, std::nullopt},
        {"-x -english", false, false, false, false, true, false, false, UiLanguage::English},
        {"-english -deutsch", false, false, false, false, true, false, false, UiLanguage::German},
        {"-deutsch -english", false, false, false, false, true, false, false, UiLanguage::German},
        {"-help -noinstall", true, false, false, false, true, true, false, std::nullopt},
        {"/?", false, false, false, false, false, true, false, std::nullopt},
        {"-Start_Minimized -AUTO_START", false, true, true, false, true, false, false,
         std::nullopt},
        {"CalledFromInstaller", false, false, false, true, true, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        CommandLineOptions options = ParseCommandLine(c.commandLine);
        EXPECT_EQ(options.noInstall, c.noInstall);
        EXPECT_EQ(options.startMinimized, c.startMinimized);
        EXPECT_EQ(options.autoStart, c.autoStart);
        EXPECT_EQ(options.calledFromInstaller, c.calledFromInstaller);
        EXPECT_EQ(options.anyOptionGiven, c.any);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.unrecognised, c.unrecognised);
        EXPECT_EQ(options.language, c.language);
        EXPECT_FALSE(options.uninstall);
    }
    // Checked on its own, since no case in the table contains the word.
    EXPECT_TRUE(ParseCommandLine("-UnInstall").uninstall);
}

TEST(StartupTest, ArgumentsAreJoinedWithoutTheProgramName) {
    const char* argv[] = {"/opt/lanternfield", "-x", "-english"};
    // argv[0] is dropped and the rest joined with single spaces; argc 1 gives an empty string.
    EXPECT_EQ(JoinArguments(3, argv), "-x -english");
    EXPECT_EQ(JoinArguments(1, argv), "");
}

class StartupDecisionTest : public ::testing::Test {
protected:
    // Declared first so it exists before registry and ownPath, which both build paths inside it;
    // moving it below them would use the folder before it is made.
    test::TempFolder sandbox;
    platform::RegistryStore registry{sandbox.path() + "/registry"};
    ScriptedShell shell;
    StartupSettings settings;
    // A real file, so comparisons with the installed path can resolve other spellings of it.
    std::string ownPath = sandbox.WriteFile("here/lanternfield", "");

    // Writes the installed program path and, unless withVersion is false, the version value, both
    // under kInstallationKey.
    void Install(const std::string& path, bool withVersion = true) {
        ASSERT_TRUE(registry.WriteValue(kInstallationKey, "1.0EXENameAndPath", path));
        if (withVersion) {
            ASSERT_TRUE(registry.WriteValue(kInstallationKey, "1.0", "1.0"));
        }
    }
    StartupDecision Decide(std::string_view commandLine) {
        return DecideStartup(commandLine, settings, registry, ownPath, shell);
    }
};

TEST_F(StartupDecisionTest, HelpAndHintEndTheProgramInTheChosenLanguage) {
    // Help wins over -noinstall: one box in German and no main window, and the -deutsch choice is
    // also stored in settings.language.
    StartupDecision decision = Decide("-help -noinstall -deutsch");
    EXPECT_FALSE(decision.runMainWindow);
    EXPECT_EQ(decision.exitCode, 0);
    ASSERT_EQ(shell.texts.size(), 1u);
    EXPECT_EQ(
        shell.texts[0].rfind("Vorhandene Wahlen Linie Befehl des Stromes:\r\n\r\n-uninstall", 0),
        0u);
    EXPECT_EQ(settings.language, UiLanguage::German);

    // An unrecognised option alone shows a single hint and also ends the program.
    ScriptedShell hint;
    settings.language = UiLanguage::English;
    decision = DecideStartup("-x", settings, registry, ownPath, hint);
    EXPECT_FALSE(decision.runMainWindow);
    EXPECT_EQ(hint.texts, std::vector<std::string>{"To see available command options, use -help"});
}

TEST_F(StartupDecisionTest, UninstallRunsTheUninstallerOnly) {
    // Only the uninstaller runs: no question and no agreement.
    StartupDecision decision = Decide("-uninstall");
    EXPECT_FALSE(decision.runMainWindow);
    EXPECT_EQ(shell.calls, std::vector<std::string>{"uninstaller"});
}

TEST_F(StartupDecisionTest, NoInstallRunsWithoutAskingOrTheAgreement) {
    // -noinstall skips the question and the agreement and leaves agreementAccepted false, while
    // other options such as -auto_start still reach decision.options.
    StartupDecision decision = Decide("-noinstall -auto_start");
    EXPECT_TRUE(decision.runMainWindow);
    EXPECT_TRUE(decision.options.autoStart);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_FALSE(settings.agreementAccepted);
}

TEST_F(StartupDecisionTest, NotInstalledAsksAndEachAnswerLeadsOnward) {
    struct Case {
        const char* description;
        StartupShell::Answer answer;
        bool agreementAccepted, agreementAnswer;
        bool runs;
        std::vector<std::string> calls;
    };
    using A = StartupShell::Answer;
    // With nothing in the registry, the install question comes first. Yes shows the agreement even
    // when it was accepted before, then runs the installer without the main window. No shows the
    // agreement only if it is not yet accepted, and declining it ends the program.
    const Case cases[] = {
        {"cancel ends", A::Cancel, false, true, false, {"question"}},
        {"yes installs after the agreement",
         A::Yes,
         true,
         true,
         false,
         {"question", "agreement", "installer"}},
        {"yes with the agreement declined ends",
         A::Yes,
         false,
         false,
         false,
         {"question", "agreement"}},
        {"no asks for the agreement once", A::No, false, true, true, {"question", "agreement"}},
        {"no after an accepted agreement runs", A::No, true, true, true, {"question"}},
        {"no with the agreement declined ends",
         A::No,
         false,
         false,
         false,
         {"question", "agreement"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedShell script;
        script.answers = {c.answer};
        script.agreementAnswer = c.agreementAnswer;
        StartupSettings local{UiLanguage::English, c.agreementAccepted};
        StartupDecision decision = DecideStartup("", local, registry, ownPath, script);
        EXPECT_EQ(decision.runMainWindow, c.runs);
        EXPECT_EQ(decision.exitCode, 0);
        EXPECT_EQ(script.calls, c.calls);
        EXPECT_EQ(script.texts.at(0),
                  "Would you like to install Lanternfield Web Server 1.0?\r\n\r\nYes - Continue to "
                  "installation.\r\n\r\nNo - Run self contained program without installing.\r\n\r\n"
                  "Cancel - Obvious.\r\n");
        // Running means the agreement ended up accepted in the settings passed in.
        if (c.runs) {
            EXPECT_TRUE(local.agreementAccepted);
        }
    }
}

TEST_F(StartupDecisionTest, AnEmptyInstalledPathCountsAsNotInstalled) {
    // An empty installed path is written together with the version, yet start-up still asks the
    // install question.
    Install("");
    shell.answers = {StartupShell::Answer::Cancel};
    Decide("");
    ASSERT_EQ(shell.texts.size(), 1u);
    EXPECT_EQ(shell.texts[0].rfind("Would you like to install Lanternfield", 0), 0u);
}

TEST_F(StartupDecisionTest, TheInstalledCopyRunsWithoutAsking) {
    Install(ownPath);
    EXPECT_TRUE(Decide("").runMainWindow);
    // The same file reached through another spelling of its path.
    Install(sandbox.path() + "/here/../here/lanternfield");
    // Both spellings name ownPath, so start-up runs at once, with no question and no agreement.
    EXPECT_TRUE(Decide("").runMainWindow);
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(StartupDecisionTest, APackagedCopyNeverOffersToInstallButAsksTheAgreementOnce) {
    // A copy installed by a package ignores the installed path in the registry and asks only for
    // the agreement until it is accepted. The acceptance is stored in settings, so the third run
    // asks nothing.
    settings.installedByPackage = true;
    Install(sandbox.WriteFile("installed/lanternfield", ""));  // a self-installed copy elsewhere
    shell.agreementAnswer = false;
    EXPECT_FALSE(Decide("").runMainWindow);
    EXPECT_EQ(shell.calls, std::vector<std::string>{"agreement"});

    shell.calls.clear();
    shell.agreementAnswer = true;
    EXPECT_TRUE(Decide("").runMainWindow);
    EXPECT_TRUE(settings.agreementAccepted);
    shell.calls.clear();
    EXPECT_TRUE(Decide("").runMainWindow);
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(StartupDecisionTest, AnotherInstalledCopyIsOfferedOrStarted) {
    const std::string other = sandbox.WriteFile("installed/lanternfield", "");
    Install(other);
    // No to the re-install question starts the installed copy instead, and this process does not
    // open its window.
    shell.answers = {StartupShell::Answer::No};
    StartupDecision decision = Decide("");
    EXPECT_FALSE(decision.runMainWindow);
    EXPECT_EQ(shell.texts.at(0), "Would you like to re-install Lanternfield Web Server 1.0?");
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"question", "launch " + other}));

    ScriptedShell failing;
    failing.answers = {StartupShell::Answer::No};
    // If starting the other copy fails, an information box says so and this copy opens its own
    // window.
    failing.launchSucceeds = false;
    decision = DecideStartup("", settings, registry, ownPath, failing);
    EXPECT_TRUE(decision.runMainWindow);
    EXPECT_EQ(failing.texts.back(),
              "Unable to execute installed program, will now execute self contained program.");

    // Deleting the key and writing only the path leaves no version value, which switches to the
    // versioned install wording; Yes then goes through the agreement to the installer.
    ASSERT_TRUE(registry.DeleteKey(kInstallationKey));
    Install(other, false);
    ScriptedShell noVersion;
    noVersion.answers = {StartupShell::Answer::Yes};
    decision = DecideStartup("", settings, registry, ownPath, noVersion);
    EXPECT_FALSE(decision.runMainWindow);
    EXPECT_EQ(noVersion.texts.at(0),
              "Would you like to install version 1.0 of Lanternfield Web Server?");
    EXPECT_EQ(noVersion.calls, (std::vector<std::string>{"question", "agreement", "installer"}));
}

}  // namespace
}  // namespace lf
