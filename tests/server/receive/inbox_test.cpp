#include "server/receive/inbox.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "tests/support/test_support.h"

namespace lf {
namespace {

using test::NamesIn;
using test::TempFolder;

bool IsWholeUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > text.size()) {
            return false;
        }
        i += length;
    }
    return true;
}

std::optional<std::string> Receive(const Inbox& inbox, std::string_view clientName,
                                   std::string_view contents) {
    std::unique_ptr<InboxFile> file = inbox.Begin(clientName);
    if (!file || file->Write(contents) != InboxFile::Written::Ok) {
        return std::nullopt;
    }
    return file->Keep();
}

FolderSpaceReader FixedSpace(uint64_t available, uint64_t total) {
    return [=](const std::string&) { return std::optional<FolderSpace>({available, total}); };
}

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kMiB = uint64_t{1} << 20;

TEST(InboxTest, CleansClientNames) {
    std::string accents;
    for (int i = 0; i < 150; ++i) {
        accents += "\xC3\xA9";  // é: 300 bytes in all
    }
    struct Case {
        std::string client, stored;
    };
    const Case cases[] = {
        {"photo.jpg", "photo.jpg"},
        {"../x", "x"},
        {"../../etc/passwd", "passwd"},
        {"a/b", "b"},
        {"C:\\Users\\me\\report.pdf", "report.pdf"},
        {".hidden", "hidden"},
        {"...", "file"},
        {"..", "file"},
        {"dir/", "file"},
        {"", "file"},
        {"  spaced name.txt  ", "spaced name.txt"},
        {std::string("ctl\x01\x1f\x7fname\r\n", 12), "ctlname"},
        {std::string("nul\0byte", 8), "nulbyte"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt"},
        {accents, accents.substr(0, 254)},
        {std::string(300, 'a'), std::string(255, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        std::string stored = CleanReceivedName(c.client);
        EXPECT_EQ(stored, c.stored);
        EXPECT_LE(stored.size(), 255u);
        EXPECT_TRUE(IsWholeUtf8(stored));
    }
}

TEST(InboxTest, StoresTheBytesUnderTheNameAndNothingElse) {
    TempFolder folder;
    Inbox inbox(folder.path());
    std::string contents(3 * 1000 * 1000, 'x');
    contents[12345] = '\0';
    EXPECT_EQ(Receive(inbox, "../notes.txt", contents), "notes.txt");
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"notes.txt"});
    EXPECT_EQ(test::ReadWholeFile(folder.path() + "/notes.txt"), contents);
}

TEST(InboxTest, NeverWritesOverAFileAndNumbersTheName) {
    TempFolder folder;
    folder.WriteFile("a.txt", "first");
    folder.WriteFile("a (2).txt", "second");
    folder.WriteFile("notes", "old");
    Inbox inbox(folder.path());
    EXPECT_EQ(Receive(inbox, "a.txt", "third"), "a (3).txt");
    EXPECT_EQ(Receive(inbox, "a.txt", "fourth"), "a (4).txt");
    EXPECT_EQ(Receive(inbox, "notes", "new"), "notes (2)");
    EXPECT_EQ(test::ReadWholeFile(folder.path() + "/a.txt"), "first");
    EXPECT_EQ(test::ReadWholeFile(folder.path() + "/a (2).txt"), "second");
    EXPECT_EQ(test::ReadWholeFile(folder.path() + "/a (3).txt"), "third");

    // A name at the longest keeps its number and extension within 255 bytes.
    std::string longName;
    while (longName.size() < 250) {
        longName += "\xC3\xA9";
    }
    longName += ".jpeg";
    longName = CleanReceivedName(longName);
    ASSERT_EQ(Receive(inbox, longName, "1"), longName);
    std::optional<std::string> second = Receive(inbox, longName, "2");
    ASSERT_TRUE(second);
    EXPECT_LE(second->size(), 255u);
    EXPECT_TRUE(IsWholeUtf8(*second));
    EXPECT_NE(second->find(" (2).jpeg"), std::string::npos) << *second;
}

TEST(InboxTest, AFileNotKeptLeavesNothing) {
    TempFolder folder;
    Inbox inbox(folder.path());
    {
        std::unique_ptr<InboxFile> file = inbox.Begin("partial.bin");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Write("half of it"), InboxFile::Written::Ok);
        EXPECT_EQ(NamesIn(folder.path()).size(), 1u);  // the hidden temporary only
        EXPECT_EQ(NamesIn(folder.path()).begin()->front(), '.');
    }
    EXPECT_TRUE(NamesIn(folder.path()).empty());

    std::unique_ptr<InboxFile> file = inbox.Begin("discarded.bin");
    ASSERT_TRUE(file);
    file->Discard();
    EXPECT_TRUE(NamesIn(folder.path()).empty());
}

