// Feeds arbitrary bytes to the settings-file reader as the file on disk. Checks that every
// load ends in one of its outcomes without a crash or an unbounded allocation, and that no
// text field grows beyond the length limit.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/settings_file.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// An in-memory file with a path the reader can open.
class MemoryFile {
public:
    explicit MemoryFile(const char* name) : descriptor_(::memfd_create(name, 0)) {
        Require(descriptor_ >= 0);
        path_ = "/proc/self/fd/" + std::to_string(descriptor_);
    }
    ~MemoryFile() { ::close(descriptor_); }
    const std::string& Path() const { return path_; }
    void Fill(const uint8_t* data, size_t size) {
        Require(::ftruncate(descriptor_, 0) == 0);
        Require(::pwrite(descriptor_, data, size, 0) == static_cast<ssize_t>(size));
    }

private:
    int descriptor_;
    std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile file("lf-fuzz-settings");
    file.Fill(data, size);
    lf::FixedSettingsPrompts prompts(size % 2 ? lf::UiLanguage::German : lf::UiLanguage::English,
                                     size % 3 == 0);
    lf::SettingsRecord record;
    lf::LoadSettings(record, file.Path(), prompts);
    for (const std::string* text :
         {&record.reservedText, &record.dateTimeFormat, &record.soundFile, &record.logFilePath,
          &record.logLineFormat, &record.servedFolder, &record.serverName}) {
        Require(text->size() <= 1000000);
    }
    return 0;
}
