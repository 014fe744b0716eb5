// Saves that fail with the real program: a full file system, a read-only one, a file-size
// limit. The accounts stay in memory and the next save after the fault succeeds. A close by the
// close box during the fault shows the error box, then asks whether to quit without saving (No
// by default) and keeps the program running; a signal during the fault ends it and leaves the
// accounts in the rescue copy in the user's state folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "DesktopSession.h"
#include "GameSimulator.h"
#include "ReliabilitySupport.h"
#include "SavedConfig.h"
#include "SimWindow.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "platform/linux/UniqueFd.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

const std::string kMainTitle(kMainWindow.caption);

// A way to make writing in a folder fail while the program runs, and to end it again.
class SaveFault {
public:
    virtual ~SaveFault() = default;
    // Empty when the fault can be made here; else why not.
    virtual std::string prepare(const std::string& folder) = 0;
    virtual void make(pid_t program) = 0;
    virtual void clear(pid_t program) = 0;
};

// A small tmpfs mounted over the folder (root, or a user allowed to mount).
class MountedFolder : public SaveFault {
public:
    ~MountedFolder() override {
        if (!folder_.empty()) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    std::string prepare(const std::string& folder) override {
        if (::mount("drovana-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=256k,mode=0755") != 0) {
            return std::string("cannot mount a tmpfs for the fault: ") + std::strerror(errno);
        }
        folder_ = folder;
        return {};
    }

protected:
    std::string folder_;
};

class FullFileSystem : public MountedFolder {
public:
    void make(pid_t) override {
        const std::string filler = folder_ + "/filler";
        UniqueFd fd(::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        const std::string block(4096, 'x');
        while (fd && ::write(fd.get(), block.data(), block.size()) > 0) {
        }
        ASSERT_EQ(errno, ENOSPC);
    }
    void clear(pid_t) override { ASSERT_EQ(::unlink((folder_ + "/filler").c_str()), 0); }
};

class ReadOnlyFileSystem : public MountedFolder {
public:
    void make(pid_t) override { Remount(MS_RDONLY); }
    void clear(pid_t) override { Remount(0); }

private:
    void Remount(unsigned long flags) {
        ASSERT_EQ(::mount(nullptr, folder_.c_str(), nullptr,
                          MS_REMOUNT | MS_NOSUID | MS_NODEV | flags, nullptr),
                  0)
            << std::strerror(errno);
    }
};

// RLIMIT_FSIZE set on the running program. Writing past it raises SIGXFSZ, whose default action
// ends the process: the program inherits the signal ignored from here, so that the write fails
// with EFBIG instead.
class FileSizeLimit : public SaveFault {
public:
    ~FileSizeLimit() override { ::signal(SIGXFSZ, previous_); }
    std::string prepare(const std::string&) override {
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        return {};
    }
    void make(pid_t program) override { SetSoftLimit(program, 64); }
    void clear(pid_t program) override { SetSoftLimit(program, RLIM_INFINITY); }

private:
    static void SetSoftLimit(pid_t program, rlim_t bytes) {
        rlimit limit{};
        ASSERT_EQ(::prlimit(program, RLIMIT_FSIZE, nullptr, &limit), 0) << std::strerror(errno);
        limit.rlim_cur = std::min(bytes, limit.rlim_max);
        ASSERT_EQ(::prlimit(program, RLIMIT_FSIZE, &limit, nullptr), 0) << std::strerror(errno);
    }
    sighandler_t previous_ = SIG_DFL;
};

struct FaultCase {
    const char* name;
    std::function<std::unique_ptr<SaveFault>()> create;
    bool rescueCanBeWritten;  // false when the fault hits every file the program writes
};

void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

class SaveFaultTest : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(session_.failure(), "");
        fault_ = GetParam().create();
        const std::string reason = fault_->prepare(program_.folder());
        if (!reason.empty()) {
            GTEST_SKIP() << reason;
        }
        simulator().setClock(20000);
        simulator().setSpeedKmh(80.0);
        simulator().setActive(1);
        program_.start();
        ASSERT_TRUE(session_.waitForWindow(kMainTitle)) << "the main window did not appear";
        game_ = session_.openWindow("Euro Truck Simulator 2");
        ASSERT_NE(game_, nullptr) << session_.failure();
    }

    void TearDown() override { program_.kill(); }

    sim::GameSimulator& simulator() { return session_.simulator(); }

    std::string Config() const { return ReadFileBytes(program_.file("config.cfg")); }

