/*
 * Holds the system-independent half of the test support: it picks the build of the plugin a test
 * calls, and encodes and decodes the shared blocks at fixed byte offsets. FillMessageBlock()
 * prepares what SendLine() signals, while values() and restIsZero() read the mapping that
 * TelemetryBlockView::Open() made. A view's pointer is null only after it was moved from, and such
 * a view must not be read.
 */
#include "PluginTestSupport.h"

#include <algorithm>
#include <cstring>

namespace drovana::testing {
namespace {

template <typename T>
T Get(const unsigned char* block, std::size_t offset) {
    // Offsets such as 41 are not aligned for a 4-byte type, so the bytes are copied rather than
    // read through a cast pointer.
    T value{};
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

}  // namespace

std::string PluginFormName(PluginForm form) {
    return form == PluginForm::SharedLibrary ? "SharedLibrary" : "Linked";
}

PluginUnderTest::PluginUnderTest(PluginForm form) {
    if (form == PluginForm::SharedLibrary) {
        library_ = gamehost::PluginLibrary::Load(DROVANA_PLUGIN_FILE, error_);
    }
}

gamehost::PluginEntryPoints PluginUnderTest::entryPoints() const {
    // With no library held, the linked functions are returned, even if a load was asked for and
    // failed; check loadError() first.
    if (library_) {
        return library_->entryPoints();
    }
    return {&::scs_telemetry_init, &::scs_telemetry_shutdown};
}

TelemetryBlockView::TelemetryBlockView(TelemetryBlockView&& other) noexcept : data_(other.data_) {
    // Leaves the unmapping to the new owner alone.
    other.data_ = nullptr;
}

void FillMessageBlock(unsigned char* block, std::string_view bytes,
                      std::optional<std::uint16_t> length) {
    std::memset(block, 0, kMessageBlockBytes);
    const std::uint16_t n = length.value_or(static_cast<std::uint16_t>(bytes.size()));
    // Low byte first: a length of 300 (0x012C) is stored as 0x2C, 0x01. At most 4094 bytes of text
    // follow, whatever the length says.
    block[0] = static_cast<unsigned char>(n & 0xFFU);
    block[1] = static_cast<unsigned char>(n >> 8U);
    std::memcpy(block + 2, bytes.data(), std::min(bytes.size(), kMessageBlockBytes - 2));
}

BlockValues TelemetryBlockView::values() const {
    return {data_[0], Get<std::uint32_t>(data_, 41), Get<float>(data_, 45), Get<float>(data_, 49)};
}

bool TelemetryBlockView::restIsZero() const {
    for (std::size_t i = 1; i < kTelemetryBlockBytes; ++i) {
        // Bytes 41 to 52 hold clock, speed and limit, and byte 0 the flag; 1 to 40 and 53 to 97
        // must be zero.
        if ((i < 41 || i >= 53) && data_[i] != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace drovana::testing
