#include "server/receive/free_name_hints.h"

#include <dirent.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/ascii.h"

namespace lf {
namespace {

constexpr size_t kMaxNameBytes = 255;
// Families a folder's hints hold; a folder with more is scanned again when needed.
constexpr size_t kMaxFamilies = 4096;
// Folders with hints: the receive folder, and a few it was before.
constexpr size_t kMaxFolders = 4;
// Numbers beyond this are not read as numbers of a family.
constexpr uint32_t kMaxNumber = 999999999;

// Where a name's extension starts: its last dot, unless that is its first byte; else its end.
size_t ExtensionStart(std::string_view name) {
    const size_t dot = name.rfind('.');
    return dot == 0 || dot == std::string_view::npos ? name.size() : dot;
}

// The family a stem and extension belong to. Long stems are cut as numbering cuts them, so that
// a numbered name whose stem was cut is found in its family.
std::string FamilyOf(std::string_view stem, std::string_view extension) {
    std::string key(stem);
    // Room for the longest number " (999999999)".
    const size_t room = kMaxNameBytes - std::min(kMaxNameBytes, extension.size() + 12);
    CutUtf8ToBytes(key, room);
    key += '/';  // never part of a name
    key += extension;
    return key;
}

std::string FamilyOfName(std::string_view name) {
    const size_t dot = ExtensionStart(name);
    return FamilyOf(name.substr(0, dot), name.substr(dot));
}

struct Numbered {
    std::string family;
    uint32_t number = 0;
};

// "photo (7).jpg": family "photo/.jpg", number 7; nothing for a name without a number.
std::optional<Numbered> ReadNumbered(std::string_view name) {
    const size_t dot = ExtensionStart(name);
    std::string_view stem = name.substr(0, dot);
    if (!stem.ends_with(')')) {
        return std::nullopt;
    }
    const size_t open = stem.rfind(" (");
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view digits = stem.substr(open + 2, stem.size() - open - 3);
    uint32_t number = 0;
    if (digits.empty() || digits.size() > 9 || digits.front() == '0' ||
        std::from_chars(digits.data(), digits.data() + digits.size(), number).ptr !=
            digits.data() + digits.size() ||
        number < 2) {
        return std::nullopt;
    }
    return Numbered{FamilyOf(stem.substr(0, open), name.substr(dot)), number};
}

}  // namespace

std::string NumberedName(const std::string& name, uint32_t number) {
    if (number <= 1) {
        return name;
    }
    const size_t dot = ExtensionStart(name);
    std::string suffix = " (" + std::to_string(number) + ")" + name.substr(dot);
    std::string stem = name.substr(0, dot);
    CutUtf8ToBytes(stem, kMaxNameBytes - std::min(kMaxNameBytes, suffix.size()));
    return stem + suffix;
}

FreeNameHints& FreeNameHints::Shared() {
    static FreeNameHints hints;
    return hints;
}

std::unordered_map<std::string, uint32_t> FreeNameHints::Scan(const std::string& folder) {
    std::unordered_map<std::string, uint32_t> highest;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return highest;
    }
    while (const dirent* entry = ::readdir(directory)) {
        std::optional<Numbered> numbered = ReadNumbered(entry->d_name);
        if (!numbered) {
            continue;
        }
        auto found = highest.find(numbered->family);
        if (found != highest.end()) {
            found->second = std::max(found->second, numbered->number);
        } else if (highest.size() < kMaxFamilies) {
            highest.emplace(std::move(numbered->family), numbered->number);
        }
    }
    ::closedir(directory);
    return highest;
}

FreeNameHints::Folder& FreeNameHints::FolderFor(const std::string& path) {
    auto found = std::find_if(folders_.begin(), folders_.end(),
                              [&path](const Folder& folder) { return folder.path == path; });
    if (found != folders_.end()) {
        folders_.splice(folders_.begin(), folders_, found);
    } else {
        folders_.push_front(Folder{.path = path, .scanned = false, .next = {}});
        if (folders_.size() > kMaxFolders) {
            folders_.pop_back();
        }
    }
    return folders_.front();
}

uint32_t FreeNameHints::Next(const std::string& folder, const std::string& name, bool rescan) {
    std::unique_lock lock(mutex_);
    if (!FolderFor(folder).scanned || rescan) {
        lock.unlock();
        std::unordered_map<std::string, uint32_t> highest = Scan(folder);
        lock.lock();
        Folder& scanned = FolderFor(folder);
        scanned.scanned = true;
        for (const auto& [family, number] : highest) {
            uint32_t& next = scanned.next[family];
            next = std::max(next, std::min(number, kMaxNumber) + 1);
        }
    }
    Folder& hinted = FolderFor(folder);
    const std::string family = FamilyOfName(name);
    auto found = hinted.next.find(family);
    const uint32_t number = found == hinted.next.end() ? 2 : std::max<uint32_t>(found->second, 2);
    if (found == hinted.next.end() && hinted.next.size() >= kMaxFamilies) {
        // Full: what is not hinted starts at 2 and is found by a fresh scan when taken.
        hinted.next.clear();
        hinted.scanned = false;
    }
    hinted.next[family] = std::min(number, kMaxNumber) + 1;
    return number;
}

void FreeNameHints::Forget(const std::string& folder, const std::string& name) {
    std::lock_guard lock(mutex_);
    for (Folder& known : folders_) {
        if (known.path == folder) {
            known.next.erase(FamilyOfName(name));
            return;
        }
    }
}

}  // namespace lf
