/*
 * Checks the ZIP archive built for a served folder. The archive is streamed through MadeBody in
 * uneven bites and the saved bytes are handed to Python's zipfile and to unzip -t, in both plain
 * and ZIP64 form. Further cases cover the HEAD response, the download name, archives cut short by
 * a file changed after the walk, links and pipes met during the walk, and DOS dates before 1980.
 * The fixture builds one tree with awkward names, an empty file, an empty folder and a fixed
 * last-write time.
 */
#include "server/archive/folder_archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/test_support.h"

namespace lf {
namespace {

using test::kSunday1994;

// Everything the body makes until it ends or cannot go on, taken in uneven bites.
std::string Drain(MadeBody& body) {
    std::string out;
    // Bites run 1, 8, 57, 400, 2801 and on (each times 7, modulo 100003, plus 1), so chunk edges
    // fall at many offsets; an empty Pending ends the drain.
    for (size_t bite = 1;; bite = bite * 7 % 100003 + 1) {
        std::string_view pending = body.Pending();
        if (pending.empty()) {
            return out;
        }
        const size_t count = std::min(bite, pending.size());
        out.append(pending.substr(0, count));
        body.Sent(count);
    }
}

// Output of a command and whether it exited 0.
std::pair<std::string, bool> RunCommand(const std::string& command) {
    std::string output;
    // Standard error goes into the same output, so a failing tool's message shows in the
    // assertion.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;) {
        output.append(block, got);
    }
    // pclose gives the wait status, which is zero only when the command exited with 0.
    return {output, ::pclose(pipe) == 0};
}

// Python's zipfile checks every CRC and prints name, size, time, ZIP64-ness and the bytes'
// length per entry.
constexpr const char* kZipReport = R"py(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for i in z.infolist():
        data = z.read(i)
        assert len(data) == i.file_size
        print(i.filename, i.file_size, i.date_time[0], 'dir' if i.is_dir() else 'file', data[:8].decode())
)py";

class FolderArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [name, contents] :
             std::initializer_list<std::pair<std::string, std::string>>{
                 {"a b.txt", "spaces"},
                 {"100%.txt", "percent"},
                 {"#hash.txt", "hash"},
                 {"Ünïcødé 日本.txt", "unicode"},
                 {"zero.bin", ""},
                 {"sub/deep/file.txt", "deep"}}) {
            // Every file gets the same fixed time, so the report can expect the year 1994 on each
            // entry.
            ASSERT_TRUE(test::SetLastWrite(sandbox_.WriteFile("Fotos 2024/" + name, contents),
                                           kSunday1994));
        }
        sandbox_.MakeFolder("Fotos 2024/empty");
        // Folder times are set only once all their entries exist, because adding an entry changes
        // a folder's last-write time.
        for (const char* folder :
             {"Fotos 2024/empty", "Fotos 2024/sub/deep", "Fotos 2024/sub", "Fotos 2024"}) {
            ASSERT_TRUE(test::SetLastWrite(sandbox_.path() + "/" + folder, kSunday1994));
        }
        // The sandbox is served as the root and the folder as "/Fotos 2024/", which is why every
        // entry name starts with "Fotos 2024/".
        folder_ = MapServedPath(sandbox_.path() + "/", "/Fotos 2024/");
    }

    // The whole archive for a GET, checked against its own head.
    std::string Archive(const ZipLimits& limits = {}) {
        // The false marks a GET, so a made body comes back; its Size and the Content-Length header
        // must both match the drained bytes.
        Response response = BuildFolderArchive({folder_, false, ""}, limits);
        EXPECT_NE(response.made, nullptr);
        if (!response.made) {
            return {};
        }
        std::string bytes = Drain(*response.made);
        EXPECT_EQ(bytes.size(), response.made->Size());
        EXPECT_NE(
            response.text.find("\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n"),
            std::string::npos);
        return bytes;
    }

    std::string Saved(const std::string& bytes) {
        const std::string path = sandbox_.path() + "/out.zip";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    test::TempFolder sandbox_;
    ServedPath folder_;
};

