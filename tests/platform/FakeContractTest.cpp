// The port contracts against the in-memory platform every unit test stands on.
#include <string>
#include <vector>

#include "FileSystemContract.h"
#include "NamedEventsContract.h"
#include "SharedMemoryContract.h"
#include "SingleInstanceContract.h"
#include "SleeperContract.h"
#include "platform/fake/FakePlatform.h"

namespace drovana::contract {
namespace {

class FakeFolder final : public FileSystemHarness {
public:
    FileSystem& files() override { return fake_.files; }
    void put(const std::string& name, std::string_view bytes) override {
        fake_.files.put(name, std::string(bytes));
    }
    void hide(const std::string&) override {}
    void makeDirectory(const std::string& name) override { fake_.files.directories.insert(name); }
    std::vector<std::string> entries() override {
        std::vector<std::string> names(fake_.files.directories.begin(),
                                       fake_.files.directories.end());
        for (const auto& file : fake_.files.files) {
            names.push_back(file.first);
        }
        return names;
    }
    std::string endedProcessId() override { return "1"; }
    std::string liveProcessId() override { return "2"; }

private:
    fake::FakePlatform fake_;
};

class FakeOwnedBlock final : public OwnedBlock {
public:
    explicit FakeOwnedBlock(std::vector<std::byte>& bytes) : bytes_(bytes) {}
    std::byte* data() override { return bytes_.data(); }

private:
    std::vector<std::byte>& bytes_;
};

class FakeMemory final : public SharedMemoryHarness {
public:
    SharedMemory& memory() override { return fake_.sharedMemory; }
    std::string uniqueName(const std::string& prefix) override { return prefix; }
    std::unique_ptr<OwnedBlock> create(const std::string& name, std::size_t size) override {
        auto& block = fake_.sharedMemory.blocks[name];
        block.bytes.assign(size, std::byte{0});
        return std::make_unique<FakeOwnedBlock>(block.bytes);
    }

private:
    fake::FakePlatform fake_;
};

class FakeEventsHarness final : public NamedEventsHarness {
public:
    NamedEvents& events() override { return fake_.events; }
    std::string uniqueName(const std::string& prefix) override { return prefix; }
    std::unique_ptr<OwnedEvent> create(const std::string& name) override {
        fake_.events.existing.insert(name);
        return nullptr;  // the fake keeps no pending signal: its case is skipped
    }

private:
    fake::FakePlatform fake_;
};

class FakeSleeperHarness final : public SleeperHarness {
public:
    Sleeper& sleeper() override { return fake_.sleeper; }
    std::chrono::milliseconds measure(const std::function<void()>& calls) override {
        const auto before = fake_.sleeper.totalMilliseconds;
        calls();
        return std::chrono::milliseconds(fake_.sleeper.totalMilliseconds - before);
    }

private:
    fake::FakePlatform fake_;
};

INSTANTIATE_TEST_SUITE_P(
    Port, FileSystemContract,
    ::testing::Values(FileSystemAdapter{
        .name = "Fake",
        .make = [] { return std::make_unique<FakeFolder>(); },
        .skips = {{.test = "WriteThatCannotReplaceKeepsWhatIsThereAndSaysWhy",
                   .reason = "the fake's folders are names only: it writes over them"},
                  {.test = "SaveRemovesTemporariesOfEndedProcessesOnly",
                   .reason = "the fake writes in place, without temporary files"}}}),
    AdapterName<FileSystemHarness>);

INSTANTIATE_TEST_SUITE_P(Port, SharedMemoryContract,
                         ::testing::Values(SharedMemoryAdapter{
                             .name = "Fake",
                             .make = [] { return std::make_unique<FakeMemory>(); }}),
                         AdapterName<SharedMemoryHarness>);

INSTANTIATE_TEST_SUITE_P(
    Port, NamedEventsContract,
    ::testing::Values(NamedEventsAdapter{
        .name = "Fake",
        .make = [] { return std::make_unique<FakeEventsHarness>(); },
        .skips = {{.test = "SetLeavesAtMostOneSignalPending",
                   .reason = "the fake counts every set for the tests (setCount) and keeps no "
                             "pending signal"}}}),
    AdapterName<NamedEventsHarness>);

INSTANTIATE_TEST_SUITE_P(
    Port, SingleInstanceContract,
    ::testing::Values(SingleInstanceAdapter{
        .name = "Fake",
        .make = [] { return std::unique_ptr<SingleInstanceHarness>(); },
        .skips = {{.test = "SecondProcessSeesTheGuardHeldAndTakesItOnceReleased",
                   .reason = "the fake has no other process: a test sets heldElsewhere"},
                  {.test = "KilledHolderLeavesTheGuardFree",
                   .reason = "the fake has no other process: a test sets heldElsewhere"}}}),
    AdapterName<SingleInstanceHarness>);

INSTANTIATE_TEST_SUITE_P(Port, SleeperContract,
                         ::testing::Values(SleeperAdapter{
                             .name = "Fake",
                             .make = [] { return std::make_unique<FakeSleeperHarness>(); }}),
                         AdapterName<SleeperHarness>);

}  // namespace
}  // namespace drovana::contract
