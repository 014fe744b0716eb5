// drovana-sim.exe as a program: its script, its output, the objects it makes and removes.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "Win32TestSupport.h"
#include "platform/win32/Win32NamedEvents.h"
#include "platform/win32/Win32SharedMemory.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

// The simulator with its standard output on a pipe, read on a thread of its own.
class SimProcess {
public:
    explicit SimProcess(const std::string& arguments) {
        // Both ends start out inheritable; the flag is then taken off the read end so that only
        // the write end reaches the child.
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
            return;
        }
        read_.reset(readEnd);
        UniqueHandle write(writeEnd);
        ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        std::string commandLine =
            "\"" + std::string("Z:") + DROVANA_SIM_PROGRAM + "\" " + arguments;
        PROCESS_INFORMATION process{};
        // TRUE lets the child inherit the write end; without it the handles in startup would not
        // be usable there. If the start fails, process_ stays empty and started() is false.
        if (::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &startup, &process)) {
            process_.reset(process.hProcess);
            ::CloseHandle(process.hThread);
        }
        // Kept open here, the write end would stop readAll from ever seeing the pipe's end, and
        // the joins would hang.
        write.reset();  // the child holds the only write end now
        reader_ = std::thread([this] { readAll(); });
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess() {
        // A child still running is ended first, or the join would wait for as long as it keeps the
        // pipe open. The wait of 0 ms only asks whether it has ended; -1 means it has not.
        if (process_ && WaitForExit(process_, 0ms) == -1) {
            ::TerminateProcess(process_.get(), 1);
        }
        if (reader_.joinable()) {
            reader_.join();
        }
    }

    bool started() const { return static_cast<bool>(process_); }
    // Once the process has ended, also all it wrote has been read.
    long waitForExit(std::chrono::milliseconds timeout) {
        const long code = WaitForExit(process_, timeout);
        if (code != -1 && reader_.joinable()) {
            reader_.join();  // ends when the pipe's only write end, the child's, is closed
        }
        return code;
    }
    std::string output() {
        const std::lock_guard lock(mutex_);
        return output_;
    }
    // Looks every 20 ms through all the output since the start, so text that came before the call
    // counts too. The text is sought before the clock is read, so even a timeout of 0 gets one
    // look. Line ends must be given as a bare LF, as readAll drops the CR.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (output().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            ::Sleep(20);
        }
        return true;
    }

private:
    void readAll() {
        char chunk[1024];
        DWORD got = 0;
        // Blocks outside the lock, so output() can be called while the child is silent. The loop
        // ends once the last write end is closed, as ReadFile then fails.
        while (::ReadFile(read_.get(), chunk, sizeof(chunk), &got, nullptr) && got > 0) {
            const std::lock_guard lock(mutex_);
            for (DWORD i = 0; i < got; ++i) {
                if (chunk[i] != '\r') {  // a Windows program's text output ends lines with CR LF
                    output_.push_back(chunk[i]);
                }
            }
        }
    }

    UniqueHandle read_;
    UniqueHandle process_;
    // Uses read_, mutex_ and output_, so it is started last in the constructor and joined in the
    // destructor before the members go.
    std::thread reader_;
    std::mutex mutex_;
    std::string output_;
};

class SimProgramTest : public ::testing::Test {
protected:
    TempDir directory;
    ScopedCurrentDirectory here{directory.path()};
};

TEST_F(SimProgramTest, WritesTheTelemetryTakesALineAndRemovesItsObjects) {
    // echo comes after the values, so its output tells that they are set. wait keeps the
    // simulator's objects there for the reads and the line below.
    ASSERT_TRUE(WriteFileBytes("trip.txt",
                               "# a short trip\nactive 1\nclock 601\nspeed 90\necho set\n"
                               "wait 3\nquit\nclock 999\n"));
    SimProcess sim("--script \"" + directory.path() + "\\trip.txt\"");
    ASSERT_TRUE(sim.started());
    ASSERT_TRUE(sim.waitForOutput("echo: set\n", 20s)) << sim.output();
    EXPECT_EQ(sim.output().find("["), 0U);
    EXPECT_NE(sim.output().find("] ready\n"), std::string::npos) << sim.output();

    Win32SharedMemory memory;
    auto telemetry = memory.open("SCSTelemetryExample", SharedMemory::Access::Read);
    ASSERT_NE(telemetry, nullptr);
    auto view = telemetry->map(98);
    ASSERT_NE(view, nullptr);
    std::uint32_t clock = 0;
    float speed = 0;
    // memcpy because offsets 41 and 45 are not aligned for 4-byte values. The script's speed of 90
    // comes back as 25, that is 90 / 3.6, km/h turned into m/s.
    std::memcpy(&clock, view->data() + 41, 4);
    std::memcpy(&speed, view->data() + 45, 4);
    EXPECT_EQ(view->data()[0], std::byte{1});
    EXPECT_EQ(clock, 601U);
    EXPECT_FLOAT_EQ(speed, 25.0F);

    // A line as Drovana hands it over: length, UTF-8 bytes, zeros, then "ready".
    Win32NamedEvents events;
    ASSERT_NE(events.open("SCSMemoryComplete", NamedEvents::Access::Full), nullptr);
    auto messages = memory.open("SCSTelemetryLogInput", SharedMemory::Access::ReadWrite);
    ASSERT_NE(messages, nullptr);
    auto block = messages->map(4096);
    ASSERT_NE(block, nullptr);
    std::memset(block->data(), 0, 4096);
    const std::string line = "Caf\xC3\xA9\\1";
    // The line is 7 bytes, the e acute counting as two, so byte 0 is 7 and byte 1 stays zero from
    // the memset; the text starts at byte 2.
    block->data()[0] = static_cast<std::byte>(line.size());
    std::memcpy(block->data() + 2, line.data(), line.size());
    auto ready = events.open("SCSMemoryReady", NamedEvents::Access::ModifyState);
    ASSERT_NE(ready, nullptr);
    ready->set();
    EXPECT_TRUE(sim.waitForOutput("] line: Caf\xC3\xA9\\x5C1\n", 10s)) << sim.output();

    EXPECT_EQ(sim.waitForExit(20s), 0);
    EXPECT_NE(sim.output().find("] stopped\n"), std::string::npos) << sim.output();
    // A named object lives until its last handle and view are closed, so the test gives up its own
    // before it looks whether the simulator's are gone.
    block.reset();
    messages.reset();
    view.reset();
    telemetry.reset();
    EXPECT_EQ(memory.open("SCSTelemetryExample", SharedMemory::Access::Read), nullptr);
    EXPECT_EQ(events.open("SCSMemoryComplete", NamedEvents::Access::Full), nullptr);
}

TEST_F(SimProgramTest, BadScriptLineEndsWithItsLineNumber) {
    ASSERT_TRUE(WriteFileBytes("bad.txt", "active 1\nactive 300\n"));
    SimProcess sim("--script \"" + directory.path() + "\\bad.txt\"");
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(sim.waitForExit(20s), 2);
    EXPECT_NE(sim.output().find("line 2: active: expects a number from 0 to 255"),
              std::string::npos)
        << sim.output();
}

}  // namespace
}  // namespace drovana::testing
