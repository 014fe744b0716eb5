#pragma once

#include <windows.h>

#include <mutex>
#include <string>

#include "platform/HostWebServer.h"
#include "platform/win32/web/WebServerAbi.h"

namespace drovana {

// The full path of drovana-web.dll in the folder of the running program; empty when the
// program's own path cannot be had.
std::wstring WebServerDllPath();

// WebServer through drovana-web.dll (platform/win32/web), loaded from `dllPath` at start and
// freed at stop: its threads have all ended by then, and nothing of it is kept. A DLL that is
// missing, does not load, lacks an export or exports another DROVANA_WEB_ABI_VERSION makes
// start fail with the reason. The machine's names, addresses and random bytes are the
// program's own (platform/NetworkHost.h).
class DllWebServer final : public HostWebServer {
public:
    explicit DllWebServer(std::wstring dllPath, WebServerLimits limits = {});
    ~DllWebServer() override;

    // Loads the DLL and checks it, then frees it again.
    bool ready(std::string& error) override;
    bool start(std::uint16_t port, Handler handler, std::string& error) override;
    void stop() override;
    bool running() const override;

private:
    struct Exports {
        DrovanaWebStartFunction start = nullptr;
        DrovanaWebStopFunction stop = nullptr;
        DrovanaWebRunningFunction running = nullptr;
    };

    bool Load(std::string& error);
    void Unload();
    static void Answer(void* context, const DrovanaWebRequest* request, DrovanaWebReply reply,
                       void* replyContext) noexcept;

    const std::wstring dllPath_;
    const WebServerLimits limits_;
    mutable std::mutex mutex_;
    HMODULE module_ = nullptr;
    Exports exports_;
    DrovanaWebServer* server_ = nullptr;
    Handler handler_;  // read by the DLL's threads while server_ runs
    bool winsockReady_ = false;
};

}  // namespace drovana
