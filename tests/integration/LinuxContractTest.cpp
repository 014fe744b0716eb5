// The port contracts against the Linux adapters, on the real kernel objects and disk.
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileSystemContract.h"
#include "GuardHolder.h"
#include "NamedEventsContract.h"
#include "SharedMemoryContract.h"
#include "SimObjects.h"
#include "SingleInstanceContract.h"
#include "SleeperContract.h"
#include "TestSupport.h"
#include "platform/linux/LockFileSingleInstance.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/PosixNamedEvents.h"
#include "platform/linux/PosixSharedMemory.h"
#include "platform/linux/PosixSleeper.h"

namespace drovana::contract {
namespace {

// The pid of a child that has ended and been reaped: no process has it now.
std::string EndedProcessId() {
    // Waiting is what frees the number: until the child is reaped it stays a zombie and its pid is
    // still taken.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return std::to_string(child);
}

class PosixFolder final : public CurrentFolderHarness {
public:
    FileSystem& files() override { return files_; }
    void hide(const std::string&) override {}  // a leading dot hides, nothing else
    std::string endedProcessId() override { return EndedProcessId(); }
    // The parent, such as the test runner, is alive and is not this process.
    std::string liveProcessId() override { return std::to_string(::getppid()); }

private:
    testing::TempDir dir_;
    // Declared after dir_ so that the folder exists before it is entered and is left again before
    // dir_ removes it.
    testing::ScopedCurrentDirectory here_{dir_.path()};
    PosixFileSystem files_;
};

// The simulator's block with a view of the test's own (the simulator itself maps nothing).
class PosixOwnedBlock final : public OwnedBlock {
public:
    explicit PosixOwnedBlock(std::unique_ptr<sim::CreatedSharedMemory> block)
        : block_(std::move(block)) {
        // Opened again by name to get a separate view; the mapping stays valid after the
        // descriptor is closed.
        const int fd = ::shm_open(block_->posixName().c_str(), O_RDWR, 0);
        // mmap refuses a length of 0, so an empty block has no view and data() returns null.
        // MAP_SHARED lets the adapter under test see what a test writes through data().
        view_ = block_->size() == 0
                    ? nullptr
                    : ::mmap(nullptr, block_->size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        EXPECT_NE(view_, MAP_FAILED);
    }
    ~PosixOwnedBlock() override {
        // MAP_FAILED is not null but the address -1, so both have to be ruled out. The unmapping
        // runs while block_ still lives, as its size is needed.
        if (view_ != nullptr && view_ != MAP_FAILED) {
            ::munmap(view_, block_->size());
        }
    }
    PosixOwnedBlock(const PosixOwnedBlock&) = delete;
    PosixOwnedBlock& operator=(const PosixOwnedBlock&) = delete;
    std::byte* data() override { return static_cast<std::byte*>(view_); }

private:
    std::unique_ptr<sim::CreatedSharedMemory> block_;
    void* view_ = nullptr;
};

class PosixMemory final : public SharedMemoryHarness {
public:
    SharedMemory& memory() override { return memory_; }
    std::string uniqueName(const std::string& prefix) override {
        // POSIX shared memory names are system-wide, not bound to a folder, so tests running side
        // by side need different ones.
        return testing::UniqueName(prefix);
    }
    std::unique_ptr<OwnedBlock> create(const std::string& name, std::size_t size) override {
        std::string error;
        auto block = sim::CreatedSharedMemory::Create(name, size, false, error);
        EXPECT_NE(block, nullptr) << error;
        return block ? std::make_unique<PosixOwnedBlock>(std::move(block)) : nullptr;
    }

private:
    PosixSharedMemory memory_;
};

class PosixOwnedEvent final : public OwnedEvent {
public:
    explicit PosixOwnedEvent(std::unique_ptr<sim::CreatedSemaphore> semaphore)
        : semaphore_(std::move(semaphore)) {}
    // Never blocks. Each true takes one post off the count: after two posts it answers true twice,
    // then false.
    bool takeSignal() override { return ::sem_trywait(semaphore_->get()) == 0; }

private:
    std::unique_ptr<sim::CreatedSemaphore> semaphore_;
};

class PosixEvents final : public NamedEventsHarness {
public:
    NamedEvents& events() override { return events_; }
    std::string uniqueName(const std::string& prefix) override {
        return testing::UniqueName(prefix);
    }
    std::unique_ptr<OwnedEvent> create(const std::string& name) override {
        std::string error;
        auto semaphore = sim::CreatedSemaphore::Create(name, false, error);
        EXPECT_NE(semaphore, nullptr) << error;
        return semaphore ? std::make_unique<PosixOwnedEvent>(std::move(semaphore)) : nullptr;
    }

private:
    PosixNamedEvents events_;
};

// GuardHolder without a prefix is the contract's interface; testing::GuardHolder is the plain pid
// and result. This class owns the child and ends it when destroyed.
class ForkedHolder final : public GuardHolder {
public:
    explicit ForkedHolder(testing::GuardHolder holder) : holder_(holder) {}
    ~ForkedHolder() override { kill(); }
    // The answer given at the start; it stays the same after kill().
    bool holds() const override { return holder_.acquired; }
    void kill() override {
        // The system's kill with pid -1 signals every process this one may signal. The check, with
        // the reset below, keeps a second kill() or a child that never started from doing that.
        if (holder_.pid > 0) {
            testing::KillHard(holder_.pid);
            holder_.pid = -1;
        }
    }

private:
    testing::GuardHolder holder_;
};

// In a folder of its own: the guard belongs to the current folder.
class LockFileInstance final : public SingleInstanceHarness {
public:
    SingleInstance& instance() override { return guard_; }
    std::string uniqueName(const std::string& prefix) override {
        return testing::UniqueName(prefix);
    }
    bool anotherProcessAcquires(const std::string& name) override {
        // Lives until the return value has been read, then kills the child, so that it does not
        // keep the guard.
        ForkedHolder other(testing::StartGuardHolder(name, ::geteuid()));
        return other.holds();
    }
    std::unique_ptr<GuardHolder> startHolder(const std::string& name) override {
        return std::make_unique<ForkedHolder>(testing::StartGuardHolder(name, ::geteuid()));
    }

private:
    testing::TempDir folder_;
    // The forked child inherits the current folder, so it contends for the same guard as guard_.
    // The folder is entered before guard_ is built and left after it is gone.
    testing::ScopedCurrentDirectory here_{folder_.path()};
    LockFileSingleInstance guard_;
};

class PosixSleeperHarness final : public SleeperHarness {
public:
    Sleeper& sleeper() override { return sleeper_; }
    std::chrono::milliseconds measure(const std::function<void()>& calls) override {
        return MeasureWallClock(calls);
    }

private:
    PosixSleeper sleeper_;
};

// Each pairing here names a shared contract and the harness above that supplies the Linux adapter.
DROVANA_CONTRACT_FOR(FileSystemContract, FileSystemHarness,
                     AdapterOf<FileSystemHarness, PosixFolder>("Posix"));
DROVANA_CONTRACT_FOR(SharedMemoryContract, SharedMemoryHarness,
                     AdapterOf<SharedMemoryHarness, PosixMemory>("Posix"));
DROVANA_CONTRACT_FOR(NamedEventsContract, NamedEventsHarness,
                     AdapterOf<NamedEventsHarness, PosixEvents>("Posix"));
DROVANA_CONTRACT_FOR(SingleInstanceContract, SingleInstanceHarness,
                     AdapterOf<SingleInstanceHarness, LockFileInstance>("LockFile"));
DROVANA_CONTRACT_FOR(SleeperContract, SleeperHarness,
                     AdapterOf<SleeperHarness, PosixSleeperHarness>("Posix"));

}  // namespace
}  // namespace drovana::contract
