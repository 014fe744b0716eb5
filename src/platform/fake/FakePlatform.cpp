/*
 * Stands in for the platform in memory: each port call adds a text entry to one shared log and
 * then answers from plain containers that a caller fills beforehand. A game line travels through
 * several of these parts. It is written into a mapped view, the view's destructor copies it into
 * the block, and setting the ready event makes the platform decode the block into its list of
 * lines. The view must therefore be released before the event is set, or the old bytes are
 * decoded.
 */
#include "platform/fake/FakePlatform.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "platform/GameLinkLayout.h"
#include "platform/Wildcard.h"

namespace drovana::fake {
namespace {

constexpr std::string_view kTelemetryBlock = gamelink::kTelemetryBlock.name();
constexpr std::string_view kMessageBlock = gamelink::kMessageBlock.name();
constexpr std::string_view kCompleteEvent = gamelink::kCompleteSignal.name();
constexpr std::string_view kReadyEvent = gamelink::kReadySignal.name();

// A copy of the block's first bytes, written back when the view goes, as the Linux adapter does:
// a line set before its view is released is not in the block yet.
class FakeView final : public SharedMemoryView {
public:
    // The bytes are looked up through name_, not the moved-from parameter, which works because
    // name_ is declared before bytes_. The block must exist and hold at least `size` bytes; map()
    // checks both first.
    FakeView(CallLog& log, FakeSharedMemory& memory, std::string name, std::size_t size)
        : log_(log),
          memory_(memory),
          name_(std::move(name)),
          bytes_(memory.blocks[name_].bytes.begin(),
                 memory.blocks[name_].bytes.begin() + static_cast<std::ptrdiff_t>(size)) {}
    ~FakeView() override {
        log_.add("unmap " + name_);
        // Looked up afresh, because the block may have been removed or shrunk while the view was
        // open; the copy is then dropped. Otherwise it is written back even after mere reading,
        // replacing changes made to those bytes meanwhile.
        auto it = memory_.blocks.find(name_);
        if (it != memory_.blocks.end() && it->second.bytes.size() >= bytes_.size()) {
            std::copy(bytes_.begin(), bytes_.end(), it->second.bytes.begin());
        }
    }
    std::byte* data() override { return bytes_.data(); }
    std::size_t size() const override { return bytes_.size(); }

private:
    CallLog& log_;
    FakeSharedMemory& memory_;
    std::string name_;
    std::vector<std::byte> bytes_;
};

// Holds the block's name rather than a pointer, so a block removed after opening is noticed at the
// next map. The destructor writes to the log, so a handle must not outlive the platform.
class FakeBlockHandle final : public SharedMemoryBlock {
public:
    FakeBlockHandle(CallLog& log, FakeSharedMemory& memory, std::string name)
        : log_(log), memory_(memory), name_(std::move(name)) {}
    ~FakeBlockHandle() override { log_.add("close-block " + name_); }

    std::unique_ptr<SharedMemoryView> map(std::size_t length) override {
        auto it = memory_.blocks.find(name_);
        std::string entry = "map " + name_ + " " + std::to_string(length);
        // The hook can decide the outcome of this very map: if it shrinks a block of 4096 bytes to
        // 100, a map of 4096 fails below.
        if (it != memory_.blocks.end() && it->second.onMap) {
            it->second.onMap(it->second.bytes);
        }
        if (it == memory_.blocks.end() || !it->second.mappable ||
            it->second.bytes.size() < length) {
            log_.add(entry + " failed");
            return nullptr;
        }
        log_.add(entry);
        return std::make_unique<FakeView>(log_, memory_, name_, length);
    }

private:
    CallLog& log_;
    FakeSharedMemory& memory_;
    std::string name_;
};

class FakeEventHandle final : public NamedEvent {
public:
    FakeEventHandle(CallLog& log, std::function<void()> onSet, std::string name)
        : log_(log), onSet_(std::move(onSet)), name_(std::move(name)) {}
    ~FakeEventHandle() override { log_.add("close-event " + name_); }
    void set() override {
        // Logged before the callback runs, so that "set-event" comes ahead of the "line" entry the
        // callback may add.
        log_.add("set-event " + name_);
        onSet_();
    }

private:
    CallLog& log_;
    std::function<void()> onSet_;
    std::string name_;
};

}  // namespace

// A plain text comparison: "sleep 12" also finds "sleep 120", while "map " does not find "unmap"
// entries.
std::vector<std::string> CallLog::with(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& call : calls) {
        if (call.starts_with(prefix)) {
            out.push_back(call);
        }
    }
    return out;
}

