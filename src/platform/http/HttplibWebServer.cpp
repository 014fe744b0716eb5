#include "platform/http/HttplibWebServer.h"

// Far below the library's defaults: the page's requests are a short path and a token.
#define CPPHTTPLIB_REQUEST_URI_MAX_LENGTH 2048
#define CPPHTTPLIB_HEADER_MAX_LENGTH 2048
#define CPPHTTPLIB_LISTEN_BACKLOG 16
// httplib includes <iostream> without using it; its static initialiser would set up the C++
// streams at every start of the program, with the page off too. libstdc++'s guard keeps it out
// (a use of std::cout in the library would then fail to compile, not go unnoticed).
#define _GLIBCXX_IOSTREAM 1
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>

#include "platform/NetworkHost.h"

namespace drovana {
namespace {

// httplib's task queue, bounded: at most `limit` connections are served at once, each on a
// thread of its own made when first needed. While all are busy the listening thread waits here
// before it accepts another, so a flood of clients costs neither threads nor memory.
class BoundedConnections final : public httplib::TaskQueue {
public:
    explicit BoundedConnections(int limit) : limit_(static_cast<std::size_t>(std::max(limit, 1))) {}
    ~BoundedConnections() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return busy_ + jobs_.size() < limit_ || stopping_; });
        jobs_.push_back(std::move(fn));
        if (idle_ == 0 && workers_.size() < limit_) {
            workers_.emplace_back([this] { Work(); });
        } else {
            work_.notify_one();
        }
    }

    void shutdown() override {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        room_.notify_all();
        for (std::thread& worker : workers_) {
            if (worker.joinable()) {
                worker.join();
            }
        }
        workers_.clear();
    }

private:
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            work_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
            --idle_;
            if (jobs_.empty()) {
                return;  // stopping, nothing left to close
            }
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            ++busy_;
            lock.unlock();
            job();  // serves the connection and closes its socket
            lock.lock();
            --busy_;
            room_.notify_one();
        }
    }

    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable room_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    std::size_t busy_ = 0;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

void Serve(const WebServer::Handler& handler, const httplib::Request& request,
           httplib::Response& response) {
    WebRequest asked;
    asked.method = request.method;
    asked.target = request.target;
    asked.host = request.get_header_value("Host");
    const WebAnswer answer = handler(asked);
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) {
        response.set_header(name, value);
    }
    if (!answer.contentType.empty()) {
        response.set_content(answer.body, answer.contentType.c_str());
    }
}

}  // namespace

HttplibWebServer::HttplibWebServer(WebServerLimits limits) : limits_(limits) {}

HttplibWebServer::~HttplibWebServer() {
    stop();
}

bool HttplibWebServer::start(std::uint16_t port, Handler handler, std::string& error) {
    stop();
    auto server = std::make_unique<httplib::Server>();
    const int connections = limits_.connections;
    server->new_task_queue = [connections] { return new BoundedConnections(connections); };
    server->set_keep_alive_max_count(1);
    server->set_keep_alive_timeout(limits_.idleSeconds);
    server->set_read_timeout(limits_.readSeconds, 0);
    server->set_write_timeout(limits_.writeSeconds, 0);
    // The listening loop wakes at this interval (httplib's Windows default is 10 ms): an idle
    // server adds a wake-up every 2 s. A stop shuts the socket down, which wakes the loop at once
    // on Linux; where it does not, the stop waits at most this long.
    server->set_idle_interval(2, 0);
    server->set_socket_options(
        [](auto socket) { MakePortExclusive(static_cast<std::uintptr_t>(socket)); });
    // Every request is answered before httplib reads a body or looks at its routes.
    server->set_pre_routing_handler([handler = std::move(handler)](const httplib::Request& request,
                                                                   httplib::Response& response) {
        Serve(handler, request, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    if (!server->bind_to_port("0.0.0.0", port)) {
        error = "the port is in use or not allowed";
        return false;
    }
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread listener([server = server.get(), ended] {
        server->listen_after_bind();
        *ended = true;
    });
    // httplib's stop() does nothing until the loop runs: a stop right after this start would
    // leave the loop running for ever. The loop starts at once; the wait is short.
    while (!server->is_running() && !*ended) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::lock_guard lock(mutex_);
    server_ = std::move(server);
    listener_ = std::move(listener);
    return true;
}

void HttplibWebServer::stop() {
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    {
        const std::lock_guard lock(mutex_);
        server.swap(server_);
        listener.swap(listener_);
    }
    if (server) {
        server->stop();
    }
    if (listener.joinable()) {
        listener.join();
    }
}

bool HttplibWebServer::running() const {
    const std::lock_guard lock(mutex_);
    return server_ != nullptr;
}

}  // namespace drovana
