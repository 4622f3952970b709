/*
 * Keeps the registry as a text file of "[key]" lines, each followed by its "name=value" lines, all
 * escaped. Every public call loads the whole file into Key structs. ReadValue searches them, while
 * WriteValue and DeleteKey change the loaded copy and Save writes all of it back by replacing the
 * file, so nothing is held between calls.
 */
#include "platform/registry_store.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/ascii.h"
#include "platform/file_replace.h"
#include "platform/paths.h"

namespace lf::platform {

namespace {

// True when `key` is `parent` itself or lies below it.
bool IsAtOrBelow(std::string_view key, std::string_view parent) {
    if (EqualsIgnoringCase(key, parent)) {
        return true;
    }
    // The next character must be a backslash, so "Soft\A\B" lies below "Soft\A" but "Soft\AB" does
    // not.
    return key.size() > parent.size() && key[parent.size()] == '\\' &&
           EqualsIgnoringCase(key.substr(0, parent.size()), parent);
}

// Position of the first "=" that is not escaped, or npos.
size_t FindSeparator(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // Skips the character after each backslash, so in a\=b=c the separator found is the second
        // "=", at position 4.
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '=') {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::string EscapeRegistryText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '=':
                escaped += "\\=";
                break;
            case '[':
                escaped += "\\[";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string UnescapeRegistryText(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        char next = text[++i];
        // Any other escaped character stands for itself, which is how \\, \= and \[ are undone.
        plain += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    }
    return plain;
}

RegistryStore::RegistryStore() : filePath_(DefaultPath()) {}

RegistryStore::RegistryStore(std::string filePath) : filePath_(std::move(filePath)) {}

std::string RegistryStore::DefaultPath() {
    return ConfigHome() + "/Lanternfield/registry";
}

std::vector<RegistryStore::Key> RegistryStore::Load() const {
    std::vector<Key> keys;
    // A file that cannot be opened yields no lines, and so an empty list of keys.
    std::ifstream file(filePath_, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        // Drops a carriage return so that files with CRLF line ends read the same.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Blank lines and lines that start with ";" are skipped as comments.
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            keys.push_back(
                {UnescapeRegistryText(std::string_view(line).substr(1, line.size() - 2)), {}});
            continue;
        }
        size_t separator = FindSeparator(line);
        if (keys.empty() || separator == std::string::npos) {
            continue;  // not a value of any key: ignore rather than guess
        }
        keys.back().values.push_back({UnescapeRegistryText(line.substr(0, separator)),
                                      UnescapeRegistryText(line.substr(separator + 1))});
    }
    return keys;
}

bool RegistryStore::Save(const std::vector<Key>& keys) const {
    std::error_code error;
    std::filesystem::path path(filePath_);
    if (path.has_parent_path()) {
        // The error code keeps create_directories from throwing; its outcome is not checked, and
        // only the final replace decides what Save returns.
        std::filesystem::create_directories(path.parent_path(), error);
    }
    std::ostringstream text;
    text << "; Lanternfield registry store\n";
    for (const Key& key : keys) {
        text << '[' << EscapeRegistryText(key.path) << "]\n";
        for (const Value& value : key.values) {
            text << EscapeRegistryText(value.name) << '=' << EscapeRegistryText(value.data) << '\n';
        }
    }
    // Written beside the store under a name of its own and renamed over it, so a reader never
    // sees half a file and two writers never write into the same temporary file.
    return ReplaceFileContents(filePath_, text.str(), 0644);
}

std::optional<std::string> RegistryStore::ReadValue(std::string_view key,
                                                    std::string_view name) const {
    // Keys whose paths match apart from case are searched in file order, and the first value with
    // a matching name wins.
    for (const Key& candidate : Load()) {
        if (!EqualsIgnoringCase(candidate.path, key)) {
            continue;
        }
        for (const Value& value : candidate.values) {
            if (EqualsIgnoringCase(value.name, name)) {
                return value.data;
            }
        }
    }
    return std::nullopt;
}

bool RegistryStore::WriteValue(std::string_view key, std::string_view name, std::string_view data) {
    auto keys = Load();
    auto found = std::find_if(keys.begin(), keys.end(), [&](const Key& candidate) {
        return EqualsIgnoringCase(candidate.path, key);
    });
    if (found == keys.end()) {
        // A new key keeps the caller's spelling and is added at the end of the file.
        keys.push_back({std::string(key), {}});
        found = std::prev(keys.end());
    }
    auto value = std::find_if(
        found->values.begin(), found->values.end(),
        [&](const Value& candidate) { return EqualsIgnoringCase(candidate.name, name); });
    if (value == found->values.end()) {
        found->values.push_back({std::string(name), std::string(data)});
    } else {
        // An existing value keeps the spelling of its stored name; only its data changes.
        value->data = data;
    }
    return Save(keys);
}

bool RegistryStore::DeleteKey(std::string_view key) {
    auto keys = Load();
    // Example: deleting "A\B" removes "a\b" and "A\B\C" but keeps "A\BC". The file is rewritten
    // even when nothing matched.
    std::erase_if(keys, [&](const Key& candidate) { return IsAtOrBelow(candidate.path, key); });
    return Save(keys);
}

}  // namespace lf::platform
