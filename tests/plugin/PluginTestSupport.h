#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "GameHost.h"
#include "PluginLibrary.h"
#include "platform/GameLinkLayout.h"

namespace drovana::testing {

using gamelink::kMessageBlockBytes;
using gamelink::kTelemetryBlockBytes;

// The plugin under test: the built game library loaded from its file, or the same code linked
// into the test (with the test build's sanitizers).
enum class PluginForm { SharedLibrary, Linked };
std::string PluginFormName(PluginForm form);
inline void PrintTo(PluginForm form, std::ostream* out) {
    *out << PluginFormName(form);
}

// Keeps the library loaded (when loaded from the file) and hands out its entry points.
class PluginUnderTest {
public:
    explicit PluginUnderTest(PluginForm form);
    gamehost::PluginEntryPoints entryPoints() const;
    const std::string& loadError() const { return error_; }

private:
    std::unique_ptr<gamehost::PluginLibrary> library_;
    std::string error_;
};

// The telemetry block's four fields, read as Drovana reads them.
struct BlockValues {
    std::uint8_t flag = 0;
    std::uint32_t clock = 0;
    float speed = 0.0F;
    float limit = 0.0F;
};

// A read-only mapping of the telemetry block that outlives its removal, so that the values
// written last (at shutdown too) stay readable.
class TelemetryBlockView {
public:
    // nullopt when the block is absent or shorter than 98 bytes.
    static std::optional<TelemetryBlockView> Open();
    TelemetryBlockView(TelemetryBlockView&& other) noexcept;
    TelemetryBlockView(const TelemetryBlockView&) = delete;
    TelemetryBlockView& operator=(const TelemetryBlockView&) = delete;
    ~TelemetryBlockView();
    BlockValues values() const;
    // Every byte past the four fields, as made: all zero.
    bool restIsZero() const;

private:
    explicit TelemetryBlockView(const unsigned char* data) : data_(data) {}
    const unsigned char* data_;  // a view of kTelemetryBlockBytes
};

// Linux: the objects' files in /dev/shm: "SCSTelemetryExample", "sem.SCSMemoryReady", ...
bool ObjectExists(std::string_view file);
// Linux: mode bits, size and owner of such a file; nullopt when absent.
struct ObjectFile {
    unsigned mode;
    long long size;
    unsigned owner;
};
std::optional<ObjectFile> StatObject(std::string_view file);
// Whether any of the four objects can be opened.
bool AnyGameLinkObject();

// Zeros, the u16 length (`length`, or the bytes' count) and the bytes: a message block as
// Drovana writes it.
void FillMessageBlock(unsigned char* block, std::string_view bytes,
                      std::optional<std::uint16_t> length);

// Writes a message block as Drovana does (zeros, the u16 length, the bytes) and posts
// "SCSMemoryReady" while its count is 0. `length` may differ from bytes.size() to fake a bad
// block. False when the objects are missing or the message block is short.
bool SendLine(std::string_view bytes, std::optional<std::uint16_t> length = std::nullopt);

}  // namespace drovana::testing
