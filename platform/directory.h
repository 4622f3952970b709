#pragma once
// File and folder look-ups in the manner of a find-first/find-next search.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lf::platform {

struct DirectoryEntry {
    std::string name;
    bool isFolder = false;
    uint64_t size = 0;
    int64_t lastWriteSeconds = 0;  // seconds since 1970, UTC
    // Enumerated without details, a file whose kind its folder records: size and time are
    // unread (FolderEntryDetails reads them).
    bool detailsUnread = false;
};

// The entry a native path names (its last component as the name); nothing when it is missing.
std::optional<DirectoryEntry> FindEntry(const std::string& nativePath);

// Calls visit for every entry of a native folder whose name matches the wildcard pattern, in
// the order the file system returns them, "." and ".." included; what shows the entries puts
// them in the enumeration order (enumeration_order.h). Returns false (and visits
// nothing) when the folder cannot be opened. visit returns false to stop early.
// Without details only the name and isFolder are filled, which spares a stat per entry.
enum class EntryDetails { All, NameAndKind };
bool EnumerateFolder(const std::string& nativeFolder, std::string_view pattern,
                     const std::function<bool(const DirectoryEntry&)>& visit,
                     EntryDetails details = EntryDetails::All);
// After EnumerateFolder returned false, on the same thread before any other call: whether the
// folder could not be opened for want of descriptors or memory, which says nothing of it.
bool FolderUnreadForWantOfResources();

// Reads what an enumeration without details left unread of one folder's entries, so that a
// folder read once for names can be listed with sizes. Used by one thread.
class FolderEntryDetails {
public:
    explicit FolderEntryDetails(const std::string& nativeFolder);
    ~FolderEntryDetails();
    FolderEntryDetails(const FolderEntryDetails&) = delete;
    FolderEntryDetails& operator=(const FolderEntryDetails&) = delete;

    // Completes an entry as an enumeration with all details gives it; false when its details
    // cannot be read, where that enumeration would have left it out.
    bool Complete(DirectoryEntry& entry) const;

private:
    std::string native_;  // the folder by its path, when it could not be opened
    int folder_ = -1;
};

// Wildcard match as the find-first-file search does it: "*" any run, "?" one character,
// case-insensitive for ASCII, and "*.*" matches every name, also one without a dot.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The machine's drives in engine form: one drive, "C:\", the file-system root.
std::vector<std::string> LogicalDrives();

}  // namespace lf::platform