TEST(InboxTest, KeepsTheReserveFree) {
    TempFolder folder;
    // 1 GiB or 5 % of the file system, whichever is more.
    EXPECT_TRUE(Inbox(folder.path(), FixedSpace(2 * kGiB, 10 * kGiB)).HasRoomFor(kGiB));
    EXPECT_FALSE(Inbox(folder.path(), FixedSpace(2 * kGiB, 10 * kGiB)).HasRoomFor(kGiB + 1));
    EXPECT_TRUE(Inbox(folder.path(), FixedSpace(6 * kGiB, 100 * kGiB)).HasRoomFor(kGiB));
    EXPECT_FALSE(Inbox(folder.path(), FixedSpace(6 * kGiB, 100 * kGiB)).HasRoomFor(kGiB + 1));
    EXPECT_FALSE(Inbox(folder.path(), FixedSpace(kGiB / 2, 10 * kGiB)).HasRoomFor(0));
    EXPECT_FALSE(Inbox(folder.path(), [](const std::string&) {
                     return std::optional<FolderSpace>();
                 }).HasRoomFor(0));

    // A file that would eat into the reserve stops and is not kept.
    Inbox tight(folder.path(), FixedSpace(kGiB + 4 * kMiB, 10 * kGiB));
    std::unique_ptr<InboxFile> file = tight.Begin("big.bin");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Write("x"), InboxFile::Written::NoRoom);
    file.reset();
    EXPECT_TRUE(NamesIn(folder.path()).empty());
}

TEST(InboxTest, ADiskThatRefusesBytesFailsTheFile) {
    TempFolder folder;
    Inbox inbox(folder.path());
    std::unique_ptr<InboxFile> file = inbox.Begin("refused.bin");
    ASSERT_TRUE(file);
    {
        test::FileSizeLimit limit(1000);
        EXPECT_NE(file->Write(std::string(5000, 'x')), InboxFile::Written::Ok);
    }
    file.reset();
    EXPECT_TRUE(NamesIn(folder.path()).empty());
}

TEST(InboxTest, NamesWhyAFolderCannotReceive) {
    TempFolder folder;
    std::string aFile = folder.WriteFile("plain.txt", "x");
    EXPECT_EQ(InboxFolderProblem(folder.path(), UiLanguage::English), std::nullopt);
    struct Case {
        std::string folder;
        const char* english;
    };
    const Case cases[] = {
        {"relative/folder", "must be given as a full path"},
        {"", "must be given as a full path"},
        {folder.path() + "/missing", "does not exist"},
        {aFile, "not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::optional<std::string> english = InboxFolderProblem(c.folder, UiLanguage::English);
        std::optional<std::string> german = InboxFolderProblem(c.folder, UiLanguage::German);
        ASSERT_TRUE(english && german);
        EXPECT_NE(english->find(c.english), std::string::npos) << *english;
        EXPECT_NE(english->find(c.folder), std::string::npos);
        EXPECT_NE(*german, *english);
    }
    EXPECT_EQ(Inbox(folder.path() + "/missing").Begin("x"), nullptr);
}

}  // namespace
}  // namespace lf
