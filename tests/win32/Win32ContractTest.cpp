// The port contracts against the Windows adapters, on the real kernel objects and disk (Wine).
#include <windows.h>

#include <filesystem>

#include "FileSystemContract.h"
#include "NamedEventsContract.h"
#include "SharedMemoryContract.h"
#include "SingleInstanceContract.h"
#include "SleeperContract.h"
#include "Win32TestSupport.h"
#include "platform/win32/AnsiText.h"
#include "platform/win32/MutexSingleInstance.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32NamedEvents.h"
#include "platform/win32/Win32SharedMemory.h"
#include "platform/win32/Win32Sleeper.h"

namespace drovana::contract {
namespace {

using namespace std::chrono_literals;

// Runs the shared port contracts against the Windows adapters, giving each contract a harness that
// hands out the adapter under test. Where a contract needs someone else's block, event or guard,
// the harness makes it with plain Win32 calls or in a second process, and the adapter then meets
// it by name. Such names are visible to other processes, so they are made unique for each use. The
// file harness works in a temporary current folder instead, so the file names it is given are
// relative.
class Win32Folder final : public CurrentFolderHarness {
public:
    FileSystem& files() override { return files_; }
    void hide(const std::string& name) override {
        ASSERT_TRUE(::SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_HIDDEN)) << name;
    }
    std::string endedProcessId() override { return "4000000000"; }  // no process has that id
    std::string liveProcessId() override { return std::to_string(::GetCurrentProcessId()); }

private:
    testing::TempDir directory_;
    testing::ScopedCurrentDirectory here_{directory_.path()};
    Win32FileSystem files_;
};

class Win32OwnedBlock final : public OwnedBlock {
public:
    Win32OwnedBlock(const std::string& name, std::size_t size) : mapping_(name, size) {}
    bool made() const { return mapping_.view != nullptr; }
    std::byte* data() override { return mapping_.view; }

private:
    testing::CreatedMapping mapping_;
};

class Win32Memory final : public SharedMemoryHarness {
public:
    SharedMemory& memory() override { return memory_; }
    std::string uniqueName(const std::string& prefix) override {
        return testing::UniqueName(prefix);
    }
    std::unique_ptr<OwnedBlock> create(const std::string& name, std::size_t size) override {
        auto block = std::make_unique<Win32OwnedBlock>(name, size);
        return block->made() ? std::move(block) : nullptr;
    }

private:
    Win32SharedMemory memory_;
};

class Win32OwnedEvent final : public OwnedEvent {
public:
    explicit Win32OwnedEvent(UniqueHandle event) : event_(std::move(event)) {}
    // The timeout of 0 only polls. A wait that succeeds resets the auto-reset event, so one signal
    // gives one true and the next call false.
    bool takeSignal() override { return ::WaitForSingleObject(event_.get(), 0) == WAIT_OBJECT_0; }

private:
    UniqueHandle event_;
};

class Win32Events final : public NamedEventsHarness {
public:
    NamedEvents& events() override { return events_; }
    std::string uniqueName(const std::string& prefix) override {
        return testing::UniqueName(prefix);
    }
    std::unique_ptr<OwnedEvent> create(const std::string& name) override {
        // Auto-reset, as the plugin makes its events: a wait takes the signal.
        UniqueHandle event(::CreateEventA(nullptr, FALSE, FALSE, name.c_str()));
        return event ? std::make_unique<Win32OwnedEvent>(std::move(event)) : nullptr;
    }

private:
    Win32NamedEvents events_;
};

// With the name guard and 60000 this gives the quoted program path, then "guard" 60000. An empty
// second argument is left out, and the holder then gets the name alone.
std::string MutexHolderCommand(const std::string& name, const std::string& holdMilliseconds) {
    const auto program =
        (std::filesystem::path(DROVANA_TEST_BINARY_DIR) / "win32_mutex_holder.exe").string();
    return "\"" + program + "\" \"" + name + "\"" +
           (holdMilliseconds.empty() ? "" : " " + holdMilliseconds);
}

class HoldingProcess final : public GuardHolder {
public:
    HoldingProcess(UniqueHandle process, bool holds)
        : process_(std::move(process)), holds_(holds) {}
    ~HoldingProcess() override { kill(); }
    bool holds() const override { return holds_; }
    // TerminateProcess can return before the process is gone, so the wait is needed for its mutex
    // to be let go by the time this returns. Dropping the handle makes a second call, such as the
    // destructor's, do nothing.
    void kill() override {
        if (process_) {
            ::TerminateProcess(process_.get(), 9);
            testing::WaitForExit(process_, 20s);
            process_.reset();
        }
    }

private:
    UniqueHandle process_;
    bool holds_;
};

class MutexInstance final : public SingleInstanceHarness {
public:
    SingleInstance& instance() override { return instance_; }
    std::string uniqueName(const std::string& prefix) override {
        return testing::UniqueName(prefix);
    }
    bool anotherProcessAcquires(const std::string& name) override {
        const UniqueHandle other = testing::StartProcess(MutexHolderCommand(name, ""));
        EXPECT_TRUE(other);
        // Exit code 0 is taken as having got the guard; a process that did not start, or did not
        // end in 20 seconds, counts as not getting it.
        return other && testing::WaitForExit(other, 20s) == 0;
    }
    std::unique_ptr<GuardHolder> startHolder(const std::string& name) override {
        UniqueHandle holder = testing::StartProcess(MutexHolderCommand(name, "60000"));
        if (!holder) {
            return nullptr;
        }
        // A holder that started but never took the guard is still returned, with holds() false;
        // null means it did not start.
        return std::make_unique<HoldingProcess>(std::move(holder), waitUntilHeld(name));
    }

private:
    // The holder takes the guard some time after its start.
    static bool waitUntilHeld(const std::string& name) {
        MutexSingleInstance probe;
        // The probe gives the guard back at once after each success, or the holder could never
        // take it. A failed acquire means it is held and ends the loop; 100 rounds of 100 ms limit
        // the wait to about 10 seconds.
        for (int i = 0; i < 100 && probe.acquire(name); ++i) {
            probe.release();
            ::Sleep(100);
        }
        // The loop may also have ended by its count, so one more try tells the two apart.
        const bool held = !probe.acquire(name);
        probe.release();
        return held;
    }

