#pragma once

// What the plugin tests share on every system: the forms under test, the game log as the tests
// read it, and the fixture that checks no game-link object is left over.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "GameHost.h"
#include "PluginTestSupport.h"

namespace drovana::testing {

namespace abi = plugin::abi;
using gamehost::GameHost;
using gamehost::HostOptions;

inline constexpr PluginForm kForms[] = {PluginForm::SharedLibrary, PluginForm::Linked};

inline bool IsOwnLine(const gamehost::LogLine& line) {
    return line.text.rfind("drovana-telemetry", 0) == 0;
}

// What Drovana's lines became in the game log, in order.
inline std::vector<std::string> ShownLines(const GameHost& host) {
    std::vector<std::string> shown;
    for (const auto& line : host.logLines()) {
        if (!IsOwnLine(line)) {
            EXPECT_EQ(line.type, abi::kLogMessage) << line.text;
            shown.push_back(line.text);
        }
    }
    return shown;
}

inline std::size_t Count(const GameHost& host, abi::LogType type) {
    std::size_t count = 0;
    for (const auto& line : host.logLines()) {
        count += line.type == type ? 1U : 0U;
    }
    return count;
}

inline void ExpectNoViolation(const GameHost& host) {
    for (const auto& violation : host.violations()) {
        ADD_FAILURE() << violation;
    }
}

class PluginTest : public ::testing::TestWithParam<PluginForm> {
protected:
    void SetUp() override {
        ASSERT_FALSE(AnyGameLinkObject()) << "a game-link object exists before the test";
        ASSERT_TRUE(plugin_.loadError().empty()) << plugin_.loadError();
    }
    void TearDown() override { EXPECT_FALSE(AnyGameLinkObject()) << "an object was left behind"; }

    PluginUnderTest plugin_{GetParam()};
};

// Polls `condition` every 10 ms until it holds or `timeout` passes; its last answer.
inline bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace drovana::testing