// The access asked for shows only in the log entry ("r" or "rw"); the handle does not carry it.
std::unique_ptr<SharedMemoryBlock> FakeSharedMemory::open(std::string_view name, Access access) {
    std::string entry = "open-block " + std::string(name) + (access == Access::Read ? " r" : " rw");
    if (!blocks.contains(name)) {
        log_.add(entry + " absent");
        return nullptr;
    }
    log_.add(entry);
    return std::make_unique<FakeBlockHandle>(log_, *this, std::string(name));
}

std::unique_ptr<NamedEvent> FakeEvents::open(std::string_view name, Access access) {
    std::string entry =
        "open-event " + std::string(name) + (access == Access::Full ? " full" : " modify");
    if (!existing.contains(name)) {
        log_.add(entry + " absent");
        return nullptr;
    }
    log_.add(entry);
    // The callback lives as long as the handle, while the text behind `name` may end sooner, so it
    // captures a copy.
    std::string key(name);
    return std::make_unique<FakeEventHandle>(
        log_,
        [this, key] {
            ++setCount[key];
            // Other events are merely counted; this one makes the game side read the message block
            // at once, inside set().
            if (key == kReadyEvent) {
                owner_.takeGameLine();
            }
        },
        key);
}

void FakeSleeper::sleepMilliseconds(int milliseconds) {
    // Returns without waiting. A negative time adds nothing to the total but is logged as given:
    // -5 leaves "sleep -5".
    totalMilliseconds += std::max(milliseconds, 0);
    log_.add("sleep " + std::to_string(milliseconds));
}

std::string FakeForeground::foregroundTitle() {
    log_.add("foreground");
    return title.substr(0, 255);  // as the port promises, whatever a test sets
}

bool FakeKeys::isKeyDown(int virtualKey) {
    log_.add("key " + std::to_string(virtualKey));
    return down.contains(virtualKey);
}

void FakeSound::play(std::string_view name, int flags) {
    std::string entry = std::string(name) + " " + std::to_string(flags);
    played.push_back(entry);
    log_.add("play " + entry);
    // The play is already recorded when this throws, so a failed one still appears in both lists.
    // The empty check keeps an unset throwOn from matching an empty name.
    if (!throwOn.empty() && name == throwOn) {
        throw std::runtime_error("cannot play " + throwOn);
    }
}

// An existing entry keeps its place and its spelling: putting "CONFIG.CFG" over "config.cfg"
// changes just the contents. A new name goes to the end of the listing order.
void FakeFiles::put(std::string name, std::string contents) {
    for (auto& [existingName, existingContents] : files) {
        if (EqualsIgnoreCase(existingName, name)) {
            existingContents = std::move(contents);
            return;
        }
    }
    files.emplace_back(std::move(name), std::move(contents));
}

void FakeFiles::remove(std::string_view name) {
    std::erase_if(files, [&](const auto& file) { return EqualsIgnoreCase(file.first, name); });
}

// The pointer leads into `files` and is good only until that list changes; null means no such
// file.
const std::string* FakeFiles::find(std::string_view name) const {
    for (const auto& [fileName, contents] : files) {
        if (EqualsIgnoreCase(fileName, name)) {
            return &contents;
        }
    }
    return nullptr;
}

bool FakeFiles::fileExists(std::string_view name) {
    log_.add("exists " + std::string(name));
    return find(name) != nullptr;
}

std::vector<std::string> FakeFiles::listFiles(std::string_view pattern) {
    log_.add("list " + std::string(pattern));
    std::vector<std::string> out;
    for (const auto& file : files) {
        if (WildcardMatch(pattern, file.first)) {
            out.push_back(file.first);
        }
    }
    return out;
}

std::optional<std::string> FakeFiles::readFile(std::string_view name) {
    log_.add("read " + std::string(name));
    const std::string* contents = find(name);
    // An unreadable file gives the same empty result as an absent one, although fileExists() still
    // reports it.
    if (contents == nullptr || unreadable.contains(std::string(name))) {
        return std::nullopt;
    }
    return *contents;
}

bool FakeFiles::createFolder(std::string_view path, std::string& /*error*/) {
    log_.add("mkdir " + std::string(path));
    directories.insert(std::string(path));
    return true;
}

bool FakeFiles::writeFile(std::string_view name, std::string_view contents, std::string& error) {
    // A refused write leaves the old contents and writeCount as they were.
    if (failWrites || failingWrites.contains(name)) {
        log_.add("write " + std::string(name) + " failed");
        error = "No space left on device";
        return false;
    }
    log_.add("write " + std::string(name));
    ++writeCount;
    put(std::string(name), std::string(contents));
    return true;
}

