/*
 * Tests Inbox, which stores uploaded bytes in a folder, and the free functions beside it.
 * CleanReceivedName turns a client's name into a stored name. Begin opens an InboxFile under a
 * hidden temporary name, Write adds bytes against a space check, and Keep moves the file to a free
 * name, numbered if needed; dropping the file without Keep removes it. Promise reserves room
 * before any byte is written, and Inbox objects on the same folder share that room, while a
 * FolderSpaceReader given to the constructor lets tests set free space and size. Further tests
 * cover removing leftovers of ended processes, a write the disk refuses, and the messages for
 * folders that cannot receive.
 */
#include "server/receive/inbox.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/common/receiving_names.h"
#include "server/http/served_path.h"
#include "tests/support/test_support.h"

namespace lf {
namespace {

using test::NamesIn;
using test::TempFolder;

// True when no multi-byte character is cut off at the end. Each character's length is read from
// its lead byte alone, and the bytes after it are skipped unchecked. For "ab\xC3" the last lead
// byte asks for 2 bytes where only 1 is left, so the answer is false.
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

// Runs one upload to its end and returns the result of Keep, the name the file was stored under.
// It returns nullopt when Begin gives no file or the write is not Ok; the file then goes out of
// scope unkept.
std::optional<std::string> Receive(const Inbox& inbox, std::string_view clientName,
                                   std::string_view contents) {
    std::unique_ptr<InboxFile> file = inbox.Begin(clientName);
    if (!file || file->Write(contents) != InboxFile::Written::Ok) {
        return std::nullopt;
    }
    return file->Keep();
}

// Ignores the folder and reports the same free and total bytes on every call, so a Promise can be
// checked against exact numbers.
FolderSpaceReader FixedSpace(uint64_t available, uint64_t total) {
    return [=](const std::string&) { return std::optional<FolderSpace>({available, total}); };
}

// A small disk of its own whose free space is what the folder's files leave of `free`.
FolderSpaceReader SmallDisk(uint64_t free, uint64_t total) {
    // Measured anew on each call, so bytes written into the folder lower the space later writes
    // are checked against. Once the files take `free` or more, 0 is reported rather than a wrapped
    // difference.
    return [=](const std::string& folder) {
        const uint64_t taken = test::BytesTaken(folder);
        return std::optional<FolderSpace>(
            FolderSpace{.available = taken < free ? free - taken : 0, .total = total});
    };
}

constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kKiB = 1024;

TEST(InboxTest, CleansClientNames) {
    std::string accents;
    for (int i = 0; i < 150; ++i) {
        accents += "\xC3\xA9";  // é: 300 bytes in all
    }
    struct Case {
        std::string client, stored;
    };
    // Each case pairs a client name with the name it must be stored under. Only the last path part
    // is kept, leading dots and outer spaces go, and control bytes and NUL are dropped; an empty
    // result becomes "file". Bytes of invalid UTF-8 and characters a request may not name each
    // become '_', and runs of dots shrink to one. The name is cut to 255 bytes at a whole
    // character, before a short extension such as ".jpeg" but not before a 40-byte one. For 300
    // bytes of two-byte characters, 254 bytes are kept, since 255 would split a character.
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
        // Cut before the extension, which stays.
        {std::string(300, 'a') + ".jpeg", std::string(250, 'a') + ".jpeg"},
        {accents + ".txt", accents.substr(0, 250) + ".txt"},
        {std::string(300, 'a') + "." + std::string(40, 'x'), std::string(255, 'a')},
        // Invalid UTF-8, overlong forms and surrogates.
        {"a\xC0\xAF"
         "b",
         "a__b"},
        {"\xFFx\x80.txt", "_x_.txt"},
        {"\xED\xA0\x80.bin", "___.bin"},
        {"cut\xE6\x97", "cut__"},
        {"\xF0\x9F\x98\x80.png", "\xF0\x9F\x98\x80.png"},
        // What a request may not name, so what is stored can be fetched.
        {"a:b\"c<d>e|f*g.txt", "a_b_c_d_e_f_g.txt"},
        {"x..y....txt", "x.y.txt"},
        {"name..", "name."},
        // Never the name of a file being received.
        {".lanternfield-12-3.part", "lanternfield-12-3.part"},
    };
    // Besides matching the exact name, every stored name must be at most 255 bytes and whole
    // UTF-8. It must also be a path a request may fetch but not name as a folder, and must never
    // look like a file still being received.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        std::string stored = CleanReceivedName(c.client);
        EXPECT_EQ(stored, c.stored);
        EXPECT_LE(stored.size(), 255u);
        EXPECT_TRUE(IsWholeUtf8(stored));
        EXPECT_FALSE(IsRefusedPath("/" + stored));
        EXPECT_FALSE(MayNameAFolder("/" + stored));
        EXPECT_FALSE(IsReceivingName(stored));
    }
}

