#include "platform/linux/LockFileSingleInstance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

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
class LockFileSingleInstanceTest : public ::testing::Test {
protected:
    testing::TempDir folder_;
    testing::ScopedCurrentDirectory here_{folder_.path()};
};

TEST(GuardNameStem, KeepsOnlyNameSafeCharacters) {
    EXPECT_EQ(GuardNameStem("Drovana for ETS2/ATS"), "Drovana_for_ETS2_ATS");
    EXPECT_EQ(GuardNameStem("../x"), ".._x");
    EXPECT_EQ(GuardNameStem(""), "instance");
}

TEST_F(LockFileSingleInstanceTest, SecondCopyIsRefusedUntilTheFirstReleases) {
    LockFileSingleInstance first;
    LockFileSingleInstance second;
    ASSERT_TRUE(first.acquire(kGuardName));
    EXPECT_FALSE(second.acquire(kGuardName));
    EXPECT_TRUE(first.acquire(kGuardName)) << "taking the guard again replaces the own hold";
    EXPECT_FALSE(second.acquire(kGuardName));
    first.release();
    EXPECT_TRUE(second.acquire(kGuardName));

    LockFileSingleInstance otherName;
    EXPECT_TRUE(otherName.acquire("Another program"));
}

// The environment plays no part; the folder is known by its identity, not by its path.
TEST_F(LockFileSingleInstanceTest, CopiesMeetInTheSameFolderByAnyPathWhateverTheEnvironment) {
    LockFileSingleInstance first;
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
        LockFileSingleInstance second;
        EXPECT_EQ(!second.acquire(kGuardName), row.refused) << row.name;
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST_F(LockFileSingleInstanceTest, StartedProgramsDoNotInheritTheGuard) {
    LockFileSingleInstance guard;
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
    LockFileSingleInstance next;
    EXPECT_TRUE(next.acquire(kGuardName));
}

// The abstract unix socket names of this network namespace, as every user reads them.
std::set<std::string> AbstractSocketNames() {
    std::set<std::string> names;
    std::ifstream table("/proc/net/unix");
    std::string line;
    while (std::getline(table, line)) {
        const auto at = line.find(" @");
        if (at != std::string::npos) {
            names.insert(line.substr(at + 1));
        }
    }
    return names;
}

// Another user must neither keep this user's copies out (by holding or jamming what the guard
// uses) nor let two of them run. The guard shows no name that others could take, and its lock
// file is one that only this user can open.
TEST_F(LockFileSingleInstanceTest, AnotherUserCanNeitherKeepUsOutNorSwitchTheGuardOff) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a holder as another user";
    }
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0777), 0);  // even a folder anyone can write
    const std::set<std::string> before = AbstractSocketNames();
    LockFileSingleInstance mine;
    ASSERT_TRUE(mine.acquire(kGuardName));
    EXPECT_EQ(AbstractSocketNames(), before) << "the guard shows a name other users can take";
    struct stat lock {};
    ASSERT_EQ(::lstat(LockFileSingleInstance::lockFileName(kGuardName).c_str(), &lock), 0);
    EXPECT_EQ(lock.st_uid, ::geteuid());
    EXPECT_EQ(lock.st_mode & 0777, 0600U);

    const GuardHolder theirs = StartHolder(kNobody);  // their try at the guard, kept open
    LockFileSingleInstance second;
    EXPECT_FALSE(second.acquire(kGuardName)) << "another user switched the guard off";
    mine.release();
    EXPECT_TRUE(second.acquire(kGuardName)) << "another user keeps the player out";
    KillHard(theirs.pid);
}

// A lock file widened by hand is narrowed again; a link in its place is not followed.
TEST_F(LockFileSingleInstanceTest, TheLockFileStaysThePlayersOwn) {
    const std::string lockFile = LockFileSingleInstance::lockFileName(kGuardName);
    { std::ofstream widened(lockFile); }
    ASSERT_EQ(::chmod(lockFile.c_str(), 0666), 0);
    LockFileSingleInstance guard;
    ASSERT_TRUE(guard.acquire(kGuardName));
    struct stat lock {};
    ASSERT_EQ(::stat(lockFile.c_str(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 0777, 0600U);
    guard.release();

    ASSERT_EQ(::unlink(lockFile.c_str()), 0);
    const std::string target = folder_.file("elsewhere");
    { std::ofstream file(target); }
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    ASSERT_EQ(::symlink(target.c_str(), lockFile.c_str()), 0);
    EXPECT_TRUE(guard.acquire(kGuardName)) << "a guard that cannot be made counts as taken";
    ASSERT_EQ(::stat(target.c_str(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 0777, 0644U) << "the link was followed";
}

}  // namespace
}  // namespace drovana
