// The port contracts against the in-memory platform every unit test stands on.
#include <string>
#include <vector>

#include "FileSystemContract.h"
#include "ForegroundWindowContract.h"
#include "KeyStateContract.h"
#include "NamedEventsContract.h"
#include "SharedMemoryContract.h"
#include "SingleInstanceContract.h"
#include "SleeperContract.h"
#include "SoundPlayerContract.h"
#include "platform/fake/FakePlatform.h"

namespace drovana::contract {
namespace {

// Keeps files and folders inside a FakePlatform held by value, so two FakeFolder objects share
// nothing and a folder needs no cleaning up on disk. What put and makeDirectory store goes into
// the same object that files() hands out, so it shows there at once.
class FakeFolder final : public FileSystemHarness {
public:
    FileSystem& files() override { return fake_.files; }
    void put(const std::string& name, std::string_view bytes) override {
        fake_.files.put(name, std::string(bytes));
    }
    // Ignores the name and changes nothing, so a file passed here is still listed by entries() as
    // before.
    void hide(const std::string&) override {}
    void makeDirectory(const std::string& name) override { fake_.files.directories.insert(name); }
    // Joins two containers: the folder names come first, then the key of each stored file. The
    // result is not sorted as a whole, so a caller that compares it with a list has to allow for
    // folders standing before files.
    std::vector<std::string> entries() override {
        std::vector<std::string> names(fake_.files.directories.begin(),
                                       fake_.files.directories.end());
        for (const auto& file : fake_.files.files) {
            names.push_back(file.first);
        }
        return names;
    }
    std::string folderPath() override { return "/fake"; }
    // Fixed ids that differ from each other. No process is started or looked up for either of
    // them, here or in liveProcessId.
    std::string endedProcessId() override { return "1"; }
    std::string liveProcessId() override { return "2"; }

private:
    fake::FakePlatform fake_;
};

// Refers to the byte vector of a block in the fake and owns nothing, so it must not outlive the
// harness that made it. data() asks the vector at each call, and so follows the storage when the
// bytes are assigned anew.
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
    // The prefix can serve as the name unchanged, since the name is looked up in this harness's
    // own platform and not among objects shared by the whole system.
    std::string uniqueName(const std::string& prefix) override { return prefix; }
    std::unique_ptr<OwnedBlock> create(const std::string& name, std::size_t size) override {
        // Indexing makes the entry when the name is new and finds it otherwise. The assign then
        // sets size and content together, so a second create under one name gives a zeroed block
        // of the new size rather than the old bytes.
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
        // Adding the name is the whole of creation here; there is no object behind it to hold, and
        // so the caller gets a null pointer it must not use.
        fake_.events.existing.insert(name);
        return nullptr;  // the fake keeps no pending signal: its case is skipped
    }

private:
    fake::FakePlatform fake_;
};

class FakeSleeperHarness final : public SleeperHarness {
public:
    Sleeper& sleeper() override { return fake_.sleeper; }
    // No clock is read: the result is the growth of the fake's running total while the calls run.
    // Sleeps made earlier do not count, so a total of 30 before and 45 after gives 15 ms.
    std::chrono::milliseconds measure(const std::function<void()>& calls) override {
        const auto before = fake_.sleeper.totalMilliseconds;
        calls();
        return std::chrono::milliseconds(fake_.sleeper.totalMilliseconds - before);
    }

private:
    fake::FakePlatform fake_;
};

class FakeKeysHarness final : public KeyStateHarness {
public:
    KeyState& keys() override { return fake_.keys; }
    // True only when the key was up before: insert reports whether it added the code, so pressing
    // a held key again gives false. release mirrors this, as erase returns 0 for a key that is not
    // down.
    bool press(int virtualKey) override { return fake_.keys.down.insert(virtualKey).second; }
    bool release(int virtualKey) override { return fake_.keys.down.erase(virtualKey) == 1; }
    // Looks once and ignores the timeout. press and release change the set before they return, so
    // waiting could not bring a different answer.
    bool waitFor(const std::function<bool()>& seen, std::chrono::milliseconds) override {
        return seen();
    }

private:
    fake::FakePlatform fake_;
};

class FakeForegroundHarness final : public ForegroundWindowHarness {
public:
    ForegroundWindow& foreground() override { return fake_.foreground; }
    bool showInFront(const std::string& title) override {
        fake_.showGameWindow(title);
        return true;
    }

private:
    fake::FakePlatform fake_;
};

// Player and files belong to one FakePlatform, so a sound stored with put lands beside the player
// that is being tested.
class FakeSoundHarness final : public SoundPlayerHarness {
public:
    SoundPlayer& player() override { return fake_.sound; }
    void put(const std::string& name, std::string_view bytes) override {
        fake_.files.put(name, std::string(bytes));
    }

private:
    fake::FakePlatform fake_;
};

// Shared by the four skipped cases below, which all depend on a sound really being played.
constexpr const char* kFakePlaysNothing =
    "the fake records each play (FakeSound::played) and plays nothing";

// Cases to skip are given by name as plain strings, so the compiler does not notice when a
// contract case is renamed; the string here has to be changed along with it.
DROVANA_CONTRACT_FOR(
    SoundPlayerContract, SoundPlayerHarness,
    AdapterOf<SoundPlayerHarness, FakeSoundHarness>(
        "Fake", {{.test = "FlagsZeroReturnsWhenTheSoundHasEnded", .reason = kFakePlaysNothing},
                 {.test = "FlagsOneReturnsWhileTheSoundPlays", .reason = kFakePlaysNothing},
                 {.test = "NewSoundCutsOffTheOnePlaying", .reason = kFakePlaysNothing},
                 {.test = "NameInAnyLetterCaseFindsTheFile", .reason = kFakePlaysNothing}}));

DROVANA_CONTRACT_FOR(KeyStateContract, KeyStateHarness,
                     AdapterOf<KeyStateHarness, FakeKeysHarness>("Fake"));
DROVANA_CONTRACT_FOR(ForegroundWindowContract, ForegroundWindowHarness,
                     AdapterOf<ForegroundWindowHarness, FakeForegroundHarness>("Fake"));

// make builds a new FakeFolder at each call, so what one harness has stored is not seen by the
// next.
DROVANA_CONTRACT_FOR(
    FileSystemContract, FileSystemHarness,
    FileSystemAdapter{
        .name = "Fake",
        .make = [] { return std::make_unique<FakeFolder>(); },
        .skips = {{.test = "WriteThatCannotReplaceKeepsWhatIsThereAndSaysWhy",
                   .reason = "the fake's folders are names only: it writes over them"},
                  {.test = "SaveRemovesTemporariesOfEndedProcessesOnly",
                   .reason = "the fake writes in place, without temporary files"},
                  {.test = "CreateFolderWhereAFileStandsFailsAndSaysWhy",
                   .reason = "the fake's folders are names only: it makes one anywhere"}}});

DROVANA_CONTRACT_FOR(SharedMemoryContract, SharedMemoryHarness,
                     SharedMemoryAdapter{.name = "Fake",
                                         .make = [] { return std::make_unique<FakeMemory>(); }});

// The skipped case belongs with FakeEventsHarness::create, which returns no owned event whose
// pending signal could be looked at.
DROVANA_CONTRACT_FOR(
    NamedEventsContract, NamedEventsHarness,
    NamedEventsAdapter{
        .name = "Fake",
        .make = [] { return std::make_unique<FakeEventsHarness>(); },
        .skips = {{.test = "SetLeavesAtMostOneSignalPending",
                   .reason = "the fake counts every set for the tests (setCount) and keeps no "
                             "pending signal"}}});

// make returns an empty pointer since there is no harness class for this port here. Both cases
// that involve another process are skipped; a case that runs against this adapter must do without
// the harness.
DROVANA_CONTRACT_FOR(
    SingleInstanceContract, SingleInstanceHarness,
    SingleInstanceAdapter{
        .name = "Fake",
        .make = [] { return std::unique_ptr<SingleInstanceHarness>(); },
        .skips = {{.test = "SecondProcessSeesTheGuardHeldAndTakesItOnceReleased",
                   .reason = "the fake has no other process: a test sets heldElsewhere"},
                  {.test = "KilledHolderLeavesTheGuardFree",
                   .reason = "the fake has no other process: a test sets heldElsewhere"}}});

DROVANA_CONTRACT_FOR(SleeperContract, SleeperHarness,
                     SleeperAdapter{.name = "Fake",
                                    .make = [] { return std::make_unique<FakeSleeperHarness>(); }});

}  // namespace
}  // namespace drovana::contract
