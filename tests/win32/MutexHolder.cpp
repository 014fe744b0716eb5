// Takes the single-instance guard in a process of its own: exit code 0 when it got it, 183 when
// another process holds it. With a hold time it keeps the guard that long before ending.
#include <windows.h>

#include <cstdlib>

#include "platform/win32/MutexSingleInstance.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    drovana::MutexSingleInstance instance;
    const bool taken = instance.acquire(argv[1]);
    if (taken && argc > 2) {
        ::Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    }
    return taken ? 0 : ERROR_ALREADY_EXISTS;
}
