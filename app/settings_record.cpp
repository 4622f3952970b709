/*
 * Builds the defaults of the settings record that depend on the machine or on the language, and
 * writes them into a record. SettingsEnvironment::OfThisMachine gathers the sound file, desktop
 * folder, login name and start port in one place. ApplyDefaultSettings then resets every field
 * except the reserved flag. Values that need neither the machine nor the language come from a
 * freshly constructed SettingsRecord. The prompts are asked for the language partway through, so
 * the log path, last column width and server name set afterwards follow the chosen language.
 */
#include "app/settings_record.h"

#include "app/app_texts.h"
#include "app/port_rule.h"
#include "platform/paths.h"

namespace lf {
namespace {

// The login name is cut to this many bytes before the server-name suffix is added.
constexpr size_t kMaxLoginNameBytes = 256;

// Cuts a UTF-8 text to at most `limit` bytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    size_t end = limit;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands just before a lead
    // byte; text[end] is in range because size exceeds limit here. Example: limit 3 on "ab"
    // followed by a three-byte character (five bytes). text[3] is a continuation byte, so end
    // becomes 2, and "ab" is returned.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

}  // namespace

SettingsEnvironment SettingsEnvironment::OfThisMachine() {
    SettingsEnvironment environment;
    environment.systemSoundFile = kBuiltInSoundFile;
    environment.desktopFolder = platform::DesktopFolder();
    environment.loginName = platform::LoginName();
    environment.port = FirstStartPort(platform::CurrentPortPrivileges());
    return environment;
}

std::string DefaultLogFilePath(const SettingsEnvironment& environment, UiLanguage language) {
    // An empty desktop folder gives an empty log path; the check also keeps path.back() below from
    // reading an empty string.
    if (environment.desktopFolder.empty()) {
        return {};
    }
    std::string path = environment.desktopFolder;
    // The separator is added only when missing, so "/home/u" and "/home/u/" both become "/home/u/"
    // followed by the file name in the chosen language.
    if (path.back() != '/') {
        path += '/';
    }
    return path.append(app_texts::kDefaultLogFileName.In(language));
}

std::string DefaultServerName(const SettingsEnvironment& environment, UiLanguage language) {
    // Without a login name, the translated fixed name is used. Otherwise the cut login name gets
    // the English suffix whatever the language.
    if (environment.loginName.empty()) {
        return std::string(app_texts::kDefaultServerName.In(language));
    }
    return CutUtf8(environment.loginName, kMaxLoginNameBytes) + "'s Web Server";
}

int32_t DefaultLastColumnWidth(UiLanguage language) {
    // Width of slot 9, the last used column; German gets 100 instead of the 80 a fresh record
    // holds.
    return language == UiLanguage::German ? 100 : 80;
}

void ApplyDefaultSettings(SettingsRecord& record, SettingsPrompts& prompts,
                          const SettingsEnvironment& environment) {
    // A default-constructed record supplies each default that depends on neither the machine nor
    // the language, so those values live only in the member initialisers.
    const SettingsRecord fresh;
    record.reservedText.clear();
    record.dateTimeFormat = fresh.dateTimeFormat;
    record.agreementAccepted = 0;
    record.useWindowsColors = 0;
    record.soundFile = environment.systemSoundFile;
    record.noClientSorting = 0;
    record.firstRunDone = 0;

    // This waits for the user; fields set after this line may follow the answer, and those set
    // before it do not.
    record.interfaceLanguage = prompts.ChooseLanguage();
    const UiLanguage language = record.interfaceLanguage;

    record.autoStart = 0;
    record.trayIcon = 0;
    record.trayOnlyWhenMinimized = 1;
    record.hideWhenMinimized = 0;
    record.startMinimized = 0;
    record.minimizeOnClose = 0;
    record.minimizeOnEscape = 0;
    record.automaticLogging = 0;
    record.logFilePath = DefaultLogFilePath(environment, language);
    record.logInterval = fresh.logInterval;
    record.logLineFormat = fresh.logLineFormat;
    record.windowRect = WindowRect{};
    record.windowMaximized = 0;
    record.restrictByFiltering = 0;
    record.noFolderContents = 0;
    record.noPathHacking = 1;
    record.accessPasswordBox.clear();
    record.connectSound = 1;
    record.servedFolder.clear();
    record.localInterface.clear();
    record.port = environment.port;
    record.columnOrder = fresh.columnOrder;
    record.columnWidths = fresh.columnWidths;
    // Only the last used slot is overridden after the fresh widths are copied; slots 10 to 19 stay
    // zero from the aggregate initialiser.
    record.columnWidths[9] = DefaultLastColumnWidth(language);
    record.serverName = DefaultServerName(environment, language);
    record.autoClearFinished = 0;
    record.noReverseResolve = 0;
    record.logListScrollPosition = 0;
    record.resolverText.clear();
    record.rangeFromText.clear();
    record.rangeToText.clear();
    record.packetStringEntry1.clear();
    record.packetStringEntry2.clear();
    record.extensionEntry1.clear();
    record.extensionEntry2.clear();
    record.profileFolder.clear();
    record.selectedCategory = fresh.selectedCategory;
}

}  // namespace lf
