/*
 * Checks the headless command-line parser: how flags take values, which arguments and combinations
 * are refused with which message, and what the usage and version texts contain.
 */
#include "app/headless_options.h"

#include <gtest/gtest.h>

namespace lf {
namespace {

TEST(HeadlessOptionsTest, ValuesComeAfterABlankOrAnEqualsSign) {
    // Values follow either as the next argument or after an equals sign, and flags without values
    // stand alone. This mix covers every flag except --https, --cert, --key, help and version.
    HeadlessParse parse = ParseHeadlessArguments(
        {"--folder", "/srv/www", "--port=8080", "--interface=127.0.0.1", "--name", "a=b",
         "--password-file=/p", "--log", "/l", "--language=de", "--no-folder-contents",
         "--allow-path-hacking", "--filter", "--receive=/in box", "--phone-pages", "--zip",
         "--mime-types"});
    ASSERT_EQ(parse.error, "");
    const HeadlessOptions& options = parse.options;
    EXPECT_EQ(options.folder, "/srv/www");
    EXPECT_EQ(options.port, 8080u);
    EXPECT_EQ(options.interfaceAddress, "127.0.0.1");
    EXPECT_EQ(options.serverName, "a=b");  // only the flag's own "=" splits
    EXPECT_EQ(options.passwordFile, "/p");
    EXPECT_EQ(options.logFile, "/l");
    EXPECT_EQ(options.language, UiLanguage::German);
    EXPECT_TRUE(options.noFolderContents && options.allowPathHacking && options.filter);
    // The value after the equals sign keeps its blank.
    EXPECT_EQ(options.receiveFolder, "/in box");
    // --zip sets folderArchives and --mime-types sets systemFileTypes.
    EXPECT_TRUE(options.phonePages && options.folderArchives && options.systemFileTypes);
    // Options not given keep their defaults.
    EXPECT_FALSE(options.byteRanges);
    EXPECT_FALSE(options.showHelp || options.showVersion);
    EXPECT_FALSE(options.https || options.certificateFile || options.keyFile);
}

TEST(HeadlessOptionsTest, HttpsComesWithOurCertificateOrBothOfTheUsersFiles) {
    EXPECT_TRUE(ParseHeadlessArguments({"--https"}).options.https);
    // Both files named, without --https, are accepted, one value after an equals sign and one
    // after a blank.
    HeadlessParse parse = ParseHeadlessArguments({"--cert=/etc/c.pem", "--key", "/etc/k.pem"});
    ASSERT_EQ(parse.error, "");
    EXPECT_EQ(parse.options.certificateFile, "/etc/c.pem");
    EXPECT_EQ(parse.options.keyFile, "/etc/k.pem");
}

TEST(HeadlessOptionsTest, MistakesAreNamed) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // Ports outside 1 to 65535 and empty values are refused with the given text quoted back. Flags
    // that take no value refuse an equals sign. --cert and --key must come as a pair, with or
    // without --https.
    const Case cases[] = {
        {{"--port", "65536"}, "--port takes a number from 1 to 65535, not \"65536\""},
        {{"--port=-1"}, "--port takes a number from 1 to 65535, not \"-1\""},
        {{"--port="}, "--port takes a number from 1 to 65535, not \"\""},
        {{"--port"}, "--port needs a value"},
        {{"--language", "fr"}, "--language takes en or de, not \"fr\""},
        {{"--folder="}, "--folder needs a path (--folder / serves the whole machine)"},
        {{"--filter=yes"}, "--filter takes no value"},
        {{"--receive"}, "--receive needs a value"},
        {{"--receive="}, "--receive needs a folder"},
        {{"--zip=1"}, "--zip takes no value"},
        {{"--https=1"}, "--https takes no value"},
        {{"--cert", "/c.pem"}, "--cert and --key go together: name both files, or neither"},
        {{"--https", "--key=/k.pem"}, "--cert and --key go together: name both files, or neither"},
        {{"--cert=", "--key=/k"}, "--cert and --key need a file each"},
        {{"--colour"}, "unknown argument \"--colour\" (see --help)"},
        {{"/srv/www"}, "unknown argument \"/srv/www\" (see --help)"},
        {{"--folder", "/a", "-x", "--port", "nine"}, "unknown argument \"-x\" (see --help)"},
    };
    for (const Case& c : cases) {
        // The trace names only the first argument, so the several --port cases are told apart by
        // their messages alone.
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(ParseHeadlessArguments(c.arguments).error, c.error);
    }
}

TEST(HeadlessOptionsTest, HelpListsEveryFlagAndVersionNamesTheProgram) {
    EXPECT_TRUE(ParseHeadlessArguments({"-h"}).options.showHelp);
    EXPECT_TRUE(ParseHeadlessArguments({"--version"}).options.showVersion);
    std::string usage = HeadlessUsage();
    for (const char* flag :
         {"--folder PATH", "--port N", "--interface ADDR", "--name TEXT", "--password-file FILE",
          "--no-folder-contents", "--allow-path-hacking", "--filter", "--log FILE", "--receive DIR",
          "--phone-pages", "--zip", "--mime-types", "--https", "--cert FILE", "--key FILE",
          "--language en|de", "--version", "--help"}) {
        // Each flag must appear with two blanks before it and one after, as at the start of a
        // usage line, so a mention inside another flag's text does not count.
        EXPECT_NE(usage.find(std::string("  ") + flag + " "), std::string::npos) << flag;
    }
    // The default port is said, since a first start's depends on this user's privileges.
    EXPECT_NE(usage.find("8080 where this user may not listen on port 80"), std::string::npos);
    EXPECT_EQ(HeadlessVersion(), "lanternfield-headless 1.0 (Lanternfield Web Server)\n");
}

}  // namespace
}  // namespace lf
