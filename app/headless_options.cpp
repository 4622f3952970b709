/*
 * Parses the headless program's command line against one table of flags, kFlags, which also
 * supplies every line of the --help text. ParseHeadlessArguments walks the arguments through
 * ParseOne. ParseOne looks each flag up by name, takes its value from after "=" or from the next
 * argument, and calls the row's apply function to store it in HeadlessOptions. Parsing stops at
 * the first error, and afterwards --cert and --key are checked as a pair. Store and Set are
 * templates over a member pointer, so most rows need no hand-written function.
 */
#include "app/headless_options.h"

#include <algorithm>
#include <string_view>

#include "app/port_rule.h"
#include "platform/program_identity.h"

namespace lf {
namespace {

// One command-line flag. `apply` stores the value (empty for a switch) and returns what is wrong
// with it, or nothing.
struct HeadlessFlag {
    std::string_view name;
    std::string_view valueName;  // empty: a switch, which takes no value
    std::string_view help;
    // Every function in the table returns "" for success; ParseHeadlessArguments stops at the
    // first non-empty return.
    std::string (*apply)(HeadlessOptions& options, const std::string& value);
};

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string ApplyPort(HeadlessOptions& options, const std::string& text) {
    // The optional is assigned before the check, so a rejected value leaves port empty.
    options.port = ParsePort(text);
    if (!options.port) {
        return "--port takes " + std::string(kPortRange) + ", not " + Quoted(text);
    }
    return {};
}

std::string ApplyLanguage(HeadlessOptions& options, const std::string& text) {
    // Only these exact lowercase codes are accepted; "EN" or "german" is an error.
    if (text == "en") {
        options.language = UiLanguage::English;
    } else if (text == "de") {
        options.language = UiLanguage::German;
    } else {
        return "--language takes en or de, not " + Quoted(text);
    }
    return {};
}

std::string ApplyReceiveFolder(HeadlessOptions& options, const std::string& text) {
    // An empty value arrives, for example, from "--receive=".
    if (text.empty()) {
        return "--receive needs a folder";
    }
    options.receiveFolder = text;
    return {};
}

std::string ApplyFolder(HeadlessOptions& options, const std::string& text) {
    if (text.empty()) {
        return "--folder needs a path (--folder / serves the whole machine)";
    }
    options.folder = text;
    return {};
}

// A flag that stores its value as it is.
template <std::optional<std::string> HeadlessOptions::*field>
std::string Store(HeadlessOptions& options, const std::string& text) {
    // No check is made here; an empty --cert or --key value is caught later, in
    // ParseHeadlessArguments.
    options.*field = text;
    return {};
}

template <bool HeadlessOptions::*field>
std::string Set(HeadlessOptions& options, const std::string&) {
    // Repeating a switch is harmless: it only sets true again.
    options.*field = true;
    return {};
}

// The order of the rows is the order of the --help lines. A flag repeated on the command line
// applies again, so its last value wins.
constexpr HeadlessFlag kFlags[] = {
    {"--folder", "PATH", "folder to serve (/ serves the whole machine)", ApplyFolder},
    {"--port", "N", "port to listen on, 1 to 65535 (default: see below)", ApplyPort},
    {"--interface", "ADDR", "local IPv4 address to listen on (default: all)",
     Store<&HeadlessOptions::interfaceAddress>},
    {"--name", "TEXT", "server name (the realm of the access password)",
     Store<&HeadlessOptions::serverName>},
    {"--password-file", "FILE", "require the password on the file's first line",
     Store<&HeadlessOptions::passwordFile>},
    {"--no-folder-contents", "", "do not list folders", Set<&HeadlessOptions::noFolderContents>},
    {"--allow-path-hacking", "", "allow paths outside the served folder",
     Set<&HeadlessOptions::allowPathHacking>},
    {"--filter", "", "admit clients by the current filter profile", Set<&HeadlessOptions::filter>},
    {"--log", "FILE", "append the connection log to FILE", Store<&HeadlessOptions::logFile>},
    {"--ranges", "", "honour byte ranges (resumed downloads, seeking in media)",
     Set<&HeadlessOptions::byteRanges>},
    {"--receive", "DIR", "let clients send files into DIR (an existing, writable folder)",
     ApplyReceiveFolder},
    {"--phone-pages", "", "make pages that fit phone screens", Set<&HeadlessOptions::phonePages>},
    {"--zip", "", "offer each listed folder as one .zip download",
     Set<&HeadlessOptions::folderArchives>},
    {"--mime-types", "", "take file types from this computer's list (/etc/mime.types) first",
     Set<&HeadlessOptions::systemFileTypes>},
    {"--https", "",
     "serve over HTTPS with a certificate of our own (kept, and shown as its "
     "fingerprint)",
     Set<&HeadlessOptions::https>},
    {"--cert", "FILE", "serve over HTTPS with this PEM certificate (chain) and --key",
     Store<&HeadlessOptions::certificateFile>},
    {"--key", "FILE", "the PEM private key of --cert, without a passphrase",
     Store<&HeadlessOptions::keyFile>},
    {"--qr", "", "print a QR code of the address to open beside the addresses",
     Set<&HeadlessOptions::showQrCode>},
    {"--language", "en|de", "language of pages and messages", ApplyLanguage},
    {"--version", "", "print the version and end", Set<&HeadlessOptions::showVersion>},
    {"--help", "", "this text", Set<&HeadlessOptions::showHelp>},
};

const HeadlessFlag* FindFlag(std::string_view name) {
    // "-h" is the only short alias; any other single-dash word is reported as unknown.
    if (name == "-h") {
        name = "--help";
    }
    for (const HeadlessFlag& flag : kFlags) {
        if (flag.name == name) {
            return &flag;
        }
    }
    return nullptr;
}

// Reads the flag at arguments[i] (and its value), advancing i past what it used.
std::string ParseOne(const std::vector<std::string>& arguments, size_t& i,
                     HeadlessOptions& options) {
    const std::string& argument = arguments[i];
    size_t equals = argument.find('=');
    // Without "=", find returns npos and substr keeps the whole argument as the name.
    std::string name = argument.substr(0, equals);
    // Only arguments starting with "-" are looked up, so a stray plain word is reported as
    // unknown.
    const HeadlessFlag* flag = argument.rfind("-", 0) == 0 ? FindFlag(name) : nullptr;
    if (flag == nullptr) {
        return "unknown argument " + Quoted(argument) + " (see --help)";
    }
    if (flag->valueName.empty()) {
        if (equals != std::string::npos) {
            return name + " takes no value";
        }
        return flag->apply(options, {});
    }
    if (equals != std::string::npos) {
        return flag->apply(options, argument.substr(equals + 1));
    }
    if (i + 1 >= arguments.size()) {
        return name + " needs a value";
    }
    // The next argument is consumed even when it starts with "-". For example, "--name --port"
    // sets the server name to "--port".
    return flag->apply(options, arguments[++i]);
}

}  // namespace

HeadlessParse ParseHeadlessArguments(const std::vector<std::string>& arguments) {
    HeadlessParse parse;
    // The loop ends at the first error. ParseOne may already have moved i past a value, and the
    // ++i then moves past that value.
    for (size_t i = 0; i < arguments.size() && parse.error.empty(); ++i) {
        parse.error = ParseOne(arguments, i, parse.options);
    }
    const HeadlessOptions& options = parse.options;
    // Compares presence, not content. "--cert a.pem" alone fails here, while "--cert= --key="
    // passes this test and fails the next one.
    if (parse.error.empty() && options.certificateFile.has_value() != options.keyFile.has_value()) {
        parse.error = "--cert and --key go together: name both files, or neither";
    }
    if (parse.error.empty() && ((options.certificateFile && options.certificateFile->empty()) ||
                                (options.keyFile && options.keyFile->empty()))) {
        parse.error = "--cert and --key need a file each";
    }
    return parse;
}

std::string HeadlessUsage() {
    std::string text =
        "Usage: lanternfield-headless --folder PATH [options]\n"
        "Serves with the settings of the desktop program (see the manual page for where they\n"
        "are kept); these options change them for this run only:\n";
    for (const HeadlessFlag& flag : kFlags) {
        std::string left = "  ";
        left.append(flag.name);
        if (!flag.valueName.empty()) {
            left.append(" ").append(flag.valueName);
        }
        // Pads the flag column to 25 characters, and always leaves at least one space. For
        // example, "  --password-file FILE" is 22 characters and gains 3 spaces.
        left.resize(std::max<size_t>(left.size() + 1, 25), ' ');
        text.append(left).append(flag.help).append("\n");
    }
    text +=
        "Without --port the settings file's port is used; without a settings file it is 80,\n"
        "or 8080 where this user may not listen on port 80.\n"
        "A value may also follow an equals sign (--port=8080). Prints the addresses to open,\n"
        "then one line per finished connection; stops on SIGINT or SIGTERM. Exit status: 0\n"
        "after a clean stop, 1 when serving cannot start, 2 for a mistaken command line.\n";
    return text;
}

std::string HeadlessVersion() {
    return "lanternfield-headless " + std::string(kVersionText) + " (" + std::string(kProgramName) +
           ")\n";
}

}  // namespace lf
