/*
 * Reads and writes the settings record as a binary file: a 16-byte signature, the program name,
 * two 32-bit format numbers, 16 reserved bytes, then the record's fields in a fixed order. Writer
 * and reader walk the same ExchangeFields list, so both visit the same fields in the same order.
 * Loading checks the header first, asks the user through SettingsPrompts when the file is foreign
 * or of another version, and falls back to defaults when it is missing or rejected. Saving builds
 * the whole file in memory and hands it to ReplaceFileContents.
 */
#include "app/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <type_traits>

#include "app/app_texts.h"
#include "platform/ascii.h"
#include "platform/file_replace.h"
#include "platform/file_signature.h"
#include "platform/paths.h"
#include "platform/program_identity.h"

namespace lf {
namespace {

constexpr uint32_t kFormatMajor = 1;
constexpr uint32_t kFormatMinor = 0;
constexpr size_t kReservedBytes = 16;
// The length is checked before the buffer is allocated, so a damaged length cannot make the reader
// allocate gigabytes.
constexpr int32_t kMaxStringLength = 1'000'000;
constexpr const char* kInstalledSettingsFileName = "lanternfield.LFS";

// Restricts the numeric Field overloads to integers and enums, so strings, rectangles and arrays
// take their own overloads.
template <typename T>
concept FixedWidth = std::is_integral_v<T> || std::is_enum_v<T>;

// Items 6 to 31 of the file, in file order. One list serves both directions, so saving and
// loading cannot drift apart.
template <typename Record, typename Io>
void ExchangeFields(Record& r, Io& io) {
    // The order and the field types here are the file layout. Inserting, removing or retyping a
    // field shifts every later byte, and existing files would then load into the wrong fields.
    io.Field(r.reservedFlag);
    io.Field(r.reservedText);
    io.Field(r.dateTimeFormat);
    io.Field(r.interfaceLanguage);
    io.Field(r.trayIcon);
    io.Field(r.trayOnlyWhenMinimized);
    io.Field(r.hideWhenMinimized);
    io.Field(r.startMinimized);
    io.Field(r.minimizeOnClose);
    io.Field(r.agreementAccepted);
    io.Field(r.useWindowsColors);
    io.Field(r.windowRect);
    io.Field(r.windowMaximized);
    io.Field(r.resolverText);
    io.Field(r.rangeFromText);
    io.Field(r.rangeToText);
    io.Field(r.selectedCategory);
    io.Field(r.packetStringEntry1);
    io.Field(r.packetStringEntry2);
    io.Field(r.profileFolder);
    io.Field(r.extensionEntry1);
    io.Field(r.extensionEntry2);
    io.Field(r.minimizeOnEscape);
    io.Field(r.soundFile);
    io.Field(r.restrictByFiltering);
    io.Field(r.noFolderContents);
    io.Field(r.noPathHacking);
    io.Field(r.accessPasswordBox);
    io.Field(r.serverName);
    io.Field(r.connectSound);
    io.Field(r.servedFolder);
    io.Field(r.localInterface);
    io.Field(r.port);
    io.Field(r.columnOrder);
    io.Field(r.columnWidths);
    io.Field(r.autoStart);
    io.Field(r.autoClearFinished);
    io.Field(r.noReverseResolve);
    io.Field(r.automaticLogging);
    io.Field(r.logFilePath);
    io.Field(r.logInterval);
    io.Field(r.logLineFormat);
    io.Field(r.logListScrollPosition);
    io.Field(r.noClientSorting);
    io.Field(r.firstRunDone);
}

// Little-endian integers; strings as a length that counts the terminating zero, then the text
// and the zero.
class FieldWriter {
public:
    template <FixedWidth T>
    void Field(const T& value) {
        // Going through the unsigned type of the same width keeps negative values to their own
        // width: int32 -1 becomes 0xFFFFFFFF, not 64 set bits.
        uint64_t bits = 0;
        if constexpr (std::is_enum_v<T>) {
            bits = static_cast<std::make_unsigned_t<std::underlying_type_t<T>>>(value);
        } else {
            bits = static_cast<std::make_unsigned_t<T>>(value);
        }
        // Least significant byte first: int32 0x01020304 is written as 04 03 02 01.
        for (size_t i = 0; i < sizeof(T); ++i) {
            bytes_.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
        }
    }
    void Field(const std::string& text) {
        // A text "ab\0cd" is stored as length 3, then "ab" and a zero.
        std::string_view stored(text.c_str());  // a zero inside would end the text on loading
        Field(static_cast<int32_t>(stored.size() + 1));
        bytes_.append(stored);
        bytes_.push_back('\0');
    }
    void Field(const WindowRect& rect) {
        Field(rect.left);
        Field(rect.top);
        Field(rect.right);
        Field(rect.bottom);
    }
    template <typename T, size_t N>
    void Field(const std::array<T, N>& slots) {
        for (const T& slot : slots) {
            Field(slot);
        }
    }
    void Zeros(size_t count) { bytes_.append(count, '\0'); }

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Reads the same encoding. After the first failed read every later one fails too, and a field
// is changed only when it was read whole.
class FieldReader {
public:
    explicit FieldReader(std::FILE* file) : file_(file) {}