TEST(InboxTest, StoresTheBytesUnderTheNameAndNothingElse) {
    TempFolder folder;
    Inbox inbox(folder.path());
    // 3 MB with a zero byte in the middle, so a write that stopped early or at the first NUL would
    // show up as different contents.
    std::string contents(3 * 1000 * 1000, 'x');
    contents[12345] = '\0';
    EXPECT_EQ(Receive(inbox, "../notes.txt", contents), "notes.txt");
    // Only the one name remains: the temporary used while writing is gone after Keep.
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"notes.txt"});
    EXPECT_EQ(test::ReadWholeFile(folder.path() + "/notes.txt"), contents);
}

// The next number is after the highest of its family, found without trying the ones before.
TEST(InboxTest, NumbersANameAfterTheHighestTaken) {
    // Each case gives a folder's present files, the client's name and the name expected. The
    // number goes before the last extension and is one above the highest " (n)" whose stem and
    // extension match exactly, letter case included. "(03)" and "(x)" do not count. A numbered
    // name gets a second number, and ".c" is cleaned to "c", which is free.
    struct Case {
        const char* name;
        std::vector<std::string> present;
        std::string client, stored;
    } cases[] = {
        {"free", {}, "a.txt", "a.txt"},
        {"taken", {"a.txt"}, "a.txt", "a (2).txt"},
        {"after the highest", {"a.txt", "a (2).txt", "a (7).txt"}, "a.txt", "a (8).txt"},
        {"other extension", {"a.txt", "a (5).TXT"}, "a.txt", "a (2).txt"},
        {"other stem", {"a.txt", "ab (5).txt", "a(5).txt"}, "a.txt", "a (2).txt"},
        {"no extension", {"notes", "notes (4)"}, "notes", "notes (5)"},
        {"last dot", {"a.tar.gz", "a.tar (3).gz"}, "a.tar.gz", "a.tar (4).gz"},
        {"not numbers", {"b.txt", "b (03).txt", "b (1).txt", "b (x).txt"}, "b.txt", "b (2).txt"},
        {"numbered name", {"a (2).txt", "a (2) (2).txt"}, "a (2).txt", "a (2) (3).txt"},
        {"hidden file", {".c", ".c (4)"}, ".c", "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        for (const std::string& name : c.present) {
            folder.WriteFile(name, "old");
        }
        Inbox inbox(folder.path());
        EXPECT_EQ(Receive(inbox, c.client, "new"), c.stored);
        // Exactly one file is added; none is replaced.
        EXPECT_EQ(NamesIn(folder.path()).size(), c.present.size() + 1);
    }
}

