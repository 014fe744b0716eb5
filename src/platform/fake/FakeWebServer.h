#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/WebServer.h"

namespace drovana::fake {

// A server without sockets: a test asks it as a browser would, through the handler it holds.
class FakeWebServer final : public WebServer {
public:
    bool ready(std::string& error) override {
        error = notReady;
        return notReady.empty();
    }
    bool start(std::uint16_t port, Handler handler, std::string& error) override {
        ++starts;
        if (!failStart.empty()) {
            error = failStart;
            return false;
        }
        listeningPort = port;
        handler_ = std::move(handler);
        return true;
    }
    void stop() override {
        ++stops;
        handler_ = nullptr;
    }
    bool running() const override { return static_cast<bool>(handler_); }
    std::vector<std::string> machineNames() const override { return {"gamingpc"}; }
    std::vector<std::string> localAddresses() const override { return addresses; }
    bool randomBytes(std::size_t count, std::vector<std::uint8_t>& out) const override {
        if (noRandom) {
            return false;
        }
        out.clear();
        for (std::size_t i = 0; i < count; ++i) {
            out.push_back(static_cast<std::uint8_t>(nextRandom++));
        }
        return true;
    }

    // What a request gets; 503 while not running.
    WebAnswer ask(std::string target, std::string method = "GET",
                  std::string host = "192.168.1.20:8377") const {
        if (!handler_) {
            WebAnswer closed;
            closed.status = 503;
            return closed;
        }
        return handler_({std::move(method), std::move(target), std::move(host)});
    }

    int starts = 0;
    int stops = 0;
    std::uint16_t listeningPort = 0;
    std::string notReady;   // the server's code is missing, with this reason, when not empty
    std::string failStart;  // start fails with this reason when not empty
    bool noRandom = false;
    std::vector<std::string> addresses = {"192.168.1.20"};
    mutable unsigned nextRandom = 0;

private:
    Handler handler_;
};

}  // namespace drovana::fake
