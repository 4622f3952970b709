// lanternfield: the desktop program. Start-up decides whether to run; then the main window
// serves until it is closed, which ends the process at once.

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_texts.h"
#include "app/desktop_entry.h"
#include "app/desktop_launch.h"
#include "app/settings_file.h"
#include "app/settings_prompts.h"
#include "app/startup.h"
#include "platform/paths.h"
#include "platform/process_limits.h"
#include "platform/registry_store.h"
#include "server/http/server_texts.h"
#include "ui/common/application_icon.h"
#include "ui/common/colours.h"
#include "ui/common/message_box.h"
#include "ui/session/desktop_session.h"
#include "ui/session/quit_signals.h"
#include "ui/shell/desktop_shell.h"

namespace {

// The command line's language, else the settings file's, read without asking anything.
lf::UiLanguage QuietLanguage(const std::string& commandLine) {
    if (std::optional<lf::UiLanguage> chosen = lf::ParseCommandLine(commandLine).language) {
        return *chosen;
    }
    lf::SettingsRecord settings;
    lf::FixedSettingsPrompts silent(lf::UiLanguage::English, false);
    lf::LoadSettings(settings, lf::DefaultSettingsPath(), silent);
    return settings.interfaceLanguage;
}

// While Qt connects to the display its messages wait here: a display that is named but cannot
// be reached ends the program with one line of ours instead of Qt's abort and its advice.
std::vector<std::string>* heldMessages = nullptr;
std::string startCommandLine;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        const lf::UiLanguage language = QuietLanguage(startCommandLine);
        std::fprintf(stderr, "%s\n", std::string(lf::app_texts::kNoDisplay.In(language)).c_str());
        std::_Exit(1);
    }
    heldMessages->push_back(qFormatLogMessage(type, context, message).toStdString());
}

}  // namespace

int main(int argc, char** argv) {
    startCommandLine = lf::JoinArguments(argc, argv);
    const lf::LaunchCheck launch = lf::CheckDesktopLaunch(
        std::vector<std::string>(argv + 1, argv + argc), lf::DisplayEnvironment::OfThisProcess(),
        [] { return QuietLanguage(startCommandLine); });
    std::fputs(launch.standardOutput.c_str(), stdout);
    std::fputs(launch.standardError.c_str(), stderr);
    std::fflush(stdout);
    if (!launch.goOn) {
        return launch.exitCode;
    }
    lf::platform::RaiseDescriptorLimit();
    std::vector<std::string> held;
    heldMessages = &held;
    const QtMessageHandler qtHandler = qInstallMessageHandler(HoldMessage);
    QApplication application(argc, argv);  // takes Qt's own options out of argv
    qInstallMessageHandler(qtHandler);
    for (const std::string& message : held) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    application.setWindowIcon(lf::ui::ApplicationIcon());
    // The windows' class, which the desktop entries name as StartupWMClass.
    application.setApplicationName(QString::fromUtf8(
        lf::kWindowClass.data(), static_cast<qsizetype>(lf::kWindowClass.size())));
    application.setDesktopFileName(QString::fromStdString(
        lf::DesktopFileId(lf::platform::InstalledByPackage(lf::platform::ExecutablePath()))));
    application.setQuitOnLastWindowClosed(false);

    lf::SettingsRecord settings;
    const std::string settingsPath = lf::DefaultSettingsPath();
    lf::MakeSettingsFolder(settingsPath);
    lf::ui::DesktopSettingsPrompts prompts;
    lf::LoadSettings(settings, settingsPath, prompts);

    const std::string executable = lf::platform::ExecutablePath();
    lf::StartupSettings startup{settings.interfaceLanguage, settings.agreementAccepted != 0,
                                lf::platform::InstalledByPackage(executable)};
    lf::ui::DesktopStartupShell shell(startup, settings);
    lf::StartupDecision decision = lf::DecideStartup(
        lf::JoinArguments(argc, argv), startup, lf::platform::RegistryStore(), executable, shell);
    settings.interfaceLanguage = startup.language;
    settings.agreementAccepted = startup.agreementAccepted ? 1 : 0;
    if (!decision.runMainWindow) {
        return decision.exitCode;
    }

    std::signal(SIGPIPE, SIG_IGN);  // a client that goes away must not end the program
    lf::SaveSettings(settings, settingsPath);
    lf::ui::ApplyDialogColours(application, lf::ui::UseThemeColours(settings));

    lf::ui::SessionOptions options;
    options.flags = {decision.options.startMinimized, decision.options.autoStart,
                     decision.options.calledFromInstaller, decision.options.anyOptionGiven};
    options.saveSettings = [&settings, &settingsPath] { lf::SaveSettings(settings, settingsPath); };
    std::optional<lf::ui::DesktopSession> session;
    try {
        session.emplace(settings, std::move(options));
    } catch (const std::system_error&) {
        // The engine could not have the threads it needs: nothing could be served.
        const lf::Notice notice =
            lf::NoticeIn(settings.interfaceLanguage, lf::server_texts::kThreadsTitle,
                         lf::server_texts::kThreads);
        lf::ui::ShowBox(nullptr, lf::ui::NoticeBox(notice));
        return 1;
    }
    lf::ui::MainWindow& window = session->Window();
    QObject::connect(&window, &lf::ui::MainWindow::closedForGood, &application,
                     &QApplication::quit);
    // Logout, shutdown and kill close the program as Exit does: settings saved, tray icon gone.
    lf::ui::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &lf::ui::QuitSignals::received, &window,
                     &lf::ui::MainWindow::Exit);
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &window,
                     &lf::ui::MainWindow::SaveSettingsNow);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &window,
                     &lf::ui::MainWindow::Exit);
    window.show();
    int exitCode = application.exec();
    session->WriteQueuedLog();
    // Running connections are cut off: the process ends without waiting for them.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