// Names made by others after the hints were learnt are seen, and numbering starts over once the
// name itself is free again.
TEST(InboxTest, NumberingFollowsTheFolder) {
    TempFolder folder;
    Inbox inbox(folder.path());
    EXPECT_EQ(Receive(inbox, "a.txt", "1"), "a.txt");
    EXPECT_EQ(Receive(inbox, "a.txt", "2"), "a (2).txt");
    for (int number = 3; number <= 6; ++number) {
        // Files made by others after this Inbox numbered "a (2).txt".
        folder.WriteFile("a (" + std::to_string(number) + ").txt", "someone else's");
    }
    // The files made by others are seen, so the next number is 7, after the highest, 6.
    EXPECT_EQ(Receive(inbox, "a.txt", "7"), "a (7).txt");
    EXPECT_EQ(Receive(inbox, "a.txt", "8"), "a (8).txt");
    // Emptying the folder frees "a.txt" again, so numbering starts over from the plain name.
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directory(folder.path());
    EXPECT_EQ(Receive(inbox, "a.txt", "x"), "a.txt");
    EXPECT_EQ(Receive(inbox, "a.txt", "y"), "a (2).txt");

    // Many files of one name: each its own number, none written over.
    constexpr int kCount = 300;
    for (int i = 0; i < kCount; ++i) {
        // i = 0 gives the plain name and i = 1 gives "(2)", so i = 299 is "same (300).bin" holding
        // "299".
        ASSERT_EQ(Receive(inbox, "same.bin", std::to_string(i)),
                  i == 0 ? "same.bin" : "same (" + std::to_string(i + 1) + ").bin");
    }
    EXPECT_EQ(test::ReadWholeFile(folder.path() + "/same (300).bin"), "299");
    // The 300 files plus "a.txt" and "a (2).txt", written after the folder was emptied.
    EXPECT_EQ(NamesIn(folder.path()).size(), kCount + 2u);
}

TEST(InboxTest, NeverWritesOverAFileAndNumbersTheName) {
    TempFolder folder;
    folder.WriteFile("a.txt", "first");
    folder.WriteFile("a (2).txt", "second");
    folder.WriteFile("notes", "old");
    Inbox inbox(folder.path());
    // "a.txt" and "a (2).txt" exist, so the first free number is 3; the existing files keep their
    // contents.
    EXPECT_EQ(Receive(inbox, "a.txt", "third"), "a (3).txt");
    EXPECT_EQ(Receive(inbox, "a.txt", "fourth"), "a (4).txt");
    EXPECT_EQ(Receive(inbox, "notes", "new"), "notes (2)");
    EXPECT_EQ(test::ReadWholeFile(folder.path() + "/a.txt"), "first");
    EXPECT_EQ(test::ReadWholeFile(folder.path() + "/a (2).txt"), "second");
    EXPECT_EQ(test::ReadWholeFile(folder.path() + "/a (3).txt"), "third");

    // A name at the longest keeps its number and extension within 255 bytes.
    std::string longName;
    // 125 two-byte characters make 250 bytes, and ".jpeg" brings the name to 255, the longest
    // allowed.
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
    // " (2)" adds 4 bytes, so the stem must shrink, by whole characters, for the number and the
    // extension to stay.
    EXPECT_NE(second->find(" (2).jpeg"), std::string::npos) << *second;
}

TEST(InboxTest, AFileNotKeptLeavesNothing) {
    TempFolder folder;
    Inbox inbox(folder.path());
    {
        std::unique_ptr<InboxFile> file = inbox.Begin("partial.bin");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Write("half of it"), InboxFile::Written::Ok);
        // While writing, only a hidden temporary exists, its name starting with a dot.
        EXPECT_EQ(NamesIn(folder.path()).size(), 1u);  // the hidden temporary only
        EXPECT_EQ(NamesIn(folder.path()).begin()->front(), '.');
    }
    // Destroying the InboxFile without Keep removes the temporary.
    EXPECT_TRUE(NamesIn(folder.path()).empty());

    std::unique_ptr<InboxFile> file = inbox.Begin("discarded.bin");
    ASSERT_TRUE(file);
    // Discard removes it as well, before the object is destroyed.
    file->Discard();
    EXPECT_TRUE(NamesIn(folder.path()).empty());
}

