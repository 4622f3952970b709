#include "app/headless_options.h"

#include <cerrno>
#include <cstdlib>

namespace lf {
namespace {

std::optional<unsigned long> ParsePort(const std::string& text) {
    if (text.empty() || text[0] == '-' || text[0] == '+') {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value > 65535) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

HeadlessParse ParseHeadlessArguments(const std::vector<std::string>& arguments) {
    HeadlessParse parse;
    HeadlessOptions& options = parse.options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                parse.error = flag + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (flag == "--help" || flag == "-h") {
            options.showHelp = true;
        } else if (flag == "--no-folder-contents") {
            options.noFolderContents = true;
        } else if (flag == "--allow-path-hacking") {
            options.allowPathHacking = true;
        } else if (flag == "--filter") {
            options.filter = true;
        } else if (flag == "--ranges") {
            options.byteRanges = true;
        } else if (flag == "--qr") {
            options.showQrCode = true;
        } else if (flag == "--folder") {
            options.folder = value();
        } else if (flag == "--interface") {
            options.interfaceAddress = value();
        } else if (flag == "--name") {
            options.serverName = value();
        } else if (flag == "--password-file") {
            options.passwordFile = value();
        } else if (flag == "--log") {
            options.logFile = value();
        } else if (flag == "--port") {
            if (auto text = value()) {
                options.port = ParsePort(*text);
                if (!options.port) {
                    parse.error = "--port takes a number from 0 to 65535, not \"" + *text + "\"";
                }
            }
        } else if (flag == "--language") {
            if (auto text = value()) {
                if (*text == "en") {
                    options.language = UiLanguage::English;
                } else if (*text == "de") {
                    options.language = UiLanguage::German;
                } else {
                    parse.error = "--language takes en or de, not \"" + *text + "\"";
                }
            }
        } else {
            parse.error = "unknown argument \"" + flag + "\" (see --help)";
        }
        if (!parse.error.empty()) {
            break;
        }
    }
    return parse;
}

std::string HeadlessUsage() {
    return "Usage: lanternfield-headless [options]\n"
           "Serves with the settings of the desktop program (the settings file next to this\n"
           "program); these options change them for this run only:\n"
           "  --folder PATH          folder to serve (empty: the whole machine)\n"
           "  --port N               port to listen on (0: any free port)\n"
           "  --interface ADDR       local IPv4 address to listen on (default: all)\n"
           "  --name TEXT            server name (the realm of the access password)\n"
           "  --password-file FILE   require the password on the file's first line\n"
           "  --no-folder-contents   do not list folders\n"
           "  --allow-path-hacking   allow paths outside the served folder\n"
           "  --filter               admit clients by the current filter profile\n"
           "  --log FILE             append the connection log to FILE\n"
           "  --ranges               honour byte ranges (resumed downloads, seeking in media)\n"
           "  --qr                   print a QR code of the address beside the addresses\n"
           "  --language en|de       language of pages and messages\n"
           "  --help                 this text\n"
           "Prints one line per finished connection; stops on SIGINT or SIGTERM.\n";
}

}  // namespace lf
