#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace drovana {

// One HTTP request as the server has parsed it: nothing but what the answer depends on.
struct WebRequest {
    std::string method;  // "GET", "HEAD", ...
    std::string target;  // the path with its query, as sent: "/status.json?token=..."
    std::string host;    // the Host header, empty when there was none
};

struct WebAnswer {
    int status = 200;
    std::string contentType;  // empty: no body
    std::string body;
    // Extra headers, e.g. {"Allow", "GET, HEAD"}.
    std::vector<std::pair<std::string, std::string>> headers;
};

// The limits every connection is held to.
struct WebServerLimits {
    int connections = 16;  // served at once; more wait in the kernel's queue, unanswered
    int idleSeconds = 2;   // from the connection to the request's first byte
    int readSeconds = 2;   // a client that sends nothing for this long is dropped
    int writeSeconds = 2;  // one that takes nothing for this long, too
};

// A small HTTP server on its own threads. Requests are answered by a handler that the caller
// gives; the handler runs on the server's threads, never on the caller's.
class WebServer {
public:
    using Handler = std::function<WebAnswer(const WebRequest&)>;

    WebServer() = default;
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;
    virtual ~WebServer() = default;

    // Whether the server's own code can run (on Windows it is a DLL of its own): false with a
    // reason for the player in `error` when it is missing or damaged. Asked before start(), so
    // that such a failure is not taken for the port's; a server built in is always ready.
    virtual bool ready(std::string& error) {
        static_cast<void>(error);
        return true;
    }
    // Listens on every IPv4 address of this machine at `port` and answers with `handler` until
    // stop(). False with the reason in `error` when the port cannot be taken; a running server
    // is stopped first.
    virtual bool start(std::uint16_t port, Handler handler, std::string& error) = 0;
    // Closes the listening socket and every connection; returns once no handler runs.
    // Nothing when not running.
    virtual void stop() = 0;
    virtual bool running() const = 0;

    // The names under which this machine may be asked for (its host name, lower case); the
    // IPv4 addresses of its network interfaces other than loopback, best first.
    virtual std::vector<std::string> machineNames() const = 0;
    virtual std::vector<std::string> localAddresses() const = 0;

    // `count` bytes from the operating system's random generator; false when it has none.
    virtual bool randomBytes(std::size_t count, std::vector<std::uint8_t>& out) const = 0;
};

}  // namespace drovana