TEST(InboxTest, KeepsTheReserveFree) {
    TempFolder folder;
    using Answer = RoomClaim::Answer;
    // min(1 GiB, 5 %) of the file system stays free.
    struct Case {
        const char* name;
        uint64_t available, total, promised;
        Answer answer;
    } cases[] = {
        {"large disk: 1 GiB kept", 6 * kGiB, 100 * kGiB, 5 * kGiB, Answer::Granted},
        {"large disk: a byte more", 6 * kGiB, 100 * kGiB, 5 * kGiB + 1, Answer::TooLarge},
        {"small disk: 5 % kept", 2 * kGiB, 10 * kGiB, 1536 * kMiB, Answer::Granted},
        {"small disk: a block more", 2 * kGiB, 10 * kGiB, 1536 * kMiB + 4096, Answer::TooLarge},
        {"tiny disk", 60 * kMiB, 100 * kMiB, 55 * kMiB, Answer::Granted},
        {"tiny disk: over", 60 * kMiB, 100 * kMiB, 56 * kMiB, Answer::TooLarge},
        {"into the reserve already", 4 * kMiB, 100 * kMiB, 0, Answer::TooLarge},
        {"huge length", 6 * kGiB, 100 * kGiB, UINT64_MAX, Answer::TooLarge},
    };
    // The reserve is min(1 GiB, 5 % of total). On 100 GiB that is 1 GiB, so 6 GiB free grants 5
    // GiB and not a byte more. On 10 GiB it is 512 MiB, leaving 1536 MiB of 2 GiB, and one 4 KiB
    // block more is refused. On 100 MiB it is 5 MiB, leaving 55 MiB of 60. With only 4 MiB free
    // the reserve is already entered, so even 0 bytes is TooLarge, and so is UINT64_MAX.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh Inbox, and a destroyed Inbox gives its promise back, so no
        // earlier case holds room.
        EXPECT_EQ(Inbox(folder.path(), FixedSpace(c.available, c.total)).Promise(c.promised),
                  c.answer);
    }
    EXPECT_EQ(ReservedBytes(100 * kGiB), kGiB);
    EXPECT_EQ(ReservedBytes(10 * kGiB), 512 * kMiB);
    // A reader that cannot tell the space leads to every promise being refused, even one of 0
    // bytes.
    EXPECT_EQ(Inbox(folder.path(), [](const std::string&) { return std::optional<FolderSpace>(); })
                  .Promise(0),
              Answer::TooLarge);

    // A file that would eat into the reserve stops and is not kept.
    Inbox tight(folder.path(), SmallDisk(5 * kMiB + 4 * kKiB, 100 * kMiB));
    // The room above the 5 MiB reserve is one 4 KiB block. The first 4 KiB fill it, and one byte
    // more would need a second block.
    std::unique_ptr<InboxFile> file = tight.Begin("big.bin");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Write(std::string(4 * kKiB, 'x')), InboxFile::Written::Ok);
    EXPECT_EQ(file->Write("x"), InboxFile::Written::NoRoom);
    // Dropping the refused file leaves the folder empty.
    file.reset();
    EXPECT_TRUE(NamesIn(folder.path()).empty());
}

