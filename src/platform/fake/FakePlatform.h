#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/GameLinkLayout.h"
#include "platform/Platform.h"

namespace drovana::fake {

// Every port call, in order, as one readable text per call, e.g. "sleep 120",
// "play sound_reset.wav 0", "line Reset of Full day drive time!".
struct CallLog {
    std::vector<std::string> calls;
    void add(std::string entry) { calls.push_back(std::move(entry)); }
    // The calls that start with the given prefix, in order.
    std::vector<std::string> with(std::string_view prefix) const;
};

struct FakeBlock {
    std::vector<std::byte> bytes;
    bool mappable = true;
    // Runs at every map of the block, before its size is checked: the plugin rewriting (or
    // resizing) the block while the system reads it.
    std::function<void(std::vector<std::byte>&)> onMap;
};

class FakeSharedMemory final : public SharedMemory {
public:
    explicit FakeSharedMemory(CallLog& log) : log_(log) {}
    std::unique_ptr<SharedMemoryBlock> open(std::string_view name, Access access) override;

    std::map<std::string, FakeBlock, std::less<>> blocks;

private:
    CallLog& log_;
};

class FakePlatform;

class FakeEvents final : public NamedEvents {
public:
    FakeEvents(CallLog& log, FakePlatform& owner) : log_(log), owner_(owner) {}
    std::unique_ptr<NamedEvent> open(std::string_view name, Access access) override;

    std::set<std::string, std::less<>> existing;
    std::map<std::string, int, std::less<>> setCount;

private:
    CallLog& log_;
    FakePlatform& owner_;
};

class FakeSleeper final : public Sleeper {
public:
    explicit FakeSleeper(CallLog& log) : log_(log) {}
    void sleepMilliseconds(int milliseconds) override;

    std::int64_t totalMilliseconds = 0;

private:
    CallLog& log_;
};

class FakeForeground final : public ForegroundWindow {
public:
    explicit FakeForeground(CallLog& log) : log_(log) {}
    std::string foregroundTitle() override;

    std::string title;

private:
    CallLog& log_;
};

class FakeKeys final : public KeyState {
public:
    explicit FakeKeys(CallLog& log) : log_(log) {}
    bool isKeyDown(int virtualKey) override;

    std::set<int> down;

private:
    CallLog& log_;
};

class FakeSound final : public SoundPlayer {
public:
    explicit FakeSound(CallLog& log) : log_(log) {}
    void play(std::string_view name, int flags) override;

    // "name flags" of every play, in order.
    std::vector<std::string> played;
    // Playing this name throws, to stand for a step that fails inside a tick.
    std::string throwOn;

private:
    CallLog& log_;
};

class FakeFiles final : public FileSystem {
public:
    explicit FakeFiles(CallLog& log) : log_(log) {}
    bool fileExists(std::string_view name) override;
    std::vector<std::string> listFiles(std::string_view pattern) override;
    std::optional<std::string> readFile(std::string_view name) override;
    bool writeFile(std::string_view name, std::string_view contents, std::string& error) override;
    bool createFolder(std::string_view path, std::string& error) override;
    bool renameFile(std::string_view from, std::string_view to, std::string& error) override;

    // Files in listing order; names compare without regard to case on lookup.
    std::vector<std::pair<std::string, std::string>> files;
    std::set<std::string> directories;
    std::set<std::string> unreadable;
    bool failWrites = false;
    std::set<std::string, std::less<>> failingWrites;  // names whose writes fail
    int writeCount = 0;

    void put(std::string name, std::string contents);
    void remove(std::string_view name);
    const std::string* find(std::string_view name) const;

private:
    CallLog& log_;
};

class FakeInstance final : public SingleInstance {
public:
    explicit FakeInstance(CallLog& log) : log_(log) {}
    bool acquire(std::string_view name) override;
    void release() override;

    bool heldElsewhere = false;
    bool held = false;

private:
    CallLog& log_;
};

// In-memory platform with a scriptable game side: the telemetry block, the plugin's message
// block and events, the window in front, the keyboard and the files.
class FakePlatform {
public:
    FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    Platform ports();

    // Writes the telemetry block as the plugin makes it: the fields (speeds in m/s), zeros else.
    void setTelemetry(const gamelink::TelemetryFields& fields);
    void removeTelemetry();
    // The plugin's message side: "SCSMemoryComplete", "SCSMemoryReady", "SCSTelemetryLogInput".
    void installPlugin();
    void removePlugin();
    void showGameWindow(std::string title = "Euro Truck Simulator 2") {
        foreground.title = std::move(title);
    }

    // Lines the plugin took, decoded from the message block each time "SCSMemoryReady" is set.
    std::vector<std::string> gameLines;

    CallLog log;
    FakeSharedMemory sharedMemory{log};
    FakeEvents events{log, *this};
    FakeSleeper sleeper{log};
    FakeForeground foreground{log};
    FakeKeys keys{log};
    FakeSound sound{log};
    FakeFiles files{log};
    FakeInstance instance{log};

private:
    friend class FakeEvents;
    void takeGameLine();
};

// Convenience: the speed in m/s as a 32-bit float that the plugin would send for a km/h value.
float KmhToPluginMs(double kmh);

// The calls that handing one line to the plugin leaves in the log, in their order.
std::vector<std::string> GameLineCalls(const std::string& text);

}  // namespace drovana::fake
