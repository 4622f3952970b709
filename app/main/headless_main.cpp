// lanternfield-headless: the engine without a window, driven by the settings file and flags.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/headless_options.h"
#include "app/headless_run.h"
#include "platform/process_limits.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    lf::HeadlessParse parse = lf::ParseHeadlessArguments(arguments);
    if (!parse.error.empty()) {
        std::fprintf(stderr, "lanternfield-headless: %s\n", parse.error.c_str());
        return 2;
    }
    if (parse.options.showHelp || parse.options.showVersion) {
        std::fputs(
            parse.options.showHelp ? lf::HeadlessUsage().c_str() : lf::HeadlessVersion().c_str(),
            stdout);
        return 0;
    }
    lf::platform::RaiseDescriptorLimit();
    // Blocked before any thread starts, so that only the main thread takes the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    return lf::RunHeadless(parse.options, [&stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
    });
}
