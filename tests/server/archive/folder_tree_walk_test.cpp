#include "server/archive/folder_tree_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace lf {
namespace {

using Outcome = FolderTree::Outcome;

std::vector<std::string> NamesOf(const FolderTree& tree) {
    std::vector<std::string> names;
    for (const ZipEntry& entry : tree.entries) {
        names.push_back(entry.name);
    }
    return names;
}

class FolderTreeWalkTest : public ::testing::Test {
protected:
    void Link(const std::string& target, const std::string& relative) {
        ASSERT_EQ(::symlink(target.c_str(), (sandbox_.path() + "/" + relative).c_str()), 0)
            << relative;
    }
    FolderTree Walk(const ArchiveWalkRules& rules = {},
                    const std::function<bool()>& clientGone = {}) {
        return WalkFolderTree(sandbox_.path() + "/tree/", "top/", rules, clientGone);
    }

    test::TempFolder sandbox_;
};

TEST_F(FolderTreeWalkTest, EveryRealFolderOnceAndNothingAboveOrMadeUpBySystem) {
    sandbox_.WriteFile("tree/a.txt", "a");
    sandbox_.WriteFile("tree/real/f.txt", "f");
    sandbox_.WriteFile("outside/x/f.txt", "x");
    Link("..", "tree/up");            // the folder holding the tree
    Link(".", "tree/self");           // the tree itself
    Link("/", "tree/root");           // the top of everything above it
    Link("../..", "tree/real/back");  // above, from deeper down
    Link("real", "tree/again");       // into the tree: the real name is kept
    Link("../outside", "tree/ext1");  // beside the tree: followed, once
    Link("../outside", "tree/ext2");  // the same folder again
    Link("ext1/x", "tree/inner");     // inside a folder already walked
    Link("/proc", "tree/proc");       // pseudo file systems
    Link("/sys", "tree/sys");
    Link("/dev", "tree/dev");
    Link("/proc/self/status", "tree/status.txt");  // a made-up file among real ones
    const FolderTree tree = Walk();
    EXPECT_EQ(tree.outcome, Outcome::Walked);
    EXPECT_EQ(NamesOf(tree),
              (std::vector<std::string>{"top/", "top/a.txt", "top/ext1/", "top/ext1/x/",
                                        "top/ext1/x/f.txt", "top/real/", "top/real/f.txt"}));
}

// Each folder in the enumeration order: upper-cased, so "_" after the letters and "b" after "A".
TEST_F(FolderTreeWalkTest, EachFolderInTheEnumerationOrder) {
    for (const char* name : {"tree/b.txt", "tree/A.txt", "tree/_x", "tree/a/inner.txt",
                             "tree/Zeta/z.txt", "tree/\xC3\xA4.txt", "tree/0.txt"}) {
        sandbox_.WriteFile(name, "x");
    }
    const FolderTree tree = Walk();
    EXPECT_EQ(tree.outcome, Outcome::Walked);
    EXPECT_EQ(NamesOf(tree),
              (std::vector<std::string>{"top/", "top/0.txt", "top/a/", "top/a/inner.txt",
                                        "top/A.txt", "top/b.txt", "top/Zeta/", "top/Zeta/z.txt",
                                        "top/_x", "top/\xC3\xA4.txt"}));
}

TEST_F(FolderTreeWalkTest, APipeIsLeftOutWithoutWakingItsWriter) {
    sandbox_.WriteFile("tree/a.txt", "a");
    const std::string pipe = sandbox_.path() + "/tree/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> writerWoken{false};
    // Blocks until some reader opens the pipe.
    std::thread writer([&] {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        writerWoken = true;
        ::close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(NamesOf(Walk()), (std::vector<std::string>{"top/", "top/a.txt"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(writerWoken.load());
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    ::close(reader);
}

TEST_F(FolderTreeWalkTest, FoldersOnPseudoFileSystemsAreRefusedOrLeftOut) {
    for (const char* system : {"/proc/", "/sys/", "/dev/", "/dev/pts/", "/proc/self/"}) {
        SCOPED_TRACE(system);
        EXPECT_EQ(WalkFolderTree(system, "x/").outcome, Outcome::SystemFolder);
    }
    // The judgement is asked of every folder and file; what it names stays out of the tree.
    sandbox_.WriteFile("tree/keep/k.txt", "k");
    sandbox_.WriteFile("tree/made/m.txt", "m");
    sandbox_.WriteFile("tree/made.txt", "m");
    ArchiveWalkRules rules;
    rules.isPseudoFileSystem = [](const std::string& native, const platform::FileStatus&) {
        return native.find("/made") != std::string::npos;
    };
    EXPECT_EQ(NamesOf(Walk(rules)),
              (std::vector<std::string>{"top/", "top/keep/", "top/keep/k.txt"}));
    rules.isPseudoFileSystem = [](const std::string&, const platform::FileStatus&) { return true; };
    EXPECT_EQ(Walk(rules).outcome, Outcome::SystemFolder);
}

TEST_F(FolderTreeWalkTest, BoundsRefuseTheTreeAtTheirEdge) {
    // Five entries whose names take 39 bytes: top/ a.txt b.txt sub/ sub/c.txt.
    sandbox_.WriteFile("tree/a.txt", "a");
    sandbox_.WriteFile("tree/b.txt", "b");
    sandbox_.WriteFile("tree/sub/c.txt", "c");
    struct Case {
        const char* name;
        ArchiveWalkRules rules;
        Outcome outcome;
    } cases[] = {
        {"entries at the bound", {.mostEntries = 5}, Outcome::Walked},
        {"one entry past it", {.mostEntries = 4}, Outcome::TooLarge},
        {"name bytes at the bound", {.mostNameBytes = 39}, Outcome::Walked},
        {"one byte past it", {.mostNameBytes = 38}, Outcome::TooLarge},
        {"no time to walk", {.mostWalkTime = std::chrono::milliseconds(0)}, Outcome::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderTree tree = Walk(c.rules);
        EXPECT_EQ(tree.outcome, c.outcome);
        EXPECT_EQ(tree.entries.size(), c.outcome == Outcome::Walked ? 5u : 0u);
    }
}

// Archives in progress share one bound, so many at once hold no more than a few: a walk that
// would pass what is left is refused, and a finished archive gives its part back.
TEST_F(FolderTreeWalkTest, ArchivesInProgressShareOneBound) {
    sandbox_.WriteFile("tree/a.txt", "a");
    sandbox_.WriteFile("tree/b.txt", "b");
    sandbox_.WriteFile("tree/sub/c.txt", "c");
    const uint64_t one = 39 + 4 * sizeof(ZipEntry);  // the names and their entries
    const ArchiveWalkRules rules{.mostHeldTogether = 2 * one - 1};
    std::optional<FolderTree> first = Walk(rules);
    ASSERT_EQ(first->outcome, Outcome::Walked);
    EXPECT_EQ(Walk(rules).outcome, Outcome::TooLarge);
    FolderTree moved = std::move(*first);  // the part goes with the entries
    first.reset();
    EXPECT_EQ(Walk(rules).outcome, Outcome::TooLarge);
    moved = FolderTree{};
    EXPECT_EQ(Walk(rules).outcome, Outcome::Walked);
}

TEST_F(FolderTreeWalkTest, AClientThatGoesEndsTheWalkAtTheNextFolder) {
    constexpr int kFolders = 200;
    for (int i = 0; i < kFolders; ++i) {
        sandbox_.MakeFolder("tree/f" + std::to_string(i));
    }
    int folderLooks = 0;
    int looksAfterGone = -1;
    ArchiveWalkRules rules;
    rules.isPseudoFileSystem = [&](const std::string&, const platform::FileStatus&) {
        ++folderLooks;
        if (looksAfterGone >= 0) {
            ++looksAfterGone;
        }
        return false;
    };
    auto clientGone = [&] {
        if (folderLooks >= 10 && looksAfterGone < 0) {
            looksAfterGone = 0;
        }
        return looksAfterGone >= 0;
    };
    const FolderTree tree = Walk(rules, clientGone);
    EXPECT_EQ(tree.outcome, Outcome::ClientGone);
    EXPECT_TRUE(tree.entries.empty());
    EXPECT_LE(looksAfterGone, 1);
    EXPECT_LT(folderLooks, kFolders / 2);
}

}  // namespace
}  // namespace lf