    MutexSingleInstance instance_;
};

class Win32SleeperHarness final : public SleeperHarness {
public:
    Sleeper& sleeper() override { return sleeper_; }
    std::chrono::milliseconds measure(const std::function<void()>& calls) override {
        return MeasureWallClock(calls);
    }

private:
    Win32Sleeper sleeper_;
};

DROVANA_CONTRACT_FOR(FileSystemContract, FileSystemHarness,
                     AdapterOf<FileSystemHarness, Win32Folder>("Win32"));
// For example, a block of 50 bytes maps at 98 too under Wine, with the bytes past 50 read as zero.
DROVANA_CONTRACT_FOR(
    SharedMemoryContract, SharedMemoryHarness,
    AdapterOf<SharedMemoryHarness, Win32Memory>(
        "Win32", {{.test = "MapsOnlyWhenTheBlockHoldsTheLength",
                   .reason = "Wine keeps sections in whole pages: a block shorter than its page "
                             "maps to the page's end (Win32SharedMemoryTest checks both)"}}));
DROVANA_CONTRACT_FOR(NamedEventsContract, NamedEventsHarness,
                     AdapterOf<NamedEventsHarness, Win32Events>("Win32"));
DROVANA_CONTRACT_FOR(SingleInstanceContract, SingleInstanceHarness,
                     AdapterOf<SingleInstanceHarness, MutexInstance>("Mutex"));
DROVANA_CONTRACT_FOR(SleeperContract, SleeperHarness,
                     AdapterOf<SleeperHarness, Win32SleeperHarness>("Win32"));

}  // namespace
}  // namespace drovana::contract