TEST_F(FolderArchiveTest, EveryToolReadsTheTreeWithAndWithoutZip64) {
    const std::string expected =
        "Fotos 2024/ 0 1994 dir \n"
        "Fotos 2024/#hash.txt 4 1994 file hash\n"
        "Fotos 2024/100%.txt 7 1994 file percent\n"
        "Fotos 2024/a b.txt 6 1994 file spaces\n"
        "Fotos 2024/empty/ 0 1994 dir \n";
    struct Case {
        const char* name;
        ZipLimits limits;
    } cases[] = {
        {"plain", {}},
        // Sizes, offsets and the count all past their limits: the ZIP64 forms everywhere.
        {"zip64", {.most32 = 5, .mostEntries = 3}},
    };
    // In the zip64 case, a most32 of 5 is passed by the 6- and 7-byte files, and a mostEntries of
    // 3 is passed by the tree's ten entries.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = Archive(c.limits);
        const std::string path = Saved(bytes);
        const std::string script = sandbox_.WriteFile("report.py", kZipReport);
        // Both paths are quoted because the sandbox path may hold characters the shell would split
        // or expand.
        auto [report, read] = RunCommand("python3 '" + script + "' '" + path + "'");
        ASSERT_TRUE(read) << report;
        // The empty folder precedes the files below it only by name; the first lines suffice.
        EXPECT_EQ(report.substr(0, expected.size()), expected);
        EXPECT_NE(report.find("Fotos 2024/sub/deep/file.txt 4 1994 file deep\n"),
                  std::string::npos);
        EXPECT_NE(report.find("Fotos 2024/zero.bin 0 1994 file \n"), std::string::npos);
        EXPECT_NE(report.find("Fotos 2024/Ünïcødé 日本.txt 7 1994 file unicode\n"),
                  std::string::npos);
        auto [tested, passed] = RunCommand("unzip -t '" + path + "'");
        EXPECT_TRUE(passed) << tested;
        EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;
        // The signature must be present exactly in the zip64 case, so the plain archive must stay
        // within the 32-bit forms.
        EXPECT_EQ(bytes.find("PK\x06\x06") != std::string::npos, c.limits.most32 == 5);
    }
}

TEST_F(FolderArchiveTest, HeadNamesTheDownloadAndHeadRequestGetsNoBody) {
    const std::string get = BuildFolderArchive({folder_, false, ""}).text;
    // The true marks a HEAD request; no body is made, and a headLength equal to the size of the
    // text shows the whole text is head.
    Response head = BuildFolderArchive({folder_, true, ""});
    EXPECT_EQ(head.made, nullptr);
    EXPECT_EQ(head.responseCode, "200 OK");
    EXPECT_EQ(head.headLength, static_cast<int64_t>(head.text.size()));
    // Erases the 35 bytes from "Date: " on, so a change of second between the two builds does not
    // make the texts differ.
    auto withoutDate = [](std::string text) { return text.erase(text.find("Date: "), 35); };
    EXPECT_EQ(withoutDate(head.text), withoutDate(get));
    // The blank in the folder name is kept in the quoted name and percent-encoded in the UTF-8
    // form.
    EXPECT_NE(get.find("\r\nContent-Disposition: attachment; filename=\"Fotos 2024.zip\"; "
                       "filename*=UTF-8''Fotos%202024.zip\r\n"),
              std::string::npos)
        << get;
    EXPECT_NE(get.find("\r\nContent-Type: application/zip\r\n"), std::string::npos);
}

