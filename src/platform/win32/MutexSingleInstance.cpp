#include "platform/win32/MutexSingleInstance.h"

#include <string>

namespace drovana {

bool MutexSingleInstance::acquire(std::string_view name) {
    HANDLE mutex = ::CreateMutexA(nullptr, TRUE, std::string(name).c_str());
    const DWORD error = ::GetLastError();  // before anything else can overwrite it
    mutex_.reset(mutex);
    // Any other outcome, a failure to create the mutex included, counts as taken.
    return error != ERROR_ALREADY_EXISTS;
}

void MutexSingleInstance::release() {
    mutex_.reset();
}

}  // namespace drovana