bool FakeFiles::renameFile(std::string_view from, std::string_view to, std::string& error) {
    std::string entry = "rename " + std::string(from) + " " + std::string(to);
    // An existing target is never replaced. Lookup ignores case, so renaming "a.cfg" to "A.CFG"
    // also fails: the target name finds the source itself.
    if (failWrites || find(from) == nullptr || find(to) != nullptr) {
        log_.add(entry + " failed");
        error = failWrites ? "Read-only file system" : "No such file or file exists";
        return false;
    }
    log_.add(entry);
    // Copied first, since remove() destroys the string that find() points to. The renamed file
    // then goes to the end of the listing.
    const std::string contents = *find(from);
    remove(from);
    // The mark belongs to the old name and does not move along; the file can be read afterwards
    // unless its new name is marked too.
    unreadable.erase(std::string(from));
    put(std::string(to), contents);
    return true;
}

bool FakeInstance::acquire(std::string_view name) {
    log_.add("acquire " + std::string(name));
    // Only heldElsewhere decides, so acquiring again while already held succeeds.
    held = !heldElsewhere;
    return held;
}

void FakeInstance::release() {
    log_.add("release");
    held = false;
}

FakePlatform::FakePlatform() = default;

Platform FakePlatform::ports() {
    return Platform{sharedMemory, events, sleeper, foreground, keys, sound, files, instance};
}

void FakePlatform::setTelemetry(const gamelink::TelemetryFields& fields) {
    auto& block = sharedMemory.blocks[std::string(kTelemetryBlock)];
    // Creates the block if needed and resets its size and bytes, so nothing from earlier fields
    // remains. The block's mappable flag and onMap hook stay as set.
    block.bytes.assign(gamelink::kTelemetryBlockBytes, std::byte{0});
    gamelink::EncodeTelemetry(fields, block.bytes.data());
}

void FakePlatform::removeTelemetry() {
    sharedMemory.blocks.erase(std::string(kTelemetryBlock));
}

void FakePlatform::installPlugin() {
    events.existing.insert(std::string(kCompleteEvent));
    events.existing.insert(std::string(kReadyEvent));
    // Installing again blanks the message block, but lines already taken and the set counts are
    // kept.
    sharedMemory.blocks[std::string(kMessageBlock)].bytes.assign(gamelink::kMessageBlockBytes,
                                                                 std::byte{0});
}

// Handles opened earlier stay usable: setting the ready event is still counted, but with the block
// gone no line is taken.
void FakePlatform::removePlugin() {
    events.existing.erase(std::string(kCompleteEvent));
    events.existing.erase(std::string(kReadyEvent));
    sharedMemory.blocks.erase(std::string(kMessageBlock));
}

void FakePlatform::takeGameLine() {
    auto it = sharedMemory.blocks.find(kMessageBlock);
    // Without this check, a block shorter than the text offset would make the subtraction below
    // wrap round to a huge length.
    if (it == sharedMemory.blocks.end() || it->second.bytes.size() < gamelink::kLineTextOffset) {
        return;
    }
    const auto& bytes = it->second.bytes;
    // The stored length is capped at the room after the offset: 5000 in a block of 4096 bytes
    // gives 4096 minus the offset. A length of 0 still records an empty line.
    const std::size_t length = std::min(gamelink::DecodeLineLength(bytes.data()),
                                        bytes.size() - gamelink::kLineTextOffset);
    std::string line(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        line[i] =
            static_cast<char>(std::to_integer<unsigned char>(bytes[gamelink::kLineTextOffset + i]));
    }
    gameLines.push_back(line);
    log.add("line " + line);
}

// These texts must match the entries the fakes log, letter for letter. Their order shows the
// handover: the first event is closed before the second is opened, and the view is unmapped before
// the ready event is set.
std::vector<std::string> GameLineCalls(const std::string& text) {
    return {"open-event SCSMemoryComplete full",
            "sleep 120",
            "close-event SCSMemoryComplete",
            "open-event SCSMemoryReady modify",
            "open-block SCSTelemetryLogInput rw",
            "map SCSTelemetryLogInput 4096",
            "unmap SCSTelemetryLogInput",
            "set-event SCSMemoryReady",
            "line " + text,
            "close-block SCSTelemetryLogInput",
            "close-event SCSMemoryReady"};
}

// Divides as a double and rounds once to float: 90 km/h gives 25 m/s.
float KmhToPluginMs(double kmh) {
    return static_cast<float>(kmh / 3.6);
}

}  // namespace drovana::fake