// Uploads in progress share the room: what one promised, another cannot have, and files count
// in whole blocks and inodes.
TEST(InboxTest, UploadsInProgressShareOneReserve) {
    TempFolder folder;
    using Answer = RoomClaim::Answer;
    // 15 MiB above the 5 MiB reserve.
    const FolderSpaceReader space = SmallDisk(20 * kMiB, 100 * kMiB);
    std::optional<Inbox> first(std::in_place, folder.path(), space);
    Inbox second(folder.path(), space);
    Inbox third(folder.path(), space);
    // 20 MiB free less the 5 MiB reserve leaves 15 MiB, and two promises of 6 MiB take 12. A third
    // 6 MiB is Short because others hold the room, while 16 MiB, more than all 15, is TooLarge.
    EXPECT_EQ(first->Promise(6 * kMiB), Answer::Granted);
    EXPECT_EQ(second.Promise(6 * kMiB), Answer::Granted);
    EXPECT_EQ(third.Promise(6 * kMiB), Answer::Short);
    EXPECT_EQ(third.Promise(16 * kMiB), Answer::TooLarge);
    // A body of unknown length gets what nobody promised, a block per file at least.
    Inbox chunked(folder.path(), space);
    // With no promise, the file may use the 3 MiB nobody promised. 3 MiB - 4 KiB + 1 bytes already
    // take 768 whole blocks, exactly 3 MiB, so one more byte fits in the last block and 4 KiB more
    // would need a 769th.
    std::unique_ptr<InboxFile> file = chunked.Begin("chunked.bin");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Write(std::string(3 * kMiB - 4 * kKiB + 1, 'c')), InboxFile::Written::Ok);
    EXPECT_EQ(file->Write("c"), InboxFile::Written::Ok);  // within its last block
    EXPECT_EQ(file->Write(std::string(4 * kKiB, 'c')), InboxFile::Written::NoRoom);
    file.reset();
    // The promise goes with its upload.
    first.reset();
    EXPECT_EQ(third.Promise(6 * kMiB), Answer::Granted);
    // second and third now hold 12 MiB and the chunked file is gone, so 3 MiB remain. Each
    // temporary Inbox here gives its promise back at the end of its statement, so the second check
    // starts from the same 3 MiB.
    EXPECT_EQ(Inbox(folder.path(), space).Promise(3 * kMiB + 4 * kKiB), Answer::Short);
    EXPECT_EQ(Inbox(folder.path(), space).Promise(3 * kMiB), Answer::Granted);

    // Inodes: 5 % of them stay free too.
    const auto inodes = [](uint64_t free) {
        return [free](const std::string&) {
            return std::optional<FolderSpace>(FolderSpace{.available = 20 * kGiB,
                                                          .total = 100 * kGiB,
                                                          .freeFiles = free,
                                                          .totalFiles = 1000});
        };
    };
    bool noRoom = false;
    // 5 % of 1000 inodes is 50, so 50 free leaves none for a new file: Begin returns nullptr and
    // sets noRoom. With 51 free, one is left.
    EXPECT_EQ(Inbox(folder.path(), inodes(50)).Begin("x", &noRoom), nullptr);
    EXPECT_TRUE(noRoom);
    EXPECT_NE(Inbox(folder.path(), inodes(51)).Begin("x"), nullptr);
}

// Many uploads at once on a small disk: those that fit are stored, the others refused, and the
// reserve is never touched, however their writes interleave.
TEST(InboxTest, ManyUploadsAtOnceLeaveTheReserveIntact) {
    TempFolder folder;
    const std::string inbox = folder.MakeFolder("inbox");
    // 15 MiB above the 5 MiB reserve of a 100 MiB disk.
    const FolderSpaceReader disk = SmallDisk(20 * kMiB, 100 * kMiB);
    constexpr int kUploads = 150;
    // 15 MiB / 256 KiB = 60, the number of uploads that can fit.
    constexpr uint64_t kLength = 256 * kKiB;
    std::atomic<int> stored{0}, refused{0}, other{0};
    std::latch promised(kUploads);
    std::vector<std::thread> uploads;
    for (int i = 0; i < kUploads; ++i) {
        uploads.emplace_back([&] {
            // Each thread has its own Inbox, so only the sharing between Inbox objects on one
            // folder keeps the promises from overlapping.
            Inbox upload(inbox, disk);
            const RoomClaim::Answer answer = upload.Promise(kLength);
            promised.arrive_and_wait();  // every promise is made before any byte is written
            if (answer != RoomClaim::Answer::Granted) {
                (answer == RoomClaim::Answer::Short ? refused : other).fetch_add(1);
                return;
            }
            // Every upload asks for "part.bin", so the stored ones must be numbered apart.
            std::unique_ptr<InboxFile> file = upload.Begin("part.bin");
            const std::string piece(16 * kKiB, 'u');
            bool written = file != nullptr;
            // Sixteen writes of 16 KiB per file, so writes of different threads interleave.
            for (uint64_t done = 0; written && done < kLength; done += piece.size()) {
                written = file->Write(piece) == InboxFile::Written::Ok;
            }
            (written && file->Keep() ? stored : other).fetch_add(1);
        });
    }
    for (std::thread& upload : uploads) {
        upload.join();
    }
    // Exactly 60 are stored and the other 90 refused.
    EXPECT_EQ(stored.load(), 60);
    EXPECT_EQ(refused.load(), kUploads - 60);
    EXPECT_EQ(other.load(), 0);
    EXPECT_LE(test::BytesTaken(inbox), 15 * kMiB);
    EXPECT_EQ(NamesIn(inbox).size(), 60u);
}

