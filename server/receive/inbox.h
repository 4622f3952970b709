#pragma once
// The one folder clients may send files into. A received file is written under a hidden
// temporary name and appears under its final name only once its last byte is on the disk; a
// name taken already is never written over, and a transfer that does not complete leaves
// nothing behind. Every upload shares one reserve of free space (server/receive_room.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/folder_space.h"
#include "platform/ui_language.h"
#include "server/receive/receive_room.h"

namespace lf {

// A client's file name made safe to store and to serve: its last part after any "/" or "\",
// without control bytes, leading dots or blanks; invalid UTF-8 and the characters a request
// may not name (: " < > | * and a run of dots) become "_" (a run of dots one dot); at most 255
// bytes, cut on a character boundary before its extension; "file" when nothing is left. It
// never starts with a dot, so it is never a temporary file's name. Any thread.
std::string CleanReceivedName(std::string_view clientName);

// Removes what runs that have ended left of files being received (a crash, a kill); a file of
// a run still going is left. Returns how many were removed. A thread that may wait.
size_t RemoveLeftoverParts(const std::string& folder);

// What keeps a folder from taking received files. Looks at the disk: a thread that may wait.
enum class InboxFolderFault { None, NotFullPath, Missing, NotAFolder, NotWritable };
InboxFolderFault FindInboxFolderFault(const std::string& folder);

// Why a folder cannot take received files, naming it; nothing when it can (it exists, is a
// folder and may be written).
std::optional<std::string> InboxFolderProblem(const std::string& folder, UiLanguage language);

class InboxFile;

// One upload's way into the folder: its copies share the upload's claim on the room.
class Inbox {
public:
    // spaceReader: where the room is read from; empty: the file system itself. Touches no disk.
    explicit Inbox(std::string folder, FolderSpaceReader spaceReader = {});

    const std::string& Folder() const { return folder_; }
    // The body's announced length, asked for before its first byte.
    RoomClaim::Answer Promise(uint64_t bytes) const;
    // A new temporary file for a file the client calls `clientName`; nullptr when it cannot be
    // made: no room (noRoom set when given), or the folder has gone, no rights.
    std::unique_ptr<InboxFile> Begin(std::string_view clientName, bool* noRoom = nullptr) const;

private:
    friend class InboxFile;
    std::string folder_;
    std::shared_ptr<RoomClaim> claim_;
};

// One file being received. Used by one thread at a time; may move between threads. Destroyed
// without Keep(), it removes its temporary file.
class InboxFile {
public:
    enum class Written { Ok, NoRoom, Failed };

    InboxFile(Inbox inbox, std::string cleanName, std::string temporaryName, platform::File file);
    ~InboxFile();
    InboxFile(const InboxFile&) = delete;
    InboxFile& operator=(const InboxFile&) = delete;

    // Appends the bytes, once the room is there for them. NoRoom: the reserve would be touched
    // (nothing more may be written); Failed: the disk refused them. Either way the file is to
    // be given up.
    Written Write(std::string_view bytes);
    uint64_t Size() const { return size_; }
    // Flushes the file to the disk and gives it a free name: the clean name, or the next of
    // " (2)", " (3)"... before its extension after the highest taken. The stored name, or
    // nothing (the temporary is gone).
    std::optional<std::string> Keep();
    // Removes the temporary file now.
    void Discard();

private:
    Inbox inbox_;
    std::string cleanName_, temporaryName_;
    platform::File file_;
    uint64_t size_ = 0;
};

}  // namespace lf
