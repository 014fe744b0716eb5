#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "platform/WebServer.h"

namespace httplib {
class Server;
}

namespace drovana {

// The limits every connection is held to.
struct WebServerLimits {
    int connections = 16;  // served at once; more wait in the kernel's queue, unanswered
    int idleSeconds = 2;   // from the connection to the request's first byte
    int readSeconds = 2;   // a client that sends nothing for this long is dropped
    int writeSeconds = 2;  // one that takes nothing for this long, too
};

// WebServer on cpp-httplib: one listening thread, and a thread per connection being served, up
// to WebServerLimits::connections, made when needed. Every connection answers one request and
// closes, so no thread waits on an idle client. The same code serves on Linux and Windows.
class HttplibWebServer final : public WebServer {
public:
    explicit HttplibWebServer(WebServerLimits limits = {});
    ~HttplibWebServer() override;

    bool start(std::uint16_t port, Handler handler, std::string& error) override;
    void stop() override;
    bool running() const override;
    std::vector<std::string> machineNames() const override;
    std::vector<std::string> localAddresses() const override;
    bool randomBytes(std::size_t count, std::vector<std::uint8_t>& out) const override;

private:
    WebServerLimits limits_;
    mutable std::mutex mutex_;
    std::unique_ptr<httplib::Server> server_;
    std::thread listener_;
};

// Dotted-quad texts of IPv4 addresses (host byte order), home-network ones first, each once.
std::vector<std::string> AddressTexts(const std::vector<std::uint32_t>& addresses);

}  // namespace drovana
