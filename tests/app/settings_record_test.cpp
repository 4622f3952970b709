/*
 * Checks ApplyDefaultSettings: which fields it sets and which depend on the language picked in its
 * dialog or on the machine values in SettingsEnvironment. It also checks how the default port and
 * server name are derived. DefaultsFor starts from a record holding non-default values, so a field
 * the defaults skip shows up in the comparisons.
 */
#include "app/settings_record.h"

#include <gtest/gtest.h>

#include <string>

#include "app/port_rule.h"
#include "support/recording_prompts.h"

namespace lf {
namespace {

using test::RecordingPrompts;

SettingsRecord DefaultsFor(UiLanguage language, const SettingsEnvironment& environment) {
    SettingsRecord record;
    // Non-default values for fields the defaults must overwrite, plus reservedFlag 9, which they
    // must leave alone; reservedText gets reset to empty.
    record.reservedFlag = 9;
    record.reservedText = "old";
    record.port = 1;
    record.serverName = "old";
    record.selectedCategory = {0, 0, 0, 0, 1};
    RecordingPrompts prompts({language});
    ApplyDefaultSettings(record, prompts, environment);
    // The defaults ask for the language exactly once.
    EXPECT_EQ(prompts.languageDialogs, 1);
    return record;
}

TEST(SettingsDefaultsTest, EnglishDefaultsFollowTheMachine) {
    SettingsRecord record =
        DefaultsFor(UiLanguage::English, {"/snd/connect.wav", "/home/ann/Desktop", "ann"});

    EXPECT_EQ(record.interfaceLanguage, UiLanguage::English);
    EXPECT_EQ(record.soundFile, "/snd/connect.wav");
    // The log path joins the desktop folder and a fixed file name with one slash; the server name
    // is the login name plus "'s Web Server".
    EXPECT_EQ(record.logFilePath, "/home/ann/Desktop/Lanternfield Web Server Connection Log.txt");
    EXPECT_EQ(record.serverName, "ann's Web Server");
    // The last width is 80 in English and 100 in German.
    EXPECT_EQ(record.columnWidths[9], 80);
    EXPECT_EQ(record.reservedFlag, 9);  // defaults leave it alone
    EXPECT_EQ(record.reservedText, "");

    // Apart from what depends on the machine, the defaults are what a fresh record holds.
    SettingsRecord expected;
    expected.reservedFlag = 9;
    expected.soundFile = record.soundFile;
    expected.logFilePath = record.logFilePath;
    expected.serverName = record.serverName;
    EXPECT_EQ(record, expected);
}

TEST(SettingsDefaultsTest, FixedValues) {
    // An empty environment, so only values that do not depend on the machine are checked.
    SettingsRecord record = DefaultsFor(UiLanguage::English, {});
    EXPECT_EQ(record.dateTimeFormat, "%Y.%MY.%D - %H24:%MN:%S.%MS");
    EXPECT_EQ(record.logLineFormat, "\\r\\n[%DAT]   %CIP (%CIPR)   %RC   %FR   %UA   %R   %E   %T");
    EXPECT_EQ(record.logInterval, 1u);
    EXPECT_EQ(record.port, 80);
    EXPECT_EQ(record.trayOnlyWhenMinimized, 1);
    EXPECT_EQ(record.noPathHacking, 1);
    EXPECT_EQ(record.connectSound, 1);
    EXPECT_EQ(record.windowRect, WindowRect{});
    EXPECT_EQ(record.columnOrder,
              (std::array<int32_t, kColumnSlots>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(record.columnWidths,
              (std::array<int32_t, kColumnSlots>{100, 100, 94, 120, 130, 130, 130, 160, 70, 80}));
    EXPECT_EQ(record.selectedCategory, (std::array<uint8_t, 5>{1, 0, 0, 0, 0}));
}

TEST(SettingsDefaultsTest, LanguageAndMissingMachineValues) {
    struct Case {
        const char* what;
        UiLanguage language;
        SettingsEnvironment environment;
        const char* soundFile;
        const char* logFilePath;
        const char* serverName;
        int32_t lastWidth;
    };
    // Without a desktop folder the log path stays empty, and without a login name the server name
    // is a fixed phrase in the chosen language. A desktop of "/" gives "/" plus the file name,
    // with no doubled slash.
    const Case cases[] = {
        {"English, nothing known", UiLanguage::English, {}, "", "", "My Web Server", 80},
        {"German, nothing known", UiLanguage::German, {}, "", "", "Mein Web Server", 100},
        {"German with a desktop",
         UiLanguage::German,
         {"", "/home/jörg/Schreibtisch", "jörg"},
         "",
         "/home/jörg/Schreibtisch/Lanternfield Web Server Anschluß-Maschinenbordbuch.txt",
         "jörg's Web Server",
         100},
        {"desktop with a trailing slash",
         UiLanguage::English,
         {"", "/", ""},
         "",
         "/Lanternfield Web Server Connection Log.txt",
         "My Web Server",
         80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsRecord record = DefaultsFor(c.language, c.environment);
        EXPECT_EQ(record.interfaceLanguage, c.language);
        EXPECT_EQ(record.soundFile, c.soundFile);
        EXPECT_EQ(record.logFilePath, c.logFilePath);
        EXPECT_EQ(record.serverName, c.serverName);
        EXPECT_EQ(record.columnWidths[9], c.lastWidth);
    }
}

TEST(SettingsDefaultsTest, TheFirstStartsPortIsOneThisUserMayListenOn) {
    struct Case {
        const char* description;
        platform::PortPrivileges privileges;
        uint16_t port;
    };
    // The port is 80 when the user is privileged or the lowest port an ordinary user may bind is
    // 80. It is 8080 when that lowest port is 81 or 1024.
    const Case cases[] = {
        {"root or the capability", {true, 1024}, 80},
        {"an ordinary user on Debian", {false, 1024}, 8080},
        {"an ordinary user where the system lets port 80 be", {false, 80}, 80},
        {"an ordinary user where the system starts at 81", {false, 81}, 8080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        SettingsEnvironment environment;
        environment.port = FirstStartPort(c.privileges);
        EXPECT_EQ(DefaultsFor(UiLanguage::English, environment).port, c.port);
    }
}

TEST(SettingsDefaultsTest, LongLoginNamesAreCutWithoutSplittingACharacter) {
    SettingsEnvironment environment;
    environment.loginName = std::string(300, 'a');
    // The login name is cut to 256 bytes before the suffix is added, so 300 letters keep 256.
    EXPECT_EQ(DefaultServerName(environment, UiLanguage::English),
              std::string(256, 'a') + "'s Web Server");
    environment.loginName = std::string(255, 'a') + "ö" + "b";  // "ö" spans bytes 256 and 257
    // Byte 256 would fall inside the two-byte character, so the cut moves back to 255 bytes,
    // dropping the whole character and the b after it.
    EXPECT_EQ(DefaultServerName(environment, UiLanguage::English),
              std::string(255, 'a') + "'s Web Server");
}

}  // namespace
}  // namespace lf
