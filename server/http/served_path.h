#pragma once
// A request's path mapped once onto the file system: the served folder as a native root and the
// target's parts under it. Look-up, default document, listing and file response all take this one
// value; only the refusal rules and the listing page read the target's own separators.

#include <optional>
#include <string>
#include <string_view>

namespace lf {

struct ServedPath {
    enum class Under {
        VirtualRoot,   // no served folder: the parts name a drive path ("C:/data") or one under
                       // the current folder
        Folder,        // `root` holds the served folder
        MissingDrive,  // a served folder on a drive the machine does not have: nothing is under it
    };
    Under under = Under::VirtualRoot;
    std::string root;          // Folder: the served folder, native, ending in "/"
    bool rootIsDrive = false;  // the served folder is a drive's root ("/", or "D:")
    // The target's path with "/" between its parts and no leading or trailing separator; a
    // folder's default document is joined on. Empty: the served folder itself.
    std::string relative;
    bool isFolder = false;  // set by the look-up

    // The native path the parts name; nothing on a missing drive or for a path holding a 0 byte.
    std::optional<std::string> Native() const;
    // Native() as a folder, ending in "/"; the virtual root's top is "" (the current folder).
    std::optional<std::string> NativeFolder() const;
    // The served folder itself when it is a drive's root, or a bare drive under the virtual root.
    bool IsDriveRoot() const;
    // The virtual root's top, whose listing is the drive list.
    bool IsVirtualTop() const { return under == Under::VirtualRoot && relative.empty(); }
    // The parts as a folder: "docs/sub/", or "" for the top.
    std::string FolderText() const;
    // The same place with `name` joined on as a file.
    ServedPath Joined(std::string_view name) const;
};

// Maps a decoded target path ("/docs//a.txt", separators of either kind) under the served folder
// as the user typed it (native; empty: the virtual root). Text only; any thread.
ServedPath MapServedPath(std::string_view servedFolder, std::string_view decodedPath);

// True when the path ends in "/" or "\"; an empty path does not.
bool EndsInSeparator(std::string_view path);

// Whether a decoded path may name a folder to be listed, judged from its text before any look-up:
// empty, ending in a separator, or ending in "." or "..".
bool MayNameAFolder(std::string_view decodedPath);

// What a request may not name while path hacking is not allowed: a path, or a listing's filter
// pattern, holding "..", ":", '"', "<", ">" or "|". A path's "*" is refused too (a pattern's is
// its wildcard), and its drive colon as third character ("/C:/data") is not. Any thread.
enum class RefusalOf { RequestPath, FilterPattern };
bool IsRefusedPath(std::string_view text, RefusalOf kind = RefusalOf::RequestPath);

}  // namespace lf
