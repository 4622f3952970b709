#pragma once
// The registry of the program's installation: keys holding named string values, kept in a small
// text file. Key paths and value names keep their Windows form and compare case-insensitively.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lf::platform {

// One store file. Every call reads (and a change rewrites) the whole file, so two programs that
// share the store see each other's changes. Not for concurrent use from several threads.
class RegistryStore {
public:
    // The store at $XDG_CONFIG_HOME/Lanternfield/registry.
    RegistryStore();
    explicit RegistryStore(std::string filePath);

    static std::string DefaultPath();
    const std::string& FilePath() const { return filePath_; }

    // Nothing when the key or the value is missing or the store cannot be read.
    std::optional<std::string> ReadValue(std::string_view key, std::string_view name) const;
    // Creates the key (and the store's folder) as needed. False when the store cannot be written.
    bool WriteValue(std::string_view key, std::string_view name, std::string_view value);
    // Removes the key, its values and every key below it.
    bool DeleteKey(std::string_view key);

    struct Value {
        std::string name, data;
    };
    struct Key {
        std::string path;
        std::vector<Value> values;
    };

private:
    std::vector<Key> Load() const;
    bool Save(const std::vector<Key>& keys) const;

    std::string filePath_;
};

// The store's text form of one key path, value name or value: backslashes doubled, line breaks
// and tabs as \n, \r and \t, "=" as "\=" so a name never runs into its value, and "[" as "\["
// so a value line never reads as a key line.
std::string EscapeRegistryText(std::string_view text);
std::string UnescapeRegistryText(std::string_view text);

}  // namespace lf::platform
