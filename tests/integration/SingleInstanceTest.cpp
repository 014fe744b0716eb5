#include "platform/linux/SocketSingleInstance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "GuardHolder.h"
#include "TestSupport.h"

namespace drovana {
namespace {

using std::chrono::seconds;

constexpr std::string_view kGuardName = "Drovana for ETS2/ATS";
constexpr uid_t kNobody = 65534;

using testing::GuardHolder;
using testing::KillHard;

GuardHolder StartHolder(uid_t asUser = ::geteuid()) {
    return testing::StartGuardHolder(kGuardName, asUser);
}

// Each test in a folder of its own: the guard belongs to the folder that holds config.cfg.
class SocketSingleInstanceTest : public ::testing::Test {
protected:
    testing::TempDir folder_;
    testing::ScopedCurrentDirectory here_{folder_.path()};
};

TEST(GuardNameStem, KeepsOnlyNameSafeCharacters) {
    EXPECT_EQ(GuardNameStem("Drovana for ETS2/ATS"), "Drovana_for_ETS2_ATS");
    EXPECT_EQ(GuardNameStem("../x"), ".._x");
    EXPECT_EQ(GuardNameStem(""), "instance");
}

TEST_F(SocketSingleInstanceTest, SecondCopyIsRefusedUntilTheFirstReleases) {
    SocketSingleInstance first;
    SocketSingleInstance second;
    ASSERT_TRUE(first.acquire(kGuardName));
    EXPECT_FALSE(second.acquire(kGuardName));
    EXPECT_TRUE(first.acquire(kGuardName)) << "taking the guard again replaces the own hold";
    EXPECT_FALSE(second.acquire(kGuardName));
    first.release();
    EXPECT_TRUE(second.acquire(kGuardName));

    SocketSingleInstance otherName;
    EXPECT_TRUE(otherName.acquire("Another program"));
}

// The environment plays no part; the folder is known by its identity, not by its path.
TEST_F(SocketSingleInstanceTest, CopiesMeetInTheSameFolderByAnyPathWhateverTheEnvironment) {
    SocketSingleInstance first;
    ASSERT_TRUE(first.acquire(kGuardName));

    const std::string link = folder_.file("link-to-here");
    std::filesystem::create_directory(folder_.file("other"));
    std::filesystem::create_directory_symlink(folder_.path(), link);
    struct Row {
        const char* name;
        std::string folder;
        const char* runtimeDirectory;  // nullptr: unset
        bool refused;
    };
    const Row rows[] = {
        {.name = "SameEnvironment",
         .folder = folder_.path(),
         .runtimeDirectory = nullptr,
         .refused = true},
        {.name = "OtherRuntimeDirectory",
         .folder = folder_.path(),
         .runtimeDirectory = "/nonexistent",
         .refused = true},
        {.name = "ThroughALink", .folder = link, .runtimeDirectory = nullptr, .refused = true},
        {.name = "OtherFolder",
         .folder = folder_.file("other"),
         .runtimeDirectory = nullptr,
         .refused = false},
    };
    for (const Row& row : rows) {
        if (row.runtimeDirectory != nullptr) {
            ::setenv("XDG_RUNTIME_DIR", row.runtimeDirectory, 1);
        }
        const testing::ScopedCurrentDirectory there(row.folder);
        SocketSingleInstance second;
        EXPECT_EQ(!second.acquire(kGuardName), row.refused) << row.name;
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST_F(SocketSingleInstanceTest, StartedProgramsDoNotInheritTheGuard) {
    SocketSingleInstance guard;
    ASSERT_TRUE(guard.acquire(kGuardName));
    testing::ChildProcess program({"/bin/sleep", "30"});
    // Until its exec the child shares the socket by fork.
    ASSERT_TRUE(testing::WaitUntil(
        [&] {
            std::ifstream comm("/proc/" + std::to_string(program.pid()) + "/comm");
            std::string name;
            return std::getline(comm, name) && name == "sleep";
        },
        seconds(10)));
    guard.release();
    SocketSingleInstance next;
    EXPECT_TRUE(next.acquire(kGuardName));
}

// Abstract names have no owner: a name taken first by another user must neither keep this
// user's copies out nor let two of them run.
TEST_F(SocketSingleInstanceTest, NameHeldByAnotherUserIsPassedOver) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a holder as another user";
    }
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);  // the other user must see the folder
    const GuardHolder theirs = StartHolder(kNobody);
    ASSERT_TRUE(theirs.acquired);

    SocketSingleInstance mine;
    EXPECT_TRUE(mine.acquire(kGuardName));
    SocketSingleInstance second;
    EXPECT_FALSE(second.acquire(kGuardName));
    KillHard(theirs.pid);
}

}  // namespace
}  // namespace drovana
