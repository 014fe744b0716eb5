#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "platform/HostWebServer.h"

namespace httplib {
class Server;
}

namespace drovana {

// WebServer on cpp-httplib: one listening thread, and a thread per connection being served, up
// to WebServerLimits::connections, made when needed. Every connection answers one request and
// closes, so no thread waits on an idle client. The same code serves on Linux and Windows.
class HttplibWebServer final : public HostWebServer {
public:
    explicit HttplibWebServer(WebServerLimits limits = {});
    ~HttplibWebServer() override;

    bool start(std::uint16_t port, Handler handler, std::string& error) override;
    void stop() override;
    bool running() const override;

private:
    WebServerLimits limits_;
    mutable std::mutex mutex_;
    std::unique_ptr<httplib::Server> server_;
    std::thread listener_;
};

}  // namespace drovana
