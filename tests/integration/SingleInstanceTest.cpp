#include "platform/linux/FlockSingleInstance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "TestSupport.h"

namespace drovana {
namespace {

using std::chrono::seconds;

constexpr std::string_view kGuardName = "Drovana for ETS2/ATS";
constexpr uid_t kNobody = 65534;

// A child process that takes the guard and reports the result through a pipe, then waits to be
// killed.
struct GuardHolder {
    pid_t pid = -1;
    bool acquired = false;
};

GuardHolder StartHolder(const std::string& runtimeDir, const std::string& fallbackDir,
                        uid_t asUser = ::geteuid()) {
    int report[2];
    if (::pipe(report) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A separate program shares none of our descriptors (a fork would share our lock).
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != report[1]) {
                ::close(fd);
            }
        }
        if (asUser != ::geteuid() && (::setgid(asUser) != 0 || ::setuid(asUser) != 0)) {
            ::_exit(3);
        }
        FlockSingleInstance guard(runtimeDir, fallbackDir);
        const char result = guard.acquire(kGuardName) ? '1' : '0';
        [[maybe_unused]] auto ignored = ::write(report[1], &result, 1);
        for (;;) {
            ::pause();
        }
    }
    ::close(report[1]);
    char result = 0;
    const bool got = ::read(report[0], &result, 1) == 1;
    ::close(report[0]);
    return {pid, got && result == '1'};
}

void KillHard(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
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

TEST_F(FlockSingleInstanceTest, GuardOfAKilledProcessIsReleased) {
    const GuardHolder holder = StartHolder(runtime_.path(), fallback_.path());
    ASSERT_TRUE(holder.acquired);
    FlockSingleInstance guard(runtime_.path(), fallback_.path());
    EXPECT_FALSE(guard.acquire(kGuardName));
    KillHard(holder.pid);
    EXPECT_TRUE(guard.acquire(kGuardName));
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
