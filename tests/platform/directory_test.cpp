#include "platform/directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "support/test_support.h"

namespace lf::platform {
namespace {

// Takes every descriptor number below a limit near those in use, and gives them back.
class AllDescriptorsTaken {
public:
    AllDescriptorsTaken() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 4096);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int spare; (spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            taken_.push_back(spare);
        }
    }
    ~AllDescriptorsTaken() {
        for (int spare : taken_) {
            ::close(spare);
        }
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    AllDescriptorsTaken(const AllDescriptorsTaken&) = delete;
    AllDescriptorsTaken& operator=(const AllDescriptorsTaken&) = delete;

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

// Descriptors all in use: a folder cannot be enumerated, and says why; the details of entries
// read before are still found, by their paths.
TEST(DirectoryTest, WithoutASpareDescriptorDetailsAreStillReadAndTheFailureNamed) {
    test::TempFolder folder;
    folder.WriteFile("a.txt", "hello");
    const std::string native = folder.path() + "/";
    DirectoryEntry entry{.name = "a.txt", .detailsUnread = true};
    bool enumerated = true;
    bool forWantOfResources = false;
    bool completed = false;
    {
        AllDescriptorsTaken taken;
        enumerated = EnumerateFolder(native, "*", [](const DirectoryEntry&) { return true; });
        forWantOfResources = !enumerated && FolderUnreadForWantOfResources();
        const FolderEntryDetails details(native);
        completed = details.Complete(entry);
    }
    EXPECT_FALSE(enumerated);
    EXPECT_TRUE(forWantOfResources);
    ASSERT_TRUE(completed);
    EXPECT_EQ(entry.size, 5u);
    EXPECT_FALSE(entry.isFolder);
    // A folder that is not there is no want of resources.
    EXPECT_FALSE(
        EnumerateFolder(native + "missing/", "*", [](const DirectoryEntry&) { return true; }));
    EXPECT_FALSE(FolderUnreadForWantOfResources());
}

}  // namespace
}  // namespace lf::platform
