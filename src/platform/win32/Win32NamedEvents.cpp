/*
 * Opens an existing named event and wraps its handle in an object that can signal it and closes it
 * when destroyed. Nothing here creates an event, so a failed open comes back as null.
 */
#include "platform/win32/Win32NamedEvents.h"

#include <windows.h>

#include <string>

#include "platform/win32/UniqueHandle.h"

namespace drovana {
namespace {

class Win32Event final : public NamedEvent {
public:
    explicit Win32Event(UniqueHandle handle) : handle_(std::move(handle)) {}
    void set() override { ::SetEvent(handle_.get()); }

private:
    UniqueHandle handle_;
};

}  // namespace

std::unique_ptr<NamedEvent> Win32NamedEvents::open(std::string_view name, Access access) {
    const DWORD rights = access == Access::Full ? EVENT_ALL_ACCESS : EVENT_MODIFY_STATE;
    // OpenEventA needs a zero-terminated name, which a string_view does not promise, hence the
    // copy.
    UniqueHandle handle(::OpenEventA(rights, FALSE, std::string(name).c_str()));
    if (!handle) {
        return nullptr;
    }
    return std::make_unique<Win32Event>(std::move(handle));
}

}  // namespace drovana
