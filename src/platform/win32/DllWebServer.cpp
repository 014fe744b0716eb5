#include "platform/win32/DllWebServer.h"

#include <winsock2.h>

#include <exception>
#include <utility>

#include "platform/win32/AnsiText.h"

namespace drovana {
namespace {

constexpr wchar_t kWebServerDll[] = L"drovana-web.dll";

std::string FileName(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return WideToAnsi(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

std::string_view Text(DrovanaWebText text) {
    return text.size == 0 ? std::string_view() : std::string_view(text.data, text.size);
}

DrovanaWebText AbiText(const std::string& text) {
    return {text.data(), text.size()};
}

template <typename Function>
Function Export(HMODULE module, const char* name) {
    // GetProcAddress gives every export as one function pointer type.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

std::wstring WebServerDllPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.resize(path.find_last_of(L'\\') + 1);
    return path + kWebServerDll;
}

DllWebServer::DllWebServer(std::wstring dllPath, WebServerLimits limits)
    : dllPath_(std::move(dllPath)), limits_(limits) {
    // Winsock stays set up while the DLL comes and goes: were the DLL's the only use, freeing it
    // would end Winsock, and under Wine the next start could not take the same port again.
    WSADATA data;
    winsockReady_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

DllWebServer::~DllWebServer() {
    stop();
    if (winsockReady_) {
        ::WSACleanup();
    }
}

bool DllWebServer::ready(std::string& error) {
    const std::lock_guard lock(mutex_);
    if (module_ != nullptr) {
        return true;
    }
    if (!Load(error)) {
        return false;
    }
    Unload();
    return true;
}

bool DllWebServer::start(std::uint16_t port, Handler handler, std::string& error) {
    stop();
    const std::lock_guard lock(mutex_);
    if (!Load(error)) {
        return false;
    }
    handler_ = std::move(handler);
    const DrovanaWebLimits limits{limits_.connections, limits_.idleSeconds, limits_.readSeconds,
                                  limits_.writeSeconds};
    char reason[256] = {};
    server_ = exports_.start(port, &limits, &DllWebServer::Answer, this, reason, sizeof reason);
    if (server_ == nullptr) {
        error = reason;
        handler_ = nullptr;
        Unload();
        return false;
    }
    return true;
}

void DllWebServer::stop() {
    const std::lock_guard lock(mutex_);
    if (server_ != nullptr) {
        exports_.stop(server_);  // returns once no handler runs
        server_ = nullptr;
        handler_ = nullptr;
    }
    Unload();
}

bool DllWebServer::running() const {
    const std::lock_guard lock(mutex_);
    return server_ != nullptr && exports_.running(server_) != 0;
}

bool DllWebServer::Load(std::string& error) {
    const std::string name = FileName(dllPath_);
    // By its full path only; what it imports, from the system folder alone.
    module_ = dllPath_.empty()
                  ? nullptr
                  : ::LoadLibraryExW(dllPath_.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module_ == nullptr) {
        const DWORD code = ::GetLastError();
        const bool missing = dllPath_.empty() || code == ERROR_MOD_NOT_FOUND ||
                             code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        error = missing ? name + ", the page's server, is missing: reinstall Drovana."
                        : name + " does not load (Windows error " + std::to_string(code) +
                              "): reinstall Drovana.";
        return false;
    }
    const auto version =
        Export<DrovanaWebAbiVersionFunction>(module_, DROVANA_WEB_ABI_VERSION_NAME);
    exports_ = {Export<DrovanaWebStartFunction>(module_, DROVANA_WEB_START_NAME),
                Export<DrovanaWebStopFunction>(module_, DROVANA_WEB_STOP_NAME),
                Export<DrovanaWebRunningFunction>(module_, DROVANA_WEB_RUNNING_NAME)};
    if (version == nullptr || version() != DROVANA_WEB_ABI_VERSION || exports_.start == nullptr ||
        exports_.stop == nullptr || exports_.running == nullptr) {
        error = name + " is not the one of this drovana.exe: reinstall Drovana.";
        Unload();
        return false;
    }
    return true;
}

void DllWebServer::Unload() {
    if (module_ != nullptr) {
        ::FreeLibrary(module_);
        module_ = nullptr;
    }
    exports_ = {};
}

void DllWebServer::Answer(void* context, const DrovanaWebRequest* request, DrovanaWebReply reply,
                          void* replyContext) noexcept {
    try {
        const auto& self = *static_cast<const DllWebServer*>(context);
        const WebRequest asked{std::string(Text(request->method)),
                               std::string(Text(request->target)),
                               std::string(Text(request->host))};
        const WebAnswer answer = self.handler_(asked);
        std::vector<DrovanaWebHeader> headers;
        headers.reserve(answer.headers.size());
        for (const auto& [name, value] : answer.headers) {
            headers.push_back({AbiText(name), AbiText(value)});
        }
        const DrovanaWebAnswer given{answer.status, AbiText(answer.contentType),
                                     AbiText(answer.body), headers.data(), headers.size()};
        reply(replyContext, &given);
    } catch (...) {
        // Not replied: the DLL sends a 500, as for a handler that throws in the same process.
    }
}

}  // namespace drovana
