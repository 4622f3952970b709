#pragma once
// The headless program's command line: flags that override the loaded settings for one run.
// Every flag is one row of a table (headless_options.cpp) that also writes the --help text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_language.h"

namespace lf {

struct HeadlessOptions {
    std::optional<std::string> folder;
    std::optional<uint16_t> port;
    std::optional<std::string> interfaceAddress;
    std::optional<std::string> serverName;
    std::optional<std::string> passwordFile;
    std::optional<UiLanguage> language;
    std::optional<std::string> logFile;
    std::optional<std::string> receiveFolder;    // --receive
    std::optional<std::string> certificateFile;  // --cert, which turns HTTPS on
    std::optional<std::string> keyFile;          // --key, only with --cert
    bool noFolderContents = false;
    bool allowPathHacking = false;
    bool filter = false;
    bool byteRanges = false;       // --ranges
    bool phonePages = false;       // --phone-pages
    bool folderArchives = false;   // --zip
    bool systemFileTypes = false;  // --mime-types
    bool https = false;            // --https
    bool showQrCode = false;       // --qr
    bool showHelp = false;
    bool showVersion = false;
};

struct HeadlessParse {
    HeadlessOptions options;
    std::string error;  // empty when the command line was understood
};

// Takes "--name value" and "--name=value" alike.
HeadlessParse ParseHeadlessArguments(const std::vector<std::string>& arguments);

// The --help text and the --version line.
std::string HeadlessUsage();
std::string HeadlessVersion();

}  // namespace lf
