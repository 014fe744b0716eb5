/*
 * Creates the named Windows objects of the link and reports failures as text. Windows also hands
 * out a handle when the name is already taken, so both creators look at the last error to tell a
 * new object from an existing one, which they refuse unless `replace` is set.
 */
#include "SimObjects.h"

#include <string>

#include "platform/win32/AnsiText.h"

namespace drovana::sim {
namespace {

std::string AlreadyExists(const std::string& name) {
    return name +
           " already exists: the game's plugin or another drovana-sim is running (--replace "
           "takes it over)";
}

std::string CannotCreate(const std::string& name) {
    return "cannot create " + name + ": error " + std::to_string(::GetLastError());
}

}  // namespace

// With `replace`, an existing event keeps its own reset mode and state; the two FALSE arguments,
// auto-reset and not signalled, count only for a new one.
UniqueHandle CreateAutoResetEvent(const std::string& name, bool replace, std::string& error) {
    UniqueHandle event(::CreateEventA(nullptr, FALSE, FALSE, name.c_str()));
    if (!event) {
        error = CannotCreate(name);
    } else if (::GetLastError() == ERROR_ALREADY_EXISTS && !replace) {
        error = AlreadyExists(name);
        event.reset();
    }
    return event;
}

std::unique_ptr<CreatedMapping> CreatedMapping::Create(const std::string& name, std::size_t size,
                                                       bool replace, std::string& error) {
    UniqueHandle handle(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                             static_cast<DWORD>(size), AnsiToWide(name).c_str()));
    if (!handle) {
        error = CannotCreate(name);
        return nullptr;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS && !replace) {
        error = AlreadyExists(name);
        return nullptr;
    }
    // An existing mapping keeps its size and contents, so asking for a larger view of it fails
    // here. The handle then closes on return.
    auto* view =
        static_cast<std::byte*>(::MapViewOfFile(handle.get(), FILE_MAP_ALL_ACCESS, 0, 0, size));
    if (view == nullptr) {
        error = "cannot map " + name + ": error " + std::to_string(::GetLastError());
        return nullptr;
    }
    return std::make_unique<CreatedMapping>(std::move(handle), view);
}

}  // namespace drovana::sim
