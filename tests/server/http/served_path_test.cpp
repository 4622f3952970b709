/*
 * Checks how MapServedPath turns the served-folder setting and a request target into a ServedPath.
 * The tests cover its Under kind and root, the native file and folder names it yields, joining a
 * default document, and its drive-root and virtual-top tests. An empty served folder means the
 * virtual root, where the target's first part may name a drive. In these cases 'C:' maps to '/'
 * and 'D:' is reported missing.
 */
#include "server/http/served_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lf {
namespace {

using Under = ServedPath::Under;

TEST(ServedPathTest, ReadsTheServedFolderAsTyped) {
    struct Case {
        const char* typed;
        Under under;
        const char* root;
        bool rootIsDrive;
    };
    // Either separator is accepted, and runs of them collapse into one trailing '/'. A drive
    // letter in either case is stripped, and a relative name like 'www' stays relative.
    // rootIsDrive holds when the setting is a whole drive ('/', 'C:', 'D:'), so 'D:/srv' is
    // missing but no drive root.
    const Case cases[] = {
        {"", Under::VirtualRoot, "", false},
        {"/srv/www", Under::Folder, "/srv/www/", false},
        {"/srv/www///", Under::Folder, "/srv/www/", false},
        {"\\srv\\www\\", Under::Folder, "/srv/www/", false},
        {"/", Under::Folder, "/", true},
        {"//", Under::Folder, "/", true},
        {"C:", Under::Folder, "/", true},
        {"c:/srv", Under::Folder, "/srv/", false},
        {"C:srv", Under::Folder, "/srv/", false},
        {"www", Under::Folder, "www/", false},
        {"D:", Under::MissingDrive, "", true},
        {"D:/srv", Under::MissingDrive, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ServedPath path = MapServedPath(c.typed, "/");
        EXPECT_EQ(path.under, c.under);
        EXPECT_EQ(path.root, c.root);
        EXPECT_EQ(path.rootIsDrive, c.rootIsDrive);
    }
}

TEST(ServedPathTest, NamesOneNativePath) {
    struct Case {
        const char* why;
        std::string served;
        std::string target;
        std::optional<std::string> native;
        std::optional<std::string> folder;
    };
    // Native has no trailing separator for a file but keeps one for the served folder itself, and
    // NativeFolder adds one where Native lacks it. Inner doubled separators and a trailing blank
    // survive. A 0 byte or a missing drive gives nullopt from both. Under the virtual root, a
    // target without a drive stays relative to the current folder.
    const Case cases[] = {
        {"file", "/srv/www/", "/docs/a.txt", "/srv/www/docs/a.txt", "/srv/www/docs/a.txt/"},
        {"either separator", "/srv/www", "\\docs\\\\sub\\", "/srv/www/docs//sub",
         "/srv/www/docs//sub/"},
        {"the served folder", "/srv/www", "//", "/srv/www/", "/srv/www/"},
        {"drive root served", "/", "/", "/", "/"},
        {"blank name", "/srv/www", "/ ", "/srv/www/ ", "/srv/www/ /"},
        {"virtual root top", "", "/", "", ""},
        {"drive path", "", "/C:\\etc\\hosts", "/etc/hosts", "/etc/hosts/"},
        {"bare drive", "", "/c:", "/", "/"},
        {"current folder", "", "/sub/a.txt", "sub/a.txt", "sub/a.txt/"},
        {"missing drive", "", "/D:/x", std::nullopt, std::nullopt},
        {"missing served drive", "D:", "/x", std::nullopt, std::nullopt},
        {"0 byte", "/srv", std::string("/a\0b", 4), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ServedPath path = MapServedPath(c.served, c.target);
        EXPECT_EQ(path.Native(), c.native);
        EXPECT_EQ(path.NativeFolder(), c.folder);
    }
}

TEST(ServedPathTest, DefaultDocumentJoinsTheFolder) {
    EXPECT_EQ(MapServedPath("/srv/www", "/").Joined("index.html").Native(), "/srv/www/index.html");
    EXPECT_EQ(MapServedPath("/", "/").Joined("index.html").Native(), "/index.html");
    ServedPath docs = MapServedPath("/srv/www", "/docs/");
    // isFolder is set by hand to show that Joined yields a file even from a folder, keeping the
    // name's case as given.
    docs.isFolder = true;
    ServedPath document = docs.Joined("Index.HTML");
    EXPECT_EQ(document.relative, "docs/Index.HTML");
    EXPECT_FALSE(document.isFolder);
    // At the virtual top the default document stays relative; under 'C:' it lands at the drive's
    // root.
    EXPECT_EQ(MapServedPath("", "/").Joined("index.html").Native(), "index.html");
    EXPECT_EQ(MapServedPath("", "/C:/").Joined("index.html").Native(), "/index.html");
}

TEST(ServedPathTest, DriveRootsAndTheVirtualTop) {
    struct Case {
        const char* served;
        const char* target;
        bool driveRoot;
        bool virtualTop;
        const char* folderText;
    };
    // FolderText is the folder relative to the served root. It is empty at that root, and under
    // the virtual root it starts with the drive letter and ends in '/'. A trailing dot is kept, as
    // in 'a./'.
    const Case cases[] = {
        {"/", "/", true, false, ""},
        {"D:", "/", true, false, ""},
        {"/", "/etc/", false, false, "etc/"},
        {"/srv", "/", false, false, ""},
        {"", "/", false, true, ""},
        {"", "/C:/", true, false, "C:/"},
        {"", "/D:", true, false, "D:/"},
        {"", "/C:/etc", false, false, "C:/etc/"},
        {"/srv", "/a./", false, false, "a./"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.served) + " " + c.target);
        ServedPath path = MapServedPath(c.served, c.target);
        EXPECT_EQ(path.IsDriveRoot(), c.driveRoot);
        EXPECT_EQ(path.IsVirtualTop(), c.virtualTop);
        EXPECT_EQ(path.FolderText(), c.folderText);
    }
}

TEST(ServedPathTest, FolderGuessFromTheText) {
    struct Case {
        const char* path;
        bool endsInSeparator;
        bool mayNameAFolder;
    };
    // EndsInSeparator looks only at the last character. MayNameAFolder also holds for an empty
    // path and for a last part of '.' or '..', but not for '...' or any other name.
    const Case cases[] = {
        {"", false, true},          {"/", true, true},           {"/docs/", true, true},
        {"\\docs\\", true, true},   {"/docs", false, false},     {"/docs/.", false, true},
        {"/docs\\..", false, true}, {"/docs/...", false, false}, {"..", false, true},
        {"/a.txt", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(EndsInSeparator(c.path), c.endsInSeparator);
        EXPECT_EQ(MayNameAFolder(c.path), c.mayNameAFolder);
    }
}

}  // namespace
}  // namespace lf