    bool ok() const { return ok_; }

    // Once a read has failed, the && stops fread from being called again, so nothing after the
    // failure is read.
    bool Bytes(void* target, size_t count) {
        ok_ = ok_ && std::fread(target, 1, count, file_) == count;
        return ok_;
    }
    bool Skip(size_t count) {
        // Skipping reads into a throwaway buffer rather than seeking, so a file that ends early
        // fails here too.
        std::string ignored(count, '\0');
        return Bytes(ignored.data(), count);
    }

    template <FixedWidth T>
    bool Field(T& value) {
        unsigned char raw[sizeof(T)];
        if (!Bytes(raw, sizeof raw)) {
            return false;
        }
        uint64_t bits = 0;
        // Rebuilds the value from the last byte down: 04 03 02 01 gives 0x01020304. The cast to T
        // then keeps only its own width, so 0xFFFFFFFF becomes int32 -1.
        for (size_t i = sizeof(T); i-- > 0;) {
            bits = (bits << 8) | raw[i];
        }
        if constexpr (std::is_enum_v<T>) {
            value = static_cast<T>(static_cast<std::underlying_type_t<T>>(bits));
        } else {
            value = static_cast<T>(bits);
        }
        return true;
    }
    bool Field(std::string& text) {
        int32_t length = 0;
        if (!Field(length)) {
            return false;
        }
        // A negative or oversized length marks the whole reader failed, so none of the later
        // fields are read.
        if (length < 0 || length > kMaxStringLength) {
            ok_ = false;
            return false;
        }
        std::string stored(static_cast<size_t>(length), '\0');
        if (!Bytes(stored.data(), stored.size())) {
            return false;
        }
        // If the stored bytes lack their zero, std::string's own terminator still ends the text.
        text.assign(stored.c_str());  // the text ends at its terminating zero
        return true;
    }
    bool Field(WindowRect& rect) {
        // Reading into a temporary leaves the record's rectangle as it was when only part of it
        // could be read; the array overload below does the same.
        WindowRect read;
        if (!(Field(read.left) && Field(read.top) && Field(read.right) && Field(read.bottom))) {
            return false;
        }
        rect = read;
        return true;
    }
    template <typename T, size_t N>
    bool Field(std::array<T, N>& slots) {
        std::array<T, N> read{};
        for (T& slot : read) {
            if (!Field(slot)) {
                return false;
            }
        }
        slots = read;
        return true;
    }

private:
    std::FILE* file_;
    bool ok_ = true;
};

// A regular file opened for reading, or nothing.
FileHandle OpenForReading(const std::string& path) {
    // The "e" in the mode is glibc's close-on-exec flag.
    FileHandle file(std::fopen(path.c_str(), "rbe"));
    struct stat info {};
    // The check runs on the opened descriptor, not on the path. Directories, FIFOs and devices are
    // handled like a missing file.
    if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    return file;
}

std::string VersionText(uint32_t major, uint32_t minor) {
    return std::to_string(major) + "." + std::to_string(minor);
}

// Reads items 1 to 5. False when the file is rejected; the user has then been told.
bool AcceptHeader(FieldReader& reader, SettingsRecord& record, SettingsPrompts& prompts) {
    // On a rejection the user first chooses a language, which is stored in the record, and the
    // message is shown in it.
    auto reject = [&](const Bilingual& message) {
        record.interfaceLanguage = prompts.ChooseLanguage();
        prompts.Inform(std::string(message.In(record.interfaceLanguage)));
        return false;
    };
    std::array<uint8_t, 16> signature{};
    // A file shorter than 16 bytes stops here.
    if (!reader.Bytes(signature.data(), signature.size())) {
        return reject(app_texts::kSettingsNoSignature);
    }
    if (signature != kProgramFileSignature) {
        return reject(app_texts::kSettingsForeignSignature);
    }
    std::string programName;
    if (!reader.Field(programName) || !EqualsIgnoringCase(programName, kProgramName)) {
        return reject(app_texts::kSettingsOtherProgram);
    }
    uint32_t major = 0;
    uint32_t minor = 0;
    // The version is compared as text: 1 and 0 give "1.0". A file that ends inside these numbers
    // also reaches the question below.
    if (reader.Field(major) && reader.Field(minor) && VersionText(major, minor) == kVersionText) {
        return true;
    }
    // Unlike the rejections above, another version is a question: Yes goes on loading the fields
    // in the current layout, No gives the defaults.
    record.interfaceLanguage = prompts.ChooseLanguage();
    const UiLanguage language = record.interfaceLanguage;
    return prompts.AskYesNo(std::string(app_texts::kSettingsOtherVersion.In(language)),
                            std::string(app_texts::kSettingsOtherVersionTitle.In(language)));
}

}  // namespace

std::string DefaultSettingsPath() {
    std::string executable = platform::ExecutablePath();
    std::string folder = platform::SettingsFolderFor(executable);
    // An empty result means there is no settings folder; SaveSettings then refuses.
    if (folder.empty()) {
        return {};
    }
    // Beside the executable, the file name follows the executable's own name; elsewhere it is the
    // fixed shared name.
    if (folder == platform::ExecutableFolder()) {
        return platform::SettingsFileFor(executable);
    }
    // Both installed programs share the desktop program's file.
    return folder + "/" + kInstalledSettingsFileName;
}

void MakeSettingsFolder(const std::string& path) {
    // Errors are ignored here; a folder that cannot be made shows up as a failed save.
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }
}

bool SaveSettings(const SettingsRecord& record, const std::string& path) {
    if (path.empty()) {
        return false;
    }
    FieldWriter writer;
    // Each byte goes through the uint8_t overload and so takes exactly one byte, matching the
    // reader's 16-byte Bytes call.
    for (uint8_t byte : kProgramFileSignature) {
        writer.Field(byte);
    }
    writer.Field(std::string(kProgramName));
    writer.Field(kFormatMajor);
    writer.Field(kFormatMinor);
    // The 16 reserved bytes are written as zeros, and the loader skips them unread.
    writer.Zeros(kReservedBytes);
    ExchangeFields(record, writer);
    // Readable by its owner only: it holds the password digest.
    return platform::ReplaceFileContents(path, writer.bytes(), 0600);
}

SettingsLoadOutcome LoadSettings(SettingsRecord& record, const std::string& path,
                                 SettingsPrompts& prompts) {
    return LoadSettings(record, path, prompts, SettingsEnvironment::OfThisMachine());
}

SettingsLoadOutcome LoadSettings(SettingsRecord& record, const std::string& path,
                                 SettingsPrompts& prompts, const SettingsEnvironment& environment) {
    FileHandle file = OpenForReading(path);
    if (!file) {
        // A missing file, or one that is not a regular file, gets the defaults.
        ApplyDefaultSettings(record, prompts, environment);
        return SettingsLoadOutcome::Defaults;
    }
    FieldReader reader(file.get());
    if (!AcceptHeader(reader, record, prompts)) {
        ApplyDefaultSettings(record, prompts, environment);
        return SettingsLoadOutcome::Defaults;
    }
    // If the file ends within these bytes, the reader is failed and ExchangeFields changes no
    // field.
    reader.Skip(kReservedBytes);
    ExchangeFields(record, reader);
    // On Truncated, the fields read before the failure keep their loaded values and the rest keep
    // what the record held before the call; no defaults are applied.
    return reader.ok() ? SettingsLoadOutcome::Loaded : SettingsLoadOutcome::Truncated;
}

}  // namespace lf