// Files being received are hidden; those of runs that ended are removed, no others.
TEST(InboxTest, RemovesWhatEndedRunsLeft) {
    // A child that exits at once is reaped, so its pid names a run known to have ended.
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    // A receiving name carries a process id and a counter. These prefixes belong to the ended
    // child and to this test's own process.
    const std::string endedRun = ".lanternfield-" + std::to_string(ended);
    const std::string thisRun = ".lanternfield-" + std::to_string(::getpid());
    struct Case {
        std::string name;
        bool receiving, removed;
    } cases[] = {
        {endedRun + "-3.part", true, true},
        {endedRun + "-12.part", true, true},
        {thisRun + "-4.part", true, false},
        {".lanternfield-1-5.part", true, false},  // a run still going
        {endedRun + "-3.part.txt", false, false},
        {endedRun + ".part", false, false},
        {endedRun + "-x.part", false, false},
        {endedRun + "-3-4.part", false, false},
        {"lanternfield-" + std::to_string(ended) + "-3.part", false, false},
        {"photo.jpg", false, false},
    };
    TempFolder folder;
    std::set<std::string> kept;
    size_t removed = 0;
    // Only the exact form, with a leading dot, the pid, one number and ".part", counts as
    // receiving. Of those, only the ended child's are removed; this run's and pid 1's stay.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsReceivingName(c.name), c.receiving);
        folder.WriteFile(c.name, "x");
        if (c.removed) {
            ++removed;
        } else {
            kept.insert(c.name);
        }
    }
    // Returns how many were removed: the two of the ended run.
    EXPECT_EQ(RemoveLeftoverParts(folder.path()), removed);
    EXPECT_EQ(NamesIn(folder.path()), kept);
}

TEST(InboxTest, ADiskThatRefusesBytesFailsTheFile) {
    TempFolder folder;
    Inbox inbox(folder.path());
    std::unique_ptr<InboxFile> file = inbox.Begin("refused.bin");
    ASSERT_TRUE(file);
    {
        // A 1000-byte file size limit holds only within this scope, so a 5000-byte write cannot be
        // Ok.
        test::FileSizeLimit limit(1000);
        EXPECT_NE(file->Write(std::string(5000, 'x')), InboxFile::Written::Ok);
    }
    // Dropping the failed file still removes its temporary.
    file.reset();
    EXPECT_TRUE(NamesIn(folder.path()).empty());
}

TEST(InboxTest, NamesWhyAFolderCannotReceive) {
    TempFolder folder;
    std::string aFile = folder.WriteFile("plain.txt", "x");
    // A folder that exists gives no problem.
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
    // Each message names the cause in English, holds the folder as given, and differs in German.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::optional<std::string> english = InboxFolderProblem(c.folder, UiLanguage::English);
        std::optional<std::string> german = InboxFolderProblem(c.folder, UiLanguage::German);
        ASSERT_TRUE(english && german);
        EXPECT_NE(english->find(c.english), std::string::npos) << *english;
        EXPECT_NE(english->find(c.folder), std::string::npos);
        EXPECT_NE(*german, *english);
    }
    // A missing folder gives no file to write to.
    EXPECT_EQ(Inbox(folder.path() + "/missing").Begin("x"), nullptr);
}

}  // namespace
}  // namespace lf
