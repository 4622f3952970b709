#pragma once
// The one folder clients may send files into. A received file is written under a hidden
// temporary name and appears under its final name only once its last byte is on the disk; a
// name taken already is never written over, and a transfer that does not complete leaves
// nothing behind. The file system keeps a reserve free: max(1 GiB, 5 %).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "platform/folder_space.h"
#include "platform/ui_language.h"

namespace lf {

// A client's file name made safe to store: its last part after any "/" or "\", without control
// bytes, leading dots or blanks, at most 255 bytes of UTF-8 cut on a character boundary; "file"
// when nothing is left. Any thread.
std::string CleanReceivedName(std::string_view clientName);

// Why a folder cannot take received files, naming it; nothing when it can (it exists, is a
// folder and may be written).
std::optional<std::string> InboxFolderProblem(const std::string& folder, UiLanguage language);

class InboxFile;

class Inbox {
public:
    // spaceReader: where the room is read from; empty: the file system itself.
    explicit Inbox(std::string folder, FolderSpaceReader spaceReader = {});

    const std::string& Folder() const { return folder_; }
    // Whether `bytes` more can be written and the reserve still be free.
    bool HasRoomFor(uint64_t bytes) const;
    // A new temporary file for a file the client calls `clientName`; nullptr when it cannot be
    // made (the folder has gone, no rights).
    std::unique_ptr<InboxFile> Begin(std::string_view clientName) const;

private:
    std::string folder_;
    FolderSpaceReader spaceReader_;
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

    // Appends the bytes. NoRoom: the reserve would be touched (nothing more may be written);
    // Failed: the disk refused them. Either way the file is to be given up.
    Written Write(std::string_view bytes);
    uint64_t Size() const { return size_; }
    // Flushes the file to the disk and gives it the first free name: the clean name, or with
    // " (2)", " (3)"... before its extension. The stored name, or nothing (the temporary is gone).
    std::optional<std::string> Keep();
    // Removes the temporary file now.
    void Discard();

private:
    Inbox inbox_;
    std::string cleanName_, temporaryName_;
    platform::File file_;
    uint64_t size_ = 0;
    uint64_t writtenSinceRoomCheck_ = 0;
};

}  // namespace lf
