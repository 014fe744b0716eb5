#include "platform/linux/FlockSingleInstance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

GuardHolder StartHolder(const std::string& runtimeDir, const std::string& fallbackDir,
                        uid_t asUser = ::geteuid()) {
    return testing::StartGuardHolder(kGuardName, runtimeDir, fallbackDir, asUser);
}

class FlockSingleInstanceTest : public ::testing::Test {
protected:
    testing::TempDir runtime_;
    testing::TempDir fallback_;
};

TEST(LockFileStem, KeepsOnlyFileNameSafeCharacters) {
    EXPECT_EQ(LockFileStem("Drovana for ETS2/ATS"), "Drovana_for_ETS2_ATS");
    EXPECT_EQ(LockFileStem("../x"), ".._x");
    EXPECT_EQ(LockFileStem(""), "instance");
}

TEST_F(FlockSingleInstanceTest, LockLivesInTheRuntimeDirectoryOnlyWhenItIsPrivate) {
    const std::string uid = std::to_string(::geteuid());
    const std::string inFallback = fallback_.file("Drovana_for_ETS2_ATS-" + uid + ".lock");
    struct Case {
        std::string runtime;
        std::string expected;
    };
    for (const Case& c :
         {Case{runtime_.path(), runtime_.file("Drovana_for_ETS2_ATS.lock")}, Case{"", inFallback},
          Case{"relative/dir", inFallback}, Case{runtime_.file("missing"), inFallback}}) {
        FlockSingleInstance guard(c.runtime, fallback_.path());
        EXPECT_EQ(guard.lockPath(kGuardName), c.expected) << c.runtime;
    }
}

TEST_F(FlockSingleInstanceTest, SecondCopyIsRefusedUntilTheFirstReleases) {
    FlockSingleInstance first(runtime_.path(), fallback_.path());
    FlockSingleInstance second(runtime_.path(), fallback_.path());
    ASSERT_TRUE(first.acquire(kGuardName));
    EXPECT_FALSE(second.acquire(kGuardName));
    EXPECT_TRUE(first.acquire(kGuardName)) << "taking the guard again replaces the own hold";
    EXPECT_FALSE(second.acquire(kGuardName));
    first.release();
    EXPECT_TRUE(second.acquire(kGuardName));

    FlockSingleInstance otherName(runtime_.path(), fallback_.path());
    EXPECT_TRUE(otherName.acquire("Another program"));
}

TEST_F(FlockSingleInstanceTest, StartedProgramsDoNotInheritTheGuard) {
    FlockSingleInstance guard(runtime_.path(), fallback_.path());
    ASSERT_TRUE(guard.acquire(kGuardName));
    testing::ChildProcess program({"/bin/sleep", "30"});
    // Until its exec the child shares the descriptor, and with it the lock, by fork.
    ASSERT_TRUE(testing::WaitUntil(
        [&] {
            std::ifstream comm("/proc/" + std::to_string(program.pid()) + "/comm");
            std::string name;
            return std::getline(comm, name) && name == "sleep";
        },
        seconds(10)));
    guard.release();
    FlockSingleInstance next(runtime_.path(), fallback_.path());
    EXPECT_TRUE(next.acquire(kGuardName));
}

TEST_F(FlockSingleInstanceTest, LockFileOfAnotherUserIsNotTrusted) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the lock file to another user";
    }
    FlockSingleInstance guard("", fallback_.path());
    const std::string path = guard.lockPath(kGuardName);
    testing::WriteFileBytes(path, "");
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);

    EXPECT_TRUE(guard.acquire(kGuardName)) << "counts as the first copy";
    const UniqueFd probe(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(probe);
    EXPECT_EQ(::flock(probe.get(), LOCK_EX | LOCK_NB), 0) << "the foreign file was not locked";
}

TEST_F(FlockSingleInstanceTest, AnotherUsersCopyNeitherBlocksNorIsBlocked) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a copy as another user";
    }
    ASSERT_EQ(::chmod(fallback_.path().c_str(), 01777), 0);  // a shared folder, as /tmp is
    FlockSingleInstance mine("", fallback_.path());
    ASSERT_TRUE(mine.acquire(kGuardName));
    const GuardHolder theirs = StartHolder("", fallback_.path(), kNobody);
    EXPECT_TRUE(theirs.acquired);
    mine.release();
    FlockSingleInstance again("", fallback_.path());
    EXPECT_TRUE(again.acquire(kGuardName));
    KillHard(theirs.pid);
}

}  // namespace
}  // namespace drovana
