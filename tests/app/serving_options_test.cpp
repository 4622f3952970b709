/*
 * Checks that ServingOptionsFrom turns a settings record and the app's own options into
 * ServingOptions. One test copies a filled record field by field. The other changes one setting at
 * a time from the defaults and diffs the result against a default build through a table of
 * per-field comparers, so each setting must move its own option and nothing else. NamesEveryField
 * and a static_assert keep that table in step with the struct, so a new field can't slip past the
 * diff.
 */
#include "app/serving_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "app/endpoints.h"
#include "app/machine_file_types.h"

namespace lf {
namespace {

TEST(ServingOptionsFromTest, CopiesTheServingSettings) {
    SettingsRecord record;
    record.servedFolder = "/srv/www";
    record.serverName = "Srv";
    record.accessPasswordBox = "0123abcd";
    record.noFolderContents = 1;
    record.noPathHacking = 0;
    record.restrictByFiltering = 1;
    record.connectSound = 0;
    record.localInterface = "127.0.0.1";
    record.port = 8080;
    record.interfaceLanguage = UiLanguage::German;
    record.dateTimeFormat = "%D";
    record.noReverseResolve = 1;
    record.autoClearFinished = 1;
    record.noClientSorting = 1;

    // Own options are empty, so only the record's values can show up.
    ServingOptions options = ServingOptionsFrom(record, {});
    EXPECT_EQ(options.servedFolder, "/srv/www");
    EXPECT_EQ(options.serverName, "Srv");
    // The record's password value passes through unchanged as the digest.
    EXPECT_EQ(options.passwordDigest, "0123abcd");
    EXPECT_TRUE(options.noFolderContents);
    EXPECT_FALSE(options.noPathHacking);
    EXPECT_TRUE(options.restrictByFiltering);
    EXPECT_FALSE(options.connectSound);
    EXPECT_EQ(options.localInterface, "127.0.0.1");
    EXPECT_EQ(options.port, 8080u);
    EXPECT_EQ(options.language, UiLanguage::German);
    EXPECT_EQ(options.dateTimeFormat, "%D");
    EXPECT_TRUE(options.noReverseResolve);
    EXPECT_TRUE(options.autoClearFinished);
    EXPECT_TRUE(options.noClientSorting);

    // A fresh record serves as ServingOptions does by itself.
    ServingOptions fresh = ServingOptionsFrom(SettingsRecord{}, {});
    ServingOptions plain;
    EXPECT_EQ(fresh.noPathHacking, plain.noPathHacking);
    EXPECT_EQ(fresh.connectSound, plain.connectSound);
    EXPECT_EQ(fresh.port, plain.port);
    EXPECT_EQ(fresh.dateTimeFormat, plain.dateTimeFormat);
}

// Compares one member, named by a pointer-to-member template argument, using ==, so every field
// type in the table must support ==.
template <auto field>
bool Same(const ServingOptions& a, const ServingOptions& b) {
    return a.*field == b.*field;
}

// One row per ServingOptions field: its name, used in the reported sets, and the comparer for that
// field.
struct OptionsField {
    const char* name;
    bool (*same)(const ServingOptions&, const ServingOptions&);
};

// ChangedFields reports by these names, and the cases below name options with the same strings, so
// a spelling slip here shows up as an unexpected change.
constexpr OptionsField kOptionsFields[] = {
    {"servedFolder", Same<&ServingOptions::servedFolder>},
    {"serverName", Same<&ServingOptions::serverName>},
    {"passwordDigest", Same<&ServingOptions::passwordDigest>},
    {"noFolderContents", Same<&ServingOptions::noFolderContents>},
    {"noPathHacking", Same<&ServingOptions::noPathHacking>},
    {"restrictByFiltering", Same<&ServingOptions::restrictByFiltering>},
    {"connectSound", Same<&ServingOptions::connectSound>},
    {"localInterface", Same<&ServingOptions::localInterface>},
    {"port", Same<&ServingOptions::port>},
    {"language", Same<&ServingOptions::language>},
    {"dateTimeFormat", Same<&ServingOptions::dateTimeFormat>},
    {"noReverseResolve", Same<&ServingOptions::noReverseResolve>},
    {"autoClearFinished", Same<&ServingOptions::autoClearFinished>},
    {"noClientSorting", Same<&ServingOptions::noClientSorting>},
    {"automaticLogging", Same<&ServingOptions::automaticLogging>},
    {"logLineFormat", Same<&ServingOptions::logLineFormat>},
    {"logFilePath", Same<&ServingOptions::logFilePath>},
    {"byteRanges", Same<&ServingOptions::byteRanges>},
    {"receiveFolder", Same<&ServingOptions::receiveFolder>},
    {"phonePages", Same<&ServingOptions::phonePages>},
    {"folderArchives", Same<&ServingOptions::folderArchives>},
    {"systemFileTypes", Same<&ServingOptions::systemFileTypes>},
    {"systemFileTypeList", Same<&ServingOptions::systemFileTypeList>},
    {"https", Same<&ServingOptions::https>},
    {"productPageUrl", Same<&ServingOptions::productPageUrl>},
};

// Stops compiling when ServingOptions gains a field: list it above, and map it in a row below.
[[maybe_unused]] void NamesEveryField(const ServingOptions& options) {
    // A structured binding needs exactly one name per data member, so any added member breaks this
    // line.
    [[maybe_unused]] const auto& [servedFolder, serverName, passwordDigest, noFolderContents,
                                  noPathHacking, restrictByFiltering, connectSound, localInterface,
                                  port, language, dateTimeFormat, noReverseResolve,
                                  autoClearFinished, noClientSorting, automaticLogging,
                                  logLineFormat, logFilePath, byteRanges, receiveFolder, phonePages,
                                  folderArchives, systemFileTypes, systemFileTypeList, https,
                                  productPageUrl] = options;
}
// 25 is the binding's name count above; once a field is added to the binding, this fails until the
// table gets its row and the number is raised.
static_assert(std::size(kOptionsFields) == 25);

// Every row whose comparer sees a difference adds its name; for example, a record with port 8080
// against the defaults gives {"port"}.
std::set<std::string> ChangedFields(const ServingOptions& before, const ServingOptions& after) {
    std::set<std::string> changed;
    for (const OptionsField& field : kOptionsFields) {
        if (!field.same(before, after)) {
            changed.insert(field.name);
        }
    }
    return changed;
}

// Each setting, away from its default, moves its own option and no other; every option but the
// product page (read at start) and the HTTPS identity (which Start makes from the HTTPS
// options) comes from a setting.
TEST(ServingOptionsFromTest, EverySettingReachesItsOwnOption) {
    struct Case {
        const char* option;  // empty: the setting is none of the engine's
        std::function<void(SettingsRecord&, OwnOptions&)> change;
    };
    // The first 22 rows each name an option; the five rows with an empty name change a setting
    // that must leave every option as in plain, https included for the HTTPS settings.
    const Case cases[] = {
        {"servedFolder", [](SettingsRecord& r, OwnOptions&) { r.servedFolder = "/srv/www"; }},
        {"serverName", [](SettingsRecord& r, OwnOptions&) { r.serverName = "Srv"; }},
        {"passwordDigest", [](SettingsRecord& r, OwnOptions&) { r.accessPasswordBox = "0123"; }},
        {"noFolderContents", [](SettingsRecord& r, OwnOptions&) { r.noFolderContents = 1; }},
        {"noPathHacking", [](SettingsRecord& r, OwnOptions&) { r.noPathHacking = 0; }},
        {"restrictByFiltering", [](SettingsRecord& r, OwnOptions&) { r.restrictByFiltering = 1; }},
        {"connectSound", [](SettingsRecord& r, OwnOptions&) { r.connectSound = 0; }},
        {"localInterface", [](SettingsRecord& r, OwnOptions&) { r.localInterface = "127.0.0.1"; }},
        {"port", [](SettingsRecord& r, OwnOptions&) { r.port = 8080; }},
        {"language",
         [](SettingsRecord& r, OwnOptions&) { r.interfaceLanguage = UiLanguage::German; }},
        {"dateTimeFormat", [](SettingsRecord& r, OwnOptions&) { r.dateTimeFormat = "%D"; }},
        {"noReverseResolve", [](SettingsRecord& r, OwnOptions&) { r.noReverseResolve = 1; }},
        {"autoClearFinished", [](SettingsRecord& r, OwnOptions&) { r.autoClearFinished = 1; }},
        {"noClientSorting", [](SettingsRecord& r, OwnOptions&) { r.noClientSorting = 1; }},
        {"automaticLogging", [](SettingsRecord& r, OwnOptions&) { r.automaticLogging = 1; }},
        {"logLineFormat", [](SettingsRecord& r, OwnOptions&) { r.logLineFormat = "%RC"; }},
        {"logFilePath", [](SettingsRecord& r, OwnOptions&) { r.logFilePath = "/tmp/lf.log"; }},
        {"byteRanges", [](SettingsRecord&, OwnOptions& own) { own.byteRanges = true; }},
        {"receiveFolder", [](SettingsRecord&, OwnOptions& own) { own.receiveFolder = "/in"; }},
        {"phonePages", [](SettingsRecord&, OwnOptions& own) { own.phonePages = true; }},
        {"folderArchives", [](SettingsRecord&, OwnOptions& own) { own.folderArchives = true; }},
        {"systemFileTypes", [](SettingsRecord&, OwnOptions& own) { own.systemFileTypes = true; }},
        {"", [](SettingsRecord&, OwnOptions& own) { own.useHttps = true; }},
        {"", [](SettingsRecord&, OwnOptions& own) { own.certificateFile = own.keyFile = "/c"; }},
        {"", [](SettingsRecord& r, OwnOptions&) { r.soundFile = "/tmp/ding.wav"; }},
        {"", [](SettingsRecord& r, OwnOptions&) { r.trayIcon = 1; }},
        {"", [](SettingsRecord& r, OwnOptions&) { r.windowMaximized = 1; }},
    };
    // The baseline every case is diffed against.
    const ServingOptions plain = ServingOptionsFrom(SettingsRecord{}, OwnOptions{});
    EXPECT_EQ(plain.productPageUrl, ProductPageUrl());
    // The computer's list of file types is read once and comes with its option.
    std::set<std::string> reached{"productPageUrl", "https", "systemFileTypeList"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // A fresh record and fresh own options for each case, so only that case's change can
        // differ from plain.
        SettingsRecord record;
        OwnOptions own;
        c.change(record, own);
        const ServingOptions options = ServingOptionsFrom(record, own);
        std::set<std::string> changed = ChangedFields(plain, options);
        // The file type list must equal MachineFileTypes() when systemFileTypes is on and nullptr
        // otherwise; it is checked here, then dropped from the diff because it moves together with
        // that option.
        EXPECT_EQ(options.systemFileTypeList, own.systemFileTypes ? MachineFileTypes() : nullptr);
        changed.erase("systemFileTypeList");
        // An empty option name expects no change at all; any other name expects exactly that
        // field.
        EXPECT_EQ(changed,
                  *c.option == '\0' ? std::set<std::string>() : std::set<std::string>{c.option});
        reached.insert(changed.begin(), changed.end());
    }
    // Equals 25 only when the seeds and the cases together moved every field in the table.
    EXPECT_EQ(reached.size(), std::size(kOptionsFields));
}

}  // namespace
}  // namespace lf
