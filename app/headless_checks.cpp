/*
 * Checks the settings the headless program is about to serve with, and turns the first problem
 * found into one sentence that names the flag to fix it. ServingSettingsProblem runs the folder,
 * interface, port and log file checks in that order and stops at the first non-empty answer. Each
 * helper returns an empty string when all is well. ReadPasswordFile is separate: it fills the
 * caller's string from a file's first line.
 */
#include "app/headless_checks.h"

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/port_rule.h"
#include "connlog/log_writer.h"
#include "platform/paths.h"

namespace lf {
namespace {

std::string Reason() {
    // Must be called right after the failing call, before anything else can change errno.
    return std::strerror(errno);
}

std::string FolderProblem(const std::string& folder) {
    // A settings file's empty folder is one nobody chose here: the desktop program writes it
    // before its question. The whole machine is served only when named, as "/".
    if (folder.empty()) {
        return "no folder to serve: name one with --folder PATH "
               "(--folder / serves the whole machine)";
    }
    // The tests run on the native form of the path when there is one, while the messages quote the
    // folder as it was given.
    std::string native = platform::NativePath(folder).value_or(folder);
    struct stat info {};
    if (::stat(native.c_str(), &info) != 0) {
        return "cannot serve the folder " + folder + ": " + Reason() +
               " (name an existing folder with --folder)";
    }
    if (!S_ISDIR(info.st_mode)) {
        return "cannot serve " + folder + ": it is not a folder (name a folder with --folder)";
    }
    // Listing a folder needs read permission and entering it needs execute permission; access
    // tests both for the real user id.
    if (::access(native.c_str(), R_OK | X_OK) != 0) {
        return "cannot serve the folder " + folder + ": " + Reason() +
               " (give this user read access, or name another folder)";
    }
    return {};
}

std::string InterfaceProblem(const std::string& interfaceAddress) {
    in_addr parsed{};
    // An empty address passes: it leaves the listening interface at its default.
    if (interfaceAddress.empty() || inet_pton(AF_INET, interfaceAddress.c_str(), &parsed) == 1) {
        return {};
    }
    return "--interface takes a dotted IPv4 address of this machine (such as 127.0.0.1, or "
           "0.0.0.0 for all), not \"" +
           interfaceAddress + "\"";
}

// A settings file holds 16 bits, so only 0 breaks the rule that --port follows.
std::string PortProblem(uint16_t port) {
    if (IsUserPort(port)) {
        return {};
    }
    return "the settings file's port " + std::to_string(port) + " is no port to listen on: name " +
           "one with --port N (" + std::string(kPortRange) + ")";
}

std::string LogFileProblem(const SettingsRecord& record) {
    // Logging switched off skips the check. Otherwise, appending an empty text is the test of
    // whether this user can open the file.
    if (record.automaticLogging == 0 || AppendToLogFile(record.logFilePath, "")) {
        return {};
    }
    return "cannot open the log file " + record.logFilePath + ": " + Reason() +
           " (name a file this user may write with --log)";
}

}  // namespace

std::string ServingSettingsProblem(const SettingsRecord& record) {
    std::string problem = FolderProblem(record.servedFolder);
    if (problem.empty()) {
        problem = InterfaceProblem(record.localInterface);
    }
    if (problem.empty()) {
        problem = PortProblem(record.port);
    }
    if (problem.empty()) {
        problem = LogFileProblem(record);  // last: it creates a missing log file
    }
    return problem;
}

std::string ReadPasswordFile(const std::string& path, std::string& password) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "cannot read the password file " + path + ": " + Reason();
    }
    // Only the first line is read and the rest of the file is ignored. Dropping a trailing CR
    // makes a file saved with CRLF line ends give the same password.
    std::getline(file, password);
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    // Also catches an empty file, or one whose first line is blank.
    if (password.empty()) {
        return "the password file " + path +
               " has no password on its first line (write the password there, or leave out "
               "--password-file to serve without one)";
    }
    return {};
}

}  // namespace lf
