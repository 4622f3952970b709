/*
 * Checks the settings reader and writer against a file built by hand from the byte layout. The
 * file has a header, then each setting in a fixed order. The header holds a 16-byte signature, a
 * length-prefixed program name and two 32-bit version numbers. FileBytes writes little-endian
 * numbers and length-prefixed strings. GoldenFile uses it to spell out KnownRecord() and can
 * report where chosen fields begin, and the tests save, load, cut or patch those bytes. Each load
 * gets a RecordingPrompts, so a test can check the dialogs and messages in order, along with the
 * outcome: loaded, truncated or defaults.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/recording_prompts.h"
#include "support/test_support.h"

namespace lf {
namespace {

using test::RecordingPrompts;

// Builds file contents by hand, byte by byte.
struct FileBytes {
    std::string bytes;
    std::vector<size_t> stringLengthsAt;  // where each Str() put its length field

    // Appends only the low byte of each int, so callers pass values already split into bytes.
    void Raw(std::initializer_list<int> values) {
        for (int value : values) {
            bytes.push_back(static_cast<char>(value));
        }
    }
    void U8(uint8_t value) { bytes.push_back(static_cast<char>(value)); }
    // Low byte first: 8080 (0x1F90) becomes 0x90 then 0x1F; after int promotion, value >> 8 of a
    // uint16_t always fits in one byte.
    void U16(uint16_t value) { Raw({value & 0xFF, value >> 8}); }
    // Every number in the file is little-endian, so 300 becomes 2C 01 00 00.
    void U32(uint32_t value) {
        Raw({int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF),
             int(value >> 24)});
    }
    // Goes through the two's-complement bit pattern, so -10 gives F6 FF FF FF.
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    // Writes a length L that counts the terminating zero, then the text, then that zero:
    // Str("GET") gives 04 00 00 00 'G' 'E' 'T' 00, eight bytes. The length field's offset is saved
    // first, so tests can later overwrite just those four bytes.
    void Str(std::string_view text) {
        stringLengthsAt.push_back(bytes.size());
        U32(static_cast<uint32_t>(text.size() + 1));
        bytes.append(text);
        bytes.push_back('\0');
    }
};

// Uses distinctive values, such as a rectangle with a negative left edge, reversed column order
// and -1 in the last width slot. A field read from the wrong place or skipped then shows up when
// records are compared.
SettingsRecord KnownRecord() {
    SettingsRecord r;
    r.reservedFlag = 7;
    r.reservedText = "r";
    r.dateTimeFormat = "%D";
    r.interfaceLanguage = UiLanguage::German;
    r.trayIcon = 1;
    r.trayOnlyWhenMinimized = 0;
    r.hideWhenMinimized = 1;
    r.startMinimized = 0;
    r.minimizeOnClose = 1;
    r.agreementAccepted = 1;
    r.useWindowsColors = 0;
    r.windowRect = {-10, 20, 1930, 1080};
    r.windowMaximized = 2;
    r.resolverText = "host";
    r.rangeFromText = "10.0.0.1";
    r.rangeToText = "10.0.0.9";
    r.selectedCategory = {0, 0, 1, 0, 0};
    r.packetStringEntry1 = "GET";
    r.packetStringEntry2 = "";
    r.profileFolder = "/p/";
    r.extensionEntry1 = "html";
    r.extensionEntry2 = "exe";
    r.minimizeOnEscape = 1;
    r.soundFile = "/s.wav";
    r.restrictByFiltering = 1;
    r.noFolderContents = 0;
    r.noPathHacking = 1;
    r.accessPasswordBox = "0123abcd";
    r.serverName = "Srv";
    r.connectSound = 0;
    r.servedFolder = "/srv/www";
    r.localInterface = "127.0.0.1";
    r.port = 8080;
    r.columnOrder = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    r.columnWidths = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1};
    r.autoStart = 1;
    r.autoClearFinished = 0;
    r.noReverseResolve = 1;
    r.automaticLogging = 1;
    r.logFilePath = "/l.txt";
    r.logInterval = 300;
    r.logLineFormat = "%CIP";
    r.logListScrollPosition = 42;
    r.noClientSorting = 1;
    r.firstRunDone = 1;
    return r;
}

// Byte offsets into GoldenFile()'s output, filled only when a caller passes a pointer.
// accessPasswordBox and serverName point at the string's length field, columnWidths at the first
// width.
struct GoldenOffsets {
    std::vector<size_t> stringLengths;  // every string's length field after the header
    size_t accessPasswordBox = 0;
    size_t serverName = 0;
    size_t columnWidths = 0;
};

// KnownRecord() as the file holds it, written from the layout rather than from the code.
std::string GoldenFile(GoldenOffsets* offsets = nullptr) {
    FileBytes f;
    // The 16-byte signature, copied as it stands; the rejection test alters its last byte.
    f.Raw({0x7C, 0x55, 0xD3, 0x92, 0x6E, 0x94, 0x45, 0x48,  //
           0xA5, 0x51, 0xF5, 0xF1, 0xD0, 0xAF, 0xE4, 0x40});
    // Name length 24 is the 23 characters plus the zero written after them, so the name fills
    // offsets 20 to 43.
    f.Raw({24, 0, 0, 0});
    f.bytes += std::string("Lanternfield Web Server") + '\0';
    // Version as two 32-bit numbers: major 1 at offset 44 and minor 0 at offset 48. The version
    // tests patch the low byte of each.
    f.Raw({1, 0, 0, 0, 0, 0, 0, 0});
    // Sixteen zero bytes at offsets 52 to 67; cutting the file inside them counts as truncated,
    // not rejected.
    f.bytes.append(16, '\0');
    EXPECT_EQ(f.bytes.size(), 68u);  // the fields start here

    f.U8(7);                          // reserved flag
    f.Str("r");                       // reserved text
    f.Str("%D");                      // date/time format
    // German is stored as the 16-bit value 1.
    f.U16(1);                         // interface language
    f.Raw({1, 0, 1, 0, 1});           // tray, only minimized, hide, start min, close
    f.Raw({1, 0});                    // agreement, Windows colours
    f.Raw({0xF6, 0xFF, 0xFF, 0xFF});  // left -10
    f.I32(20);                        // top
    f.Raw({0x8A, 0x07, 0, 0});        // right 1930
    f.I32(1080);                      // bottom
    // The maximized value takes four bytes, while the flags before it take one byte each.
    f.U32(2);                         // maximized
    f.Str("host");                    // resolver
    f.Str("10.0.0.1");                // range From
    f.Str("10.0.0.9");                // range To
    f.Raw({0, 0, 1, 0, 0});           // selected category
    f.Str("GET");                     // packet entry 1
    // Recorded by hand because this empty string is written with Raw, which keeps the list at one
    // entry per string, 17 in all.
    f.stringLengthsAt.push_back(f.bytes.size());
    f.Raw({1, 0, 0, 0, 0});  // packet entry 2, empty: L = 1 and one zero
    f.Str("/p/");            // profile folder
    f.Str("html");           // extension entry 1
    f.Str("exe");            // extension entry 2
    f.U8(1);                 // minimize on Escape
    f.Str("/s.wav");         // sound file
    f.Raw({1, 0, 1});        // restrict, no folder contents, no path hacking
    // Taken just before Str, so the offset points at the length field rather than the text.
    if (offsets) {
        offsets->accessPasswordBox = f.bytes.size();
    }
    f.Str("0123abcd");  // access password box
    if (offsets) {
        offsets->serverName = f.bytes.size();
    }
    f.Str("Srv");         // server name
    f.U8(0);              // connect sound
    f.Str("/srv/www");    // served folder
    f.Str("127.0.0.1");   // local interface
    // 0x1F90 = 31 × 256 + 144 = 8080.
    f.Raw({0x90, 0x1F});  // port 8080
    // Ten order slots from the record, then 40 zero bytes for slots 10 to 19, so the array takes
    // 20 four-byte slots (80 bytes).
    for (int slot : {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}) {
        f.I32(slot);
    }
    f.bytes.append(40, '\0');
    if (offsets) {
        offsets->columnWidths = f.bytes.size();
    }
    // Widths also fill 20 slots: ten values, 36 zero bytes for nine more, and -1 in the last slot.
    for (int width : {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}) {
        f.I32(width);
    }
    f.bytes.append(36, '\0');
    f.Raw({0xFF, 0xFF, 0xFF, 0xFF});  // slot 20: -1
    f.Raw({1, 0, 1, 1});              // auto start, auto clear, no reverse resolve, logging
    f.Str("/l.txt");                  // log file path
    f.Raw({0x2C, 0x01, 0, 0});        // log interval 300
    f.Str("%CIP");                    // log line format
    f.U32(42);                        // scroll position
    // firstRunDone is the file's last byte, so any cut drops it; the cut tests depend on that.
    f.Raw({1, 1});                    // no client sorting, first run done
    // Copied at the end, once all 17 string offsets are known.
    if (offsets) {
        offsets->stringLengths = f.stringLengthsAt;
    }
    return f.bytes;
}

// Machine values passed to every load and to the defaults: sound file, desktop folder and login
// name, in that order, as the defaults tests show them used.
const SettingsEnvironment kEnvironment{"/snd/connect.wav", "/home/ann/Desktop", "ann"};

// What a load that falls back to defaults must produce: default RecordingPrompts and the same
// kEnvironment that the fixture's Load passes.
SettingsRecord EnglishDefaults() {
    SettingsRecord record;
    RecordingPrompts prompts;
    ApplyDefaultSettings(record, prompts, kEnvironment);
    return record;
}

// Expected event strings: "inform:" marks a message, "ask" with the button caption marks a
// question; a load must raise these exactly.
constexpr const char* kNotOfThisProgram =
    "inform: The saved settings file is not of this program, default settings will be used.";
constexpr const char* kNotOfMaker =
    "inform: The saved settings file is not of Lanternfield Software, default settings will be "
    "used.";
constexpr const char* kNotSettingsFile =
    "inform: The saved settings file is either not of this program, or is not a saved settings "
    "file, default settings will be used.";
// The German texts are compared word for word, so a change in the program's wording must be made
// here as well.
constexpr const char* kGermanNotOfThisProgram =
    "inform: Die gespeicherten Einstellungen, die Datei nicht von diesem Programm, "
    "Standardannahmen ist, werden benutzt.";
constexpr const char* kGermanNotSettingsFile =
    "inform: Die Datei, welche die gespeicherten Einstellungen enthält, ist entweder von einem "
    "anderen Lanternfield Programm oder wird nicht gebildet, um Programmeinstellungen zu "
    "speichern, die Default-Werte wird verwendet.";
constexpr const char* kAskLoadAnyway =
    "ask [Load anyway?]: The saved settings file is not of this version, load anyway?";
constexpr const char* kGermanAskLoadAnyway =
    "ask [Last irgendwie?]: Die gespeicherte Einstellungen Datei ist nicht von dieser Version, "
    "Last irgendwie?";

// Each test gets its own temporary folder. Write puts the file at the one path Load reads, so
// tests that write in a loop overwrite the same file each time.
class SettingsFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& contents) { return folder_.WriteFile("lf.LFS", contents); }
    // Kept separate from Write so a test can save or load where no file exists yet.
    std::string Path() const { return folder_.path() + "/lf.LFS"; }

    SettingsLoadOutcome Load(SettingsRecord& record, RecordingPrompts& prompts) {
        return LoadSettings(record, Path(), prompts, kEnvironment);
    }

    test::TempFolder folder_;
};

// The saved bytes must equal the hand-built file exactly, so a change to field order, width or
// string encoding in SaveSettings fails here.
TEST_F(SettingsFileTest, SavesTheLayoutByteForByte) {
    ASSERT_TRUE(SaveSettings(KnownRecord(), Path()));
    EXPECT_EQ(test::ReadWholeFile(Path()), GoldenFile());
}

// The reverse direction: hand-built bytes load as KnownRecord(), and a matching header raises no
// dialog at all.
TEST_F(SettingsFileTest, LoadsAHandBuiltFile) {
    Write(GoldenFile());
    SettingsRecord record;
    RecordingPrompts prompts;
    EXPECT_EQ(Load(record, prompts), SettingsLoadOutcome::Loaded);
    EXPECT_EQ(record, KnownRecord());
    EXPECT_TRUE(prompts.events.empty());
}

TEST_F(SettingsFileTest, RoundTripsEveryFieldAndReplacesTheOldFile) {
    Write(std::string(5000, 'x'));  // a longer old file must not leave a tail
    SettingsRecord record = KnownRecord();
    // 0xBEEF is no named language; the 16-bit field must still carry it through unchanged.
    record.interfaceLanguage = static_cast<UiLanguage>(0xBEEF);
    record.reservedFlag = 0xFF;
    // Extreme values check that signed and unsigned 32-bit fields keep every bit.
    record.windowRect = {INT32_MIN, INT32_MAX, -1, 0};
    record.windowMaximized = UINT32_MAX;
    record.logInterval = UINT32_MAX;
    record.logListScrollPosition = 0x12345678;
    record.port = 65535;
    // Holds a multi-byte UTF-8 character, and Str's L counts bytes, not characters.
    record.serverName = "Jörg's Web Server";
    record.logFilePath = std::string(999'999, 'a');  // the longest string a load accepts
    // i * 7 - 50 runs from -50 to 83 over 20 slots, so negative orders and widths up to 19000 are
    // covered.
    for (size_t i = 0; i < kColumnSlots; ++i) {
        record.columnOrder[i] = static_cast<int32_t>(i * 7 - 50);
        record.columnWidths[i] = static_cast<int32_t>(i * 1000);
    }
    ASSERT_TRUE(SaveSettings(record, Path()));

    SettingsRecord loaded;
    RecordingPrompts prompts;
    EXPECT_EQ(Load(loaded, prompts), SettingsLoadOutcome::Loaded);
    EXPECT_EQ(loaded, record);
    EXPECT_TRUE(prompts.events.empty());
}

// After two saves in a row, the folder must hold the single settings file and nothing else, with
// mode 0600.
TEST_F(SettingsFileTest, SavingLeavesOnlyTheFileReadableByItsOwner) {
    ASSERT_TRUE(SaveSettings(KnownRecord(), Path()));
    ASSERT_TRUE(SaveSettings(SettingsRecord{}, Path()));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"lf.LFS"});
    struct stat info {};
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// SaveSettings reports failure only through its return value and must not create the missing
// folder.
TEST_F(SettingsFileTest, SavingWhereNoFileCanBeMadeFailsQuietly) {
    std::string path = folder_.path() + "/missing/lf.LFS";
    EXPECT_FALSE(SaveSettings(KnownRecord(), path));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() + "/missing"));
}

TEST_F(SettingsFileTest, NoFileGivesDefaultsAfterOneLanguageDialog) {
    // Both passes share one fixture; the second puts a folder where the file would be, which must
    // count the same as no file.
    for (bool folderInTheWay : {false, true}) {
        SCOPED_TRACE(folderInTheWay ? "a folder at the path" : "no file");
        if (folderInTheWay) {
            folder_.MakeFolder("lf.LFS");
        }
        // Starting from KnownRecord() shows the defaults overwrite what was there; every field
        // ends as in EnglishDefaults() except reservedFlag.
        SettingsRecord record = KnownRecord();
        RecordingPrompts prompts;
        EXPECT_EQ(Load(record, prompts), SettingsLoadOutcome::Defaults);
        // A missing file raises no message, only the one language dialog that the defaults ask
        // for.
        EXPECT_EQ(prompts.events, std::vector<std::string>{"language"});
        SettingsRecord expected = EnglishDefaults();
        expected.reservedFlag = 7;  // defaults leave it alone
        EXPECT_EQ(record, expected);
    }
}

TEST_F(SettingsFileTest, RejectedFilesGiveOneMessageAndDefaults) {
    std::string golden = GoldenFile();
    std::string foreignSignature = golden;
    // Only the last signature byte changes.
    foreignSignature[15] = 0x41;
    std::string otherName = golden;
    // Offset 37 is 20 + 17, where the name's last six characters start, so the length field and
    // file size stay the same.
    otherName.replace(37, 6, "Filter");  // "Lanternfield Web Filter"
    // Signature, then a 17-byte length-prefixed name that is a prefix of the real one, then the
    // file from the version onward, so only the name differs.
    std::string shorterName = golden.substr(0, 16);
    FileBytes namePart;
    namePart.Str("Lanternfield Web");
    shorterName += namePart.bytes + golden.substr(44);
    std::string absurdNameLength = golden;
    absurdNameLength.replace(16, 4, std::string("\x41\x42\x0F\x00", 4));  // 1,000,001

    struct Case {
        const char* what;
        std::string contents;
        UiLanguage language;
        const char* message;
    };
    // For a foreign signature the German text is the not-this-program message, not a translation
    // of kNotOfMaker; the table pins that difference.
    const Case cases[] = {
        {"empty file", "", UiLanguage::English, kNotOfThisProgram},
        {"shorter than the signature", golden.substr(0, 15), UiLanguage::English,
         kNotOfThisProgram},
        {"shorter than the signature, German", golden.substr(0, 3), UiLanguage::German,
         kGermanNotOfThisProgram},
        {"foreign signature", foreignSignature, UiLanguage::English, kNotOfMaker},
        {"foreign signature, German", foreignSignature, UiLanguage::German,
         kGermanNotOfThisProgram},
        {"other program name", otherName, UiLanguage::English, kNotSettingsFile},
        {"shorter program name", shorterName, UiLanguage::English, kNotSettingsFile},
        {"other program name, German", otherName, UiLanguage::German, kGermanNotSettingsFile},
        {"absurd name length", absurdNameLength, UiLanguage::English, kNotSettingsFile},
        {"signature only", golden.substr(0, 16), UiLanguage::English, kNotSettingsFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.contents);
        SettingsRecord record;
        // The message follows the language picked first; the defaults ask a second time.
        RecordingPrompts prompts({c.language, UiLanguage::English});
        // Every rejection ends in Defaults equal to EnglishDefaults(), because the second language
        // pick is English.
        EXPECT_EQ(Load(record, prompts), SettingsLoadOutcome::Defaults);
        EXPECT_EQ(prompts.events, (std::vector<std::string>{"language", c.message, "language"}));
        EXPECT_EQ(record, EnglishDefaults());
    }
}

// Offsets 20 to 42 hold the 23 name characters; replacing them in mixed case keeps the length
// field valid, and the file must still load with no dialog.
TEST_F(SettingsFileTest, ProgramNameIsComparedWithoutCase) {
    std::string file = GoldenFile();
    file.replace(20, 23, "LANTERNFIELD web SERVER");
    Write(file);
    SettingsRecord record;
    RecordingPrompts prompts;
    EXPECT_EQ(Load(record, prompts), SettingsLoadOutcome::Loaded);
    EXPECT_EQ(record, KnownRecord());
    EXPECT_TRUE(prompts.events.empty());
}

// Offset 48 is the low byte of the minor version, offset 44 that of the major version.
TEST_F(SettingsFileTest, OtherVersionAsksWhetherToLoadAnyway) {
    std::string version11 = GoldenFile();
    version11[48] = 1;  // minor 1: "1.1"
    std::string version2 = GoldenFile();
    version2[44] = 2;  // "2.0"
    struct Case {
        const char* what;
        std::string contents;
        UiLanguage language;
        bool answer;
        const char* question;
    };
    const Case cases[] = {
        {"1.1, Yes", version11, UiLanguage::English, true, kAskLoadAnyway},
        {"1.1, No", version11, UiLanguage::English, false, kAskLoadAnyway},
        {"2.0, Yes, German", version2, UiLanguage::German, true, kGermanAskLoadAnyway},
        {"2.0, No, German", version2, UiLanguage::German, false, kGermanAskLoadAnyway},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.contents);
        SettingsRecord record;
        // The second argument is the answer to the load-anyway question.
        RecordingPrompts prompts({c.language, UiLanguage::English}, c.answer);
        SettingsLoadOutcome outcome = Load(record, prompts);
        // Yes loads the whole file after the question; No falls back to defaults, which ask for
        // the language a second time.
        if (c.answer) {
            EXPECT_EQ(outcome, SettingsLoadOutcome::Loaded);
            EXPECT_EQ(record, KnownRecord());
            EXPECT_EQ(prompts.events, (std::vector<std::string>{"language", c.question}));
        } else {
            EXPECT_EQ(outcome, SettingsLoadOutcome::Defaults);
            EXPECT_EQ(record, EnglishDefaults());
            EXPECT_EQ(prompts.events,
                      (std::vector<std::string>{"language", c.question, "language"}));
        }
    }
}

// Cutting 40 bytes into the widths leaves ten of the 20 widths present. Yet the expected record
// takes the whole array from a fresh record, so a partly read array must not be kept.
TEST_F(SettingsFileTest, FileCutInTheColumnWidthsKeepsTheFieldsBeforeIt) {
    GoldenOffsets at;
    std::string golden = GoldenFile(&at);
    Write(golden.substr(0, at.columnWidths + 40));
    SettingsRecord record;
    RecordingPrompts prompts;
    EXPECT_EQ(Load(record, prompts), SettingsLoadOutcome::Truncated);
    EXPECT_TRUE(prompts.events.empty());

    // Everything up to the column order comes from the file; the rest is as it was.
    SettingsRecord expected = KnownRecord();
    const SettingsRecord fresh;
    expected.columnWidths = fresh.columnWidths;
    expected.autoStart = fresh.autoStart;
    expected.autoClearFinished = fresh.autoClearFinished;
    expected.noReverseResolve = fresh.noReverseResolve;
    expected.automaticLogging = fresh.automaticLogging;
    expected.logFilePath = fresh.logFilePath;
    expected.logInterval = fresh.logInterval;
    expected.logLineFormat = fresh.logLineFormat;
    expected.logListScrollPosition = fresh.logListScrollPosition;
    expected.noClientSorting = fresh.noClientSorting;
    expected.firstRunDone = fresh.firstRunDone;
    EXPECT_EQ(record, expected);
}

// Each case overwrites the server name's length field with a signed 32-bit value. 1,000,001 is one
// above the largest accepted length; 1,000,000 is accepted as a length but runs past the end of
// the file.
TEST_F(SettingsFileTest, AbsurdStringLengthEndsTheLoadThere) {
    GoldenOffsets at;
    const std::string golden = GoldenFile(&at);
    struct Case {
        const char* what;
        int32_t length;
    };
    const Case cases[] = {
        {"just above the limit", 1'000'001},
        {"far above", INT32_MAX},
        {"minus one", -1},
        {"most negative", INT32_MIN},
        {"within the limit but past the end", 1'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileBytes length;
        length.I32(c.length);
        std::string file = golden;
        file.replace(at.serverName, 4, length.bytes);
        Write(file);
        SettingsRecord record;
        RecordingPrompts prompts;
        EXPECT_EQ(Load(record, prompts), SettingsLoadOutcome::Truncated);
        EXPECT_TRUE(prompts.events.empty());
        // Fields before the bad string come from the file and the string itself ends empty. Fields
        // after it keep the fresh record's values (connectSound 1, port kDefaultPort), not
        // KnownRecord()'s 0 and 8080.
        EXPECT_EQ(record.accessPasswordBox, KnownRecord().accessPasswordBox);
        EXPECT_EQ(record.serverName, "");
        EXPECT_EQ(record.connectSound, 1);
        EXPECT_EQ(record.port, kDefaultPort);
    }
}

TEST_F(SettingsFileTest, StringsOfLengthZeroAndWithoutTheirZeroStillLoad) {
    GoldenOffsets at;
    std::string file = GoldenFile(&at);
    // Server name "Srv\0" stored as L = 3 without its zero, password as L = 0 with no bytes.
    file.replace(at.serverName, 8, std::string("\x03\x00\x00\x00Srv", 7));
    // Done after the server-name edit because the password lies earlier. Shrinking its 13 bytes
    // (L, eight characters, zero) to 4 first would move serverName's offset back by 9.
    file.replace(at.accessPasswordBox, 13, std::string(4, '\0'));
    Write(file);
    SettingsRecord record;
    RecordingPrompts prompts;
    EXPECT_EQ(Load(record, prompts), SettingsLoadOutcome::Loaded);
    // "Srv" still loads as "Srv", so a missing zero is accepted, and L = 0 gives an empty string.
    SettingsRecord expected = KnownRecord();
    expected.accessPasswordBox = "";
    EXPECT_EQ(record, expected);
}

TEST_F(SettingsFileTest, AStringTooLongToLoadBackEndsTheLoadThere) {
    SettingsRecord saved = KnownRecord();
    // SaveSettings writes a string the load refuses: one more character than the round-trip test's
    // longest string puts L one over the limit.
    saved.logFilePath = std::string(1'000'000, 'a');  // L = 1,000,001
    ASSERT_TRUE(SaveSettings(saved, Path()));
    SettingsRecord record;
    RecordingPrompts prompts;
    EXPECT_EQ(Load(record, prompts), SettingsLoadOutcome::Truncated);
    // automaticLogging comes just before logFilePath, so it still comes from the file;
    // logLineFormat comes after and stays at the fresh default.
    EXPECT_EQ(record.automaticLogging, 1);
    EXPECT_EQ(record.logFilePath, "");
    EXPECT_EQ(record.logLineFormat, kDefaultLogLineFormat);
}

TEST_F(SettingsFileTest, EveryCutOfTheFileLoadsWhatItCan) {
    const std::string golden = GoldenFile();
    for (size_t size = 0; size <= golden.size(); ++size) {
        SCOPED_TRACE("file cut to " + std::to_string(size) + " bytes");
        Write(golden.substr(0, size));
        SettingsRecord record;
        RecordingPrompts prompts;
        SettingsLoadOutcome outcome = Load(record, prompts);
        // Under 16 bytes the signature itself is incomplete.
        if (size < 16) {
            EXPECT_EQ(outcome, SettingsLoadOutcome::Defaults);
            EXPECT_EQ(prompts.events,
                      (std::vector<std::string>{"language", kNotOfThisProgram, "language"}));
        } else if (size < 44) {
            EXPECT_EQ(outcome, SettingsLoadOutcome::Defaults);
            EXPECT_EQ(prompts.events,
                      (std::vector<std::string>{"language", kNotSettingsFile, "language"}));
        } else if (size < 52) {
            EXPECT_EQ(outcome, SettingsLoadOutcome::Truncated);
            EXPECT_EQ(prompts.events, (std::vector<std::string>{"language", kAskLoadAnyway}));
        } else if (size < golden.size()) {
            EXPECT_EQ(outcome, SettingsLoadOutcome::Truncated);
            EXPECT_TRUE(prompts.events.empty());
        } else {
            EXPECT_EQ(outcome, SettingsLoadOutcome::Loaded);
            EXPECT_EQ(record, KnownRecord());
        }
        // firstRunDone is the last byte, so every cut leaves it at the fresh record's 0.
        if (size < golden.size()) {
            EXPECT_EQ(record.firstRunDone, 0);
        }
    }
}

// Every length field of the file set to a huge value in turn: the load stops there quietly and
// never tries to take that much memory (the fuzz run limits a single allocation to 64 MiB).
TEST_F(SettingsFileTest, HugeLengthInAnyStringEndsTheLoadThere) {
    GoldenOffsets at;
    const std::string golden = GoldenFile(&at);
    // One length field per string after the header, the empty packet entry included.
    ASSERT_EQ(at.stringLengths.size(), 17u);
    for (size_t field = 0; field < at.stringLengths.size(); ++field) {
        // 0x80000000 and 0xFFFFFFFF are negative when read as signed 32-bit values; they must be
        // rejected just like the large positive ones.
        for (uint32_t huge : {1'000'001u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
            SCOPED_TRACE("string " + std::to_string(field) + " length " + std::to_string(huge));
            FileBytes length;
            length.U32(huge);
            std::string file = golden;
            file.replace(at.stringLengths[field], 4, length.bytes);
            Write(file);
            SettingsRecord record;
            RecordingPrompts prompts;
            EXPECT_EQ(Load(record, prompts), SettingsLoadOutcome::Truncated);
            EXPECT_TRUE(prompts.events.empty());
            // A stop at any string must leave the last field unread.
            EXPECT_EQ(record.firstRunDone, 0);
        }
    }
    // The program name's length comes first and rejects the file as not ours.
    for (uint32_t huge : {1'000'001u, 0xFFFFFFFFu}) {
        FileBytes length;
        length.U32(huge);
        std::string file = golden;
        // Offset 16 is the program name's length field, so a failure there is a header rejection
        // with messages and defaults, not a truncation.
        file.replace(16, 4, length.bytes);
        Write(file);
        SettingsRecord record;
        RecordingPrompts prompts;
        EXPECT_EQ(Load(record, prompts), SettingsLoadOutcome::Defaults);
        EXPECT_EQ(prompts.events,
                  (std::vector<std::string>{"language", kNotSettingsFile, "language"}));
    }
}

}  // namespace
}  // namespace lf
