/*
 * Maps a decoded request path onto the file system. SetRoot reads the served folder into a native
 * root ending in "/", or marks a drive that does not exist. MapServedPath turns the target into
 * parts with no leading or trailing slash. ServedPath's methods then derive native paths, folder
 * text and joined file paths from that one value, while IsRefusedPath and MayNameAFolder judge the
 * decoded text on its own.
 */
#include "server/http/served_path.h"

#include "platform/paths.h"

namespace lf {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

void DropTrailingSlashes(std::string& path) {
    // When the path is all slashes, find_last_not_of gives npos, npos + 1 wraps to 0, and the
    // whole string is erased: "///" becomes "".
    path.erase(path.find_last_not_of('/') + 1);
}

// Reads the typed folder as the engine always has: a leading separator means drive C:, a leading
// "X:" names a drive, and the one drive there is, C:, is the file-system root.
void SetRoot(ServedPath& path, std::string_view typed) {
    if (typed.empty()) {
        return;
    }
    std::string slashed = platform::WithSlashes(typed);
    // After a leading separator a colon names no drive ("/:x" is a folder of C:).
    std::optional<std::string> folder =
        IsSeparator(typed[0]) ? slashed : platform::NativeOfSlashedPath(slashed);
    // No native path for the typed text counts as a missing drive; nothing can be served under it.
    if (!folder) {
        std::string drive = std::move(slashed);
        DropTrailingSlashes(drive);
        path.under = ServedPath::Under::MissingDrive;
        // With trailing slashes gone, a two-character remainder such as "D:" is a bare drive.
        path.rootIsDrive = drive.size() == 2;
        return;
    }
    DropTrailingSlashes(*folder);
    path.under = ServedPath::Under::Folder;
    // A folder that was only separators shrinks to "" here, so root becomes "/" and is marked as a
    // drive's root.
    path.root = *folder + "/";
    path.rootIsDrive = path.root == "/";
}

}  // namespace

std::optional<std::string> ServedPath::Native() const {
    std::optional<std::string> native;
    switch (under) {
        case Under::MissingDrive:
            return std::nullopt;
        case Under::Folder:
            native = root + relative;
            break;
        case Under::VirtualRoot:
            native = platform::NativeOfSlashedPath(relative);
            break;
    }
    // A 0 byte anywhere in the joined path means no path at all, so a native call never sees a
    // shortened name.
    if (native && native->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return native;
}

std::optional<std::string> ServedPath::NativeFolder() const {
    std::optional<std::string> native = Native();
    // An empty result stays "", so the virtual root's top is the current folder, not "/".
    if (native && !native->empty() && native->back() != '/') {
        native->push_back('/');
    }
    return native;
}

bool ServedPath::IsDriveRoot() const {
    if (under == Under::VirtualRoot) {
        return relative.size() == 2 && platform::StartsWithDrive(relative);
    }
    return relative.empty() && rootIsDrive;
}

std::string ServedPath::FolderText() const {
    return relative.empty() ? std::string() : relative + "/";
}

ServedPath ServedPath::Joined(std::string_view name) const {
    ServedPath file = *this;
    file.relative = FolderText() + std::string(name);
    file.isFolder = false;
    return file;
}

ServedPath MapServedPath(std::string_view servedFolder, std::string_view decodedPath) {
    ServedPath path;
    SetRoot(path, servedFolder);
    std::string relative = platform::WithSlashes(decodedPath);
    DropTrailingSlashes(relative);
    // Example: "/docs//a.txt/" becomes "docs//a.txt"; only the outer separators go, and inner
    // doubled ones stay.
    relative.erase(0, relative.find_first_not_of('/'));
    path.relative = std::move(relative);
    return path;
}

bool EndsInSeparator(std::string_view path) {
    return !path.empty() && IsSeparator(path.back());
}

bool MayNameAFolder(std::string_view decodedPath) {
    if (decodedPath.empty() || EndsInSeparator(decodedPath)) {
        return true;
    }
    // With no separator, find_last_of gives npos, npos + 1 wraps to 0, and the whole path is the
    // last part.
    std::string_view last = decodedPath.substr(decodedPath.find_last_of("/\\") + 1);
    return last == "." || last == "..";
}

bool IsRefusedPath(std::string_view text, RefusalOf kind) {
    // ".." is refused anywhere, even inside one name such as "a..b".
    if (text.find("..") != std::string_view::npos) {
        return true;
    }
    const bool requestPath = kind == RefusalOf::RequestPath;
    // "/C:/data": the colon of a drive as the path's first part.
    const size_t driveColon =
        requestPath && !text.empty() && platform::StartsWithDrive(text.substr(1)) ? 2 : text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool refused =
            c == ':' ? i != driveColon
                     : c == '"' || c == '<' || c == '>' || c == '|' || (requestPath && c == '*');
        if (refused) {
            return true;
        }
    }
    return false;
}

}  // namespace lf
