#pragma once

#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

namespace drovana::testing {

// Debian's chromium without a window, driven through the DevTools protocol over a pipe (no
// port of its own): one page at a given screen size, its DOM read by scripts, screenshots.
class HeadlessBrowser {
public:
    HeadlessBrowser(int width, int height, bool mobile);
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;
    ~HeadlessBrowser();

    // Empty when the browser runs; otherwise why not.
    const std::string& failure() const { return failure_; }

    bool open(const std::string& url);
    // The value of a script's expression (strings, numbers, booleans); null on an error.
    nlohmann::json evaluate(const std::string& expression);
    // Waits until the expression is true; false when `timeout` passes first.
    bool waitUntil(const std::string& expression, std::chrono::milliseconds timeout);
    bool screenshot(const std::string& pngPath);

private:
    nlohmann::json call(const std::string& method,
                        nlohmann::json params = nlohmann::json::object());
    bool send(const nlohmann::json& message);
    bool receive(nlohmann::json& message, std::chrono::milliseconds timeout);

    std::string profile_;
    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    std::string buffered_;
    int nextId_ = 1;
    std::string session_;
    std::string failure_;
};

}  // namespace drovana::testing
