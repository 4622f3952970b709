#pragma once
// The one record of user settings: created by start-up, lent to the main window and every
// option dialog, read by the engine, saved to the settings file.

#include <array>
#include <cstdint>
#include <string>

#include "app/port_rule.h"
#include "app/settings_prompts.h"
#include "connlog/value_format.h"
#include "platform/ui_language.h"

namespace lf {

// Begins with the four characters \r\n: the log format's own line-break token.
inline constexpr const char* kDefaultLogLineFormat =
    "\\r\\n[%DAT]   %CIP (%CIPR)   %RC   %FR   %UA   %R   %E   %T";
// The connect sound a fresh installation suggests: a wave file built into the desktop program
// (a Qt resource path), so that it plays wherever the program is copied.
inline constexpr const char* kBuiltInSoundFile = ":/sounds/connect.wav";
inline constexpr size_t kColumnSlots = 20;  // only the first ten are used

struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const WindowRect&) const = default;
};

// Fields in the order they are declared; the settings file stores them in an order of its own.
// Flags are bytes so that whatever a file holds is saved back unchanged (0 off, 1 on).
// The rule-set targets, the filter mode, the log queue links and the log flush flag are not
// saved and are not kept here: the main window hands them to the filter dialog and the log
// writer itself.
// A fresh record holds the defaults that do not depend on the machine or the language; the
// fields a truncated settings file does not reach keep these.
struct SettingsRecord {
    uint8_t reservedFlag = 0;  // no meaning of its own; kept so files stay compatible
    std::string reservedText;  // likewise
    UiLanguage interfaceLanguage = UiLanguage::English;
    std::string dateTimeFormat{kDefaultDateTimeFormat};
    uint8_t agreementAccepted = 0;
    uint8_t useWindowsColors = 0;
    std::string soundFile;  // empty: the PC-speaker sound
    uint8_t autoStart = 0;
    uint8_t noClientSorting = 0;
    uint8_t firstRunDone = 0;
    uint8_t trayIcon = 0;
    uint8_t trayOnlyWhenMinimized = 1;
    uint8_t hideWhenMinimized = 0;
    uint8_t startMinimized = 0;
    uint8_t minimizeOnClose = 0;
    uint8_t minimizeOnEscape = 0;
    uint8_t automaticLogging = 0;
    std::string logFilePath;
    uint32_t logInterval = 1;  // seconds between log appends
    std::string logLineFormat = kDefaultLogLineFormat;
    WindowRect windowRect;  // screen coordinates
    uint32_t windowMaximized = 0;
    uint8_t restrictByFiltering = 0;
    uint8_t noFolderContents = 0;
    uint8_t noPathHacking = 1;
    std::string accessPasswordBox;  // the PasswordDigest, or blank
    std::string serverName;
    uint8_t connectSound = 1;
    std::string servedFolder;
    std::string localInterface;
    uint16_t port = kDefaultPort;
    std::array<int32_t, kColumnSlots> columnOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::array<int32_t, kColumnSlots> columnWidths = {100, 100, 94,  120, 130,
                                                      130, 130, 160, 70,  80};
    uint8_t autoClearFinished = 0;
    uint8_t noReverseResolve = 0;
    uint32_t logListScrollPosition = 0;
    // The filter setup dialog's boxes.
    std::string resolverText;
    std::string rangeFromText;
    std::string rangeToText;
    std::string packetStringEntry1;
    std::string packetStringEntry2;
    std::string extensionEntry1;
    std::string extensionEntry2;
    std::string profileFolder;  // ends in a separator; blank: the dialogs' own choice
    std::array<uint8_t, 5> selectedCategory = {1, 0, 0, 0, 0};

    bool operator==(const SettingsRecord&) const = default;
};

// What the defaults take from the machine.
struct SettingsEnvironment {
    std::string systemSoundFile;   // the default connect sound
    std::string desktopFolder;     // without a trailing separator; empty when there is none
    std::string loginName;         // empty when it cannot be read
    uint16_t port = kDefaultPort;  // 8080 where this user may not listen on 80

    static SettingsEnvironment OfThisMachine();
};

// Fills every field except the reserved flag with its default, in the order the user sees the
// effects: the language dialog comes in the middle, and the texts and widths after it follow
// the language chosen there.
void ApplyDefaultSettings(SettingsRecord& record, SettingsPrompts& prompts,
                          const SettingsEnvironment& environment);

// The defaults that depend on the machine or the language.
std::string DefaultLogFilePath(const SettingsEnvironment& environment, UiLanguage language);
std::string DefaultServerName(const SettingsEnvironment& environment, UiLanguage language);
int32_t DefaultLastColumnWidth(UiLanguage language);

}  // namespace lf
