// The game link's objects as the tests see them on Windows: named file mappings and events.
#include <windows.h>

#include "PluginTestSupport.h"

namespace drovana::testing {
namespace {

constexpr const char* kTelemetryName = gamelink::kTelemetryBlock.name();
constexpr const char* kMessagesName = gamelink::kMessageBlock.name();
constexpr const char* kReadyName = gamelink::kReadySignal.name();

// The handle is closed at once because an open handle keeps a named mapping alive: a probe that
// kept it would make the object look left over.
bool MappingExists(const char* name) {
    HANDLE mapping = ::OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (mapping != nullptr) {
        ::CloseHandle(mapping);
    }
    return mapping != nullptr;
}

// SYNCHRONIZE is enough to learn whether the name is there, and opening the event does not change
// its state.
bool EventExists(const char* name) {
    HANDLE event = ::OpenEventA(SYNCHRONIZE, FALSE, name);
    if (event != nullptr) {
        ::CloseHandle(event);
    }
    return event != nullptr;
}

}  // namespace

std::optional<TelemetryBlockView> TelemetryBlockView::Open() {
    HANDLE mapping = ::OpenFileMappingA(FILE_MAP_READ, FALSE, kTelemetryName);
    if (mapping == nullptr) {
        return std::nullopt;
    }
    // The view keeps the mapping alive after the plugin closes its handles.
    void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kTelemetryBlockBytes);
    ::CloseHandle(mapping);
    if (view == nullptr) {
        return std::nullopt;
    }
    // The returned object owns the view from here on, and its destructor unmaps it.
    return TelemetryBlockView(static_cast<const unsigned char*>(view));
}

TelemetryBlockView::~TelemetryBlockView() {
    if (data_ != nullptr) {
        ::UnmapViewOfFile(data_);
    }
}

bool AnyGameLinkObject() {
    return MappingExists(kTelemetryName) || MappingExists(kMessagesName) ||
           EventExists(kReadyName) || EventExists(gamelink::kCompleteSignal.name());
}

bool SendLine(std::string_view bytes, std::optional<std::uint16_t> length) {
    HANDLE mapping = ::OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kMessagesName);
    HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, kReadyName);
    // A missing mapping leaves the view null instead of returning early, so whatever was opened is
    // released on the one path below.
    void* view = mapping == nullptr
                     ? nullptr
                     : ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kMessageBlockBytes);
    const bool sent = view != nullptr && ready != nullptr;
    // The line is in the block before the event is set, as the reader may wake at once. An event
    // has no count: setting it again before the reader has waited adds no second wake-up.
    if (sent) {
        FillMessageBlock(static_cast<unsigned char*>(view), bytes, length);
        ::SetEvent(ready);
    }
    if (view != nullptr) {
        ::UnmapViewOfFile(view);
    }
    // Either handle may be null when just one of the two objects exists, so each is checked by
    // itself.
    for (HANDLE handle : {mapping, ready}) {
        if (handle != nullptr) {
            ::CloseHandle(handle);
        }
    }
    return sent;
}

}  // namespace drovana::testing
