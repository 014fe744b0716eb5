// A drovana-web.dll of the next interface version, with every export: drovana.exe must refuse
// it by the version alone.
#include "platform/win32/web/WebServerAbi.h"

struct DrovanaWebServer {};

namespace {
DrovanaWebServer server;
}

extern "C" __declspec(dllexport) uint32_t drovana_web_abi_version() {
    return DROVANA_WEB_ABI_VERSION + 1;
}

extern "C" __declspec(dllexport) DrovanaWebServer* drovana_web_start(uint16_t,
                                                                     const DrovanaWebLimits*,
                                                                     DrovanaWebHandler, void*,
                                                                     char*, size_t) {
    return &server;
}

extern "C" __declspec(dllexport) void drovana_web_stop(DrovanaWebServer*) {}

extern "C" __declspec(dllexport) int drovana_web_running(const DrovanaWebServer*) {
    return 1;
}