TEST(ArchiveNameTest, DownloadNamesAreSafeInTheHeaderAndExactInUtf8) {
    struct Case {
        std::string fileName;
        std::string line;
    } cases[] = {
        {"photos.zip", "filename=\"photos.zip\"; filename*=UTF-8''photos.zip"},
        {"a\"b;c%\\d.zip", "filename=\"a_b_c__d.zip\"; filename*=UTF-8''a%22b%3Bc%25%5Cd.zip"},
        {"Фото.zip", "filename=\"________.zip\"; filename*=UTF-8''%D0%A4%D0%BE%D1%82%D0%BE.zip"},
        {"tab\there.zip", "filename=\"tab_here.zip\"; filename*=UTF-8''tab%09here.zip"},
    };
    for (const Case& c : cases) {
        // In the quoted name, quote, semicolon, percent, backslash, tab and each byte outside
        // ASCII become an underscore, so four letters of two bytes each give eight underscores.
        // The filename* form percent-encodes those same bytes.
        EXPECT_EQ(AttachmentLine(c.fileName), "Content-Disposition: attachment; " + c.line);
    }
    // The name comes from the last segment of the request path, as the third case shows by
    // ignoring the native x; a root path with no segment gets folder.zip.
    EXPECT_EQ(ArchiveFileName(MapServedPath("/srv/photos/", "/")), "photos.zip");
    EXPECT_EQ(ArchiveFileName(MapServedPath("/", "/")), "folder.zip");
    EXPECT_EQ(ArchiveFileName(MapServedPath("/srv/x/", "/a/b c/")), "b c.zip");
}

TEST_F(FolderArchiveTest, FileChangedWhileSentEndsTheArchiveShort) {
    struct Case {
        const char* name;
        const char*
            contents;  // written over "a b.txt" once the tree has been walked; null: removed
    } cases[] = {{"shrunk", "sp"}, {"grown", "spaces and more"}, {"removed", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive is built before the change, so the walk and every size are fixed; the change
        // then makes the streamed bytes fall short of Size.
        Response response = BuildFolderArchive({folder_, false, ""});
        const std::string path = sandbox_.path() + "/Fotos 2024/a b.txt";
        if (c.contents != nullptr) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.contents;
        } else {
            ::unlink(path.c_str());
        }
        EXPECT_LT(Drain(*response.made).size(), response.made->Size());
        // Restores the file, recreating it after the removal case, so each case starts from the
        // same tree.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "spaces";
    }
}

TEST_F(FolderArchiveTest, LinksAreFollowedButNeverBackUpTheTree) {
    ASSERT_EQ(::symlink("..", (sandbox_.path() + "/Fotos 2024/sub/up").c_str()), 0);
    ASSERT_EQ(::symlink("deep", (sandbox_.path() + "/Fotos 2024/sub/again").c_str()), 0);
    ASSERT_EQ(::mkfifo((sandbox_.path() + "/Fotos 2024/pipe").c_str(), 0600), 0);
    std::vector<std::string> names;
    // The native folder is walked directly, with top/ as the prefix of every entry name.
    for (const ZipEntry& entry : WalkFolderTree(folder_.NativeFolder().value(), "top/").entries) {
        names.push_back(entry.name);
    }
    // A link into the tree is not followed: its folder is there under its own name.
    EXPECT_EQ(std::count(names.begin(), names.end(), "top/sub/again/file.txt"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "top/sub/deep/file.txt"), 1);
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(),
                      [](const std::string& n) { return n.find("up/") != std::string::npos; }),
        0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "top/pipe"), 0);
}

TEST(DosTimeTest, TimesBefore1980ReadAsItsFirstDay) {
    // In a DOS date the years since 1980 sit from bit 9 up, the month in bits 5 to 8 and the day
    // below them. Zero, one and one therefore read as 1 January 1980, the earliest date the format
    // holds.
    EXPECT_EQ(DosTimeOf(0).date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(DosTimeOf(0).time, 0);
    // A year field above 13 places kSunday1994 after 1993.
    EXPECT_GT(DosTimeOf(kSunday1994).date >> 9, 13);
}

}  // namespace
}  // namespace lf
