#pragma once
// Where to start looking for a free name in a folder of received files: "photo.jpg" taken, its
// next free numbered form is after the highest "photo (N).jpg" there. One scan of the folder
// learns every such family, and the names stored since keep it current, so a name is found in
// a step or two however many share it. A hint only says where to start: the rename that refuses
// to replace still decides, and a hint found wrong makes the folder be scanned again.

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lf {

// "photo.jpg" as its `number`th name: "photo (2).jpg", cut to 255 bytes on a character boundary
// before the number; the first is the name itself.
std::string NumberedName(const std::string& name, uint32_t number);

// Any thread.
class FreeNameHints {
public:
    // The number to try first for `name` in the folder, 2 or more (the name itself is taken), and
    // counted as handed out; `rescan`: what was handed out before proved taken.
    uint32_t Next(const std::string& folder, const std::string& name, bool rescan);
    // The name itself was free: its numbers start again at 2.
    void Forget(const std::string& folder, const std::string& name);

    // The one set the server's uploads share.
    static FreeNameHints& Shared();

private:
    struct Folder {
        std::string path;
        bool scanned = false;
        std::unordered_map<std::string, uint32_t> next;  // by family, at most kMaxFamilies
    };
    Folder& FolderFor(const std::string& path);  // under mutex_
    // Reads the folder's numbered names: each family's highest number, at most kMaxFamilies.
    static std::unordered_map<std::string, uint32_t> Scan(const std::string& folder);

    std::mutex mutex_;
    std::list<Folder> folders_;  // most recently used first, at most a few
};

}  // namespace lf