    // Waits until config.cfg, in its form, books `minutes` of driving.
    bool WaitForSavedDriving(double minutes, std::chrono::milliseconds timeout) {
        return WaitUntil(
            [&] {
                SavedConfig saved;
                return CheckSavedForm(Config(), saved).empty() &&
                       saved.real("tacho_driving_time") == minutes;
            },
            timeout);
    }

    bool ProgramRuns() { return program_.running(); }

    // As the window manager's close button does: WM_DELETE_WINDOW to the main window.
    bool ClickTheCloseBox() {
        const auto main = session_.windows(kMainTitle);
        if (main.empty()) {
            return false;
        }
        ChildProcess closer({"/usr/bin/wmctrl", "-i", "-c", main.front()}, program_.environment());
        const auto status = closer.wait(10s);
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    }

    // Presses Return in the program's box: its default button.
    void AnswerTheBoxByDefault() {
        ASSERT_TRUE(session_.activate("Drovana"));
        ASSERT_TRUE(session_.xdotool({"key", "--clearmodifiers", "Return"}));
        ASSERT_TRUE(session_.waitForWindow("Drovana", false)) << "the box did not close";
    }

    std::string RescueCopy() const {
        return program_.home() + "/.local/state/drovana/" +
               std::filesystem::path(program_.folder()).filename().string() + "-config.cfg";
    }

    DesktopSession session_;
    ProgramRun& program_ = session_.program();
    std::unique_ptr<SaveFault> fault_;  // after the session: undone before the folder goes
    sim::SimWindow* game_ = nullptr;
};

TEST_P(SaveFaultTest, AccountsWaitInMemoryTheCloseBoxAsksAndASignalLeavesARescueCopy) {
    ASSERT_TRUE(WaitForSavedDriving(0, 15s)) << Config();
    simulator().setClock(20030);
    ASSERT_TRUE(WaitForSavedDriving(30, 10s)) << Config();

    fault_->make(program_.process()->pid());
    const std::string beforeFault = Config();
    simulator().setClock(20050);
    std::this_thread::sleep_for(4s);  // more than one save period of counting ticks
    EXPECT_TRUE(ProgramRuns()) << "a failed periodic save ended the program";
    EXPECT_EQ(Config(), beforeFault) << "config.cfg changed although saving fails";
    EXPECT_EQ(TemporaryFilesIn(program_.folder()), 0) << "a failed save left its temporary file";

    // First the failure, then the question whether to quit without saving; No is the default.
    for (const char* box : {"error box", "question"}) {
        ASSERT_TRUE(ClickTheCloseBox());
        ASSERT_TRUE(session_.waitForWindow("Drovana")) << "no " << box << " at a failing close";
        EXPECT_TRUE(ProgramRuns()) << "the close went on although the save failed";
        AnswerTheBoxByDefault();
        EXPECT_TRUE(ProgramRuns()) << "the " << box << " ended the program";
    }
    EXPECT_FALSE(std::filesystem::exists(program_.file("config.cfg.bak")));
    EXPECT_EQ(Config(), beforeFault);
    EXPECT_FALSE(std::filesystem::exists(RescueCopy()));
    game_->focus();

    // The minutes driven during the fault were kept: the next periodic save writes them.
    fault_->clear(program_.process()->pid());
    EXPECT_TRUE(WaitForSavedDriving(50, 10s)) << Config();

    // A signal while saving fails again: the program ends and the accounts are rescued.
    fault_->make(program_.process()->pid());
    const std::string beforeSignal = Config();
    simulator().setClock(20060);
    std::this_thread::sleep_for(2s);  // counting ticks book the ten minutes
    ASSERT_TRUE(program_.end()) << "a signal with a failing save";
    EXPECT_EQ(Config(), beforeSignal);
    EXPECT_FALSE(std::filesystem::exists(program_.file("config.cfg.bak")));
    if (GetParam().rescueCanBeWritten) {
        SavedConfig rescued;
        EXPECT_EQ(CheckSavedForm(ReadFileBytes(RescueCopy()), rescued), "");
        EXPECT_EQ(rescued.real("tacho_driving_time"), 60);
    } else {
        EXPECT_FALSE(std::filesystem::exists(RescueCopy()));
    }
}

const FaultCase kSaveFaultCases[] = {
    {.name = "FullFileSystem",
     .create = [] { return std::make_unique<FullFileSystem>(); },
     .rescueCanBeWritten = true},
    {.name = "ReadOnlyFileSystem",
     .create = [] { return std::make_unique<ReadOnlyFileSystem>(); },
     .rescueCanBeWritten = true},
    {.name = "FileSizeLimit",
     .create = [] { return std::make_unique<FileSizeLimit>(); },
     .rescueCanBeWritten = false},
};

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultTest, ::testing::ValuesIn(kSaveFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace drovana::testing
