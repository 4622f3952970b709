#pragma once
// Options of our own beyond the settings file, whose layout never changes: a small store at
// $XDG_CONFIG_HOME/Lanternfield/options that both programs read. A missing or damaged file
// gives the defaults, and every default keeps the program as it is without the file. Read and
// written on the thread that owns the options (the UI thread, or the headless main thread).

#include <string>

namespace lf {

struct OwnOptions {
    // File responses honour one byte range (resumed downloads, seeking in media).
    bool byteRanges = false;
    // The folder clients may send files into; empty: receiving is off.
    std::string receiveFolder{};
    // Generated pages fit a phone's screen.
    bool phonePages = false;
    // Each listing offers its folder as one .zip download.
    bool folderArchives = false;
    // File types come from this computer's list first (/etc/mime.types), then the built-in
    // table; UTF-8 plain text says its charset.
    bool systemFileTypes = false;
    // A person answered Yes to serving the whole machine and ticked that an automatic start
    // may do so without asking.
    bool wholeMachineOnAutoStart = false;
    // Serve over HTTPS: with the user's certificate and key files when both are named, else
    // with a certificate of our own.
    bool useHttps = false;
    std::string certificateFile{};
    std::string keyFile{};
};

// $XDG_CONFIG_HOME/Lanternfield/options (or under ~/.config).
std::string OwnOptionsPath();

OwnOptions LoadOwnOptions(const std::string& path);
// Creates the folder as needed; false when the file cannot be written.
bool SaveOwnOptions(const OwnOptions& options, const std::string& path);

}  // namespace lf
