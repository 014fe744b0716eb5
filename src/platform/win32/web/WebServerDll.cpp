// drovana-web.dll: HttplibWebServer behind the C interface of WebServerAbi.h.
#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http/HttplibWebServer.h"
#include "platform/win32/web/WebServerAbi.h"

#define DROVANA_WEB_EXPORT extern "C" __declspec(dllexport)

// Callers see this type only as an opaque pointer. It is created and deleted inside the DLL, since
// each side has its own C++ runtime and heap.
struct DrovanaWebServer {
    explicit DrovanaWebServer(drovana::WebServerLimits limits) : server(limits) {}
    drovana::HttplibWebServer server;
};

namespace drovana {
namespace {

// Copies nothing: the result points into the caller's string, which must outlive its use, and it
// need not end in NUL.
DrovanaWebText AbiText(std::string_view text) {
    return {text.data(), text.size()};
}

// An empty text may come with a null pointer, which is never handed to std::string here.
std::string Text(DrovanaWebText text) {
    return text.size == 0 ? std::string() : std::string(text.data, text.size);
}

// One answer as the program's handler replied it; `given` stays false when it did not, or when
// it could not be copied.
struct ReplyCopy {
    WebAnswer answer;
    bool given = false;

    // Runs as a callback from the program's side, so no exception may leave it: a failed copy,
    // such as one out of memory, is caught and ends as a 500.
    static void Take(void* context, const DrovanaWebAnswer* answer) noexcept {
        auto& copy = *static_cast<ReplyCopy*>(context);
        try {
            copy.answer.status = answer->status;
            copy.answer.contentType = Text(answer->contentType);
            copy.answer.body = Text(answer->body);
            for (std::size_t i = 0; i < answer->headerCount; ++i) {
                copy.answer.headers.emplace_back(Text(answer->headers[i].name),
                                                 Text(answer->headers[i].value));
            }
            // Set last, so that a half-copied answer never counts as given.
            copy.given = true;
        } catch (const std::exception&) {
            copy.given = false;
        }
    }
};

// The lambda keeps the bare handler and context pointers, so both must stay valid until
// drovana_web_stop has returned.
WebServer::Handler AbiHandler(DrovanaWebHandler handler, void* context) {
    return [handler, context](const WebRequest& request) {
        const DrovanaWebRequest asked{AbiText(request.method), AbiText(request.target),
                                      AbiText(request.host)};
        ReplyCopy reply;
        // asked and reply live on this stack frame: the handler must reply before it returns and
        // keep neither pointer.
        handler(context, &asked, &ReplyCopy::Take, &reply);
        if (!reply.given) {
            WebAnswer failed;
            failed.status = 500;
            return failed;
        }
        // A member is not moved by a plain return; without std::move the body and headers would be
        // copied.
        return std::move(reply.answer);
    };
}

void CopyError(std::string_view reason, char* error, std::size_t errorSize) {
    if (error == nullptr || errorSize == 0) {
        return;
    }
    // One byte is kept for the NUL: with errorSize 8, "port in use" becomes "port in".
    const std::size_t length = std::min(reason.size(), errorSize - 1);
    std::memcpy(error, reason.data(), length);
    error[length] = '\0';
}

}  // namespace
}  // namespace drovana

// The version compiled into the DLL, for the program to compare with its own before it uses the
// other exports.
DROVANA_WEB_EXPORT std::uint32_t drovana_web_abi_version() {
    return DROVANA_WEB_ABI_VERSION;
}

DROVANA_WEB_EXPORT DrovanaWebServer* drovana_web_start(std::uint16_t port,
                                                       const DrovanaWebLimits* limits,
                                                       DrovanaWebHandler handler, void* context,
                                                       char* error, std::size_t errorSize) {
    if (limits == nullptr || handler == nullptr) {
        drovana::CopyError("no limits or handler given", error, errorSize);
        return nullptr;
    }
    // Exceptions must not cross the C interface, so they become a null result with their text as
    // the reason.
    try {
        auto server = std::make_unique<DrovanaWebServer>(
            drovana::WebServerLimits{.connections = limits->connections,
                                     .idleSeconds = limits->idleSeconds,
                                     .readSeconds = limits->readSeconds,
                                     .writeSeconds = limits->writeSeconds});
        std::string reason;
        if (!server->server.start(port, drovana::AbiHandler(handler, context), reason)) {
            drovana::CopyError(reason, error, errorSize);
            // The unique_ptr still owns the server here and destroys it.
            return nullptr;
        }
        // From here the caller owns the server and has to give it back through drovana_web_stop.
        return server.release();
    } catch (const std::exception& failure) {
        drovana::CopyError(failure.what(), error, errorSize);
        return nullptr;
    }
}

// A null server is allowed: deleting null does nothing.
DROVANA_WEB_EXPORT void drovana_web_stop(DrovanaWebServer* server) {
    delete server;  // HttplibWebServer's destructor stops it
}

DROVANA_WEB_EXPORT int drovana_web_running(const DrovanaWebServer* server) {
    return server != nullptr && server->server.running() ? 1 : 0;
}
