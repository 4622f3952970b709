// Writes a settings file that makes the desktop program start serving at once, without any
// first-run question: lf-bench-settings SETTINGS_FILE FOLDER PORT.

#include <cstdio>
#include <cstdlib>

#include "app/settings_file.h"
#include "app/settings_record.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SETTINGS_FILE FOLDER PORT\n", argv[0]);
        return 2;
    }
    lf::SettingsRecord settings;
    settings.agreementAccepted = 1;
    settings.firstRunDone = 1;
    settings.autoStart = 1;
    settings.servedFolder = argv[2];
    settings.localInterface = "127.0.0.1";
    settings.port = static_cast<uint16_t>(std::atoi(argv[3]));
    settings.serverName = "bench";
    return lf::SaveSettings(settings, argv[1]) ? 0 : 1;
}
