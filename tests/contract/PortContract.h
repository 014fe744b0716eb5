#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace drovana::contract {

// The base of every harness and of what a harness makes: one of each per case, never copied.
class HarnessPart {
public:
    HarnessPart() = default;
    HarnessPart(const HarnessPart&) = delete;
    HarnessPart& operator=(const HarnessPart&) = delete;
    virtual ~HarnessPart() = default;
};

// A contract case that cannot hold for one adapter, and why.
struct Skip {
    const char* test;
    const char* reason;
};

// One adapter a port's contract runs against: a name for the test names, a maker of a fresh
// harness per case, the cases skipped there, and why none can run on this machine (a display
// or a tool that is missing), if so.
template <class Harness>
struct Adapter {
    const char* name;
    std::function<std::unique_ptr<Harness>()> make;
    std::vector<Skip> skips = {};
    std::function<std::optional<std::string>()> unavailable = {};
};

// The adapter row of a harness class that is default-constructible.
template <class Harness, class Made>
Adapter<Harness> AdapterOf(const char* name, std::vector<Skip> skips = {}) {
    return {.name = name,
            .make = [] { return std::unique_ptr<Harness>(std::make_unique<Made>()); },
            .skips = std::move(skips)};
}

template <class Harness>
void PrintTo(const Adapter<Harness>& adapter, std::ostream* os) {
    *os << adapter.name;
}

template <class Harness>
std::string AdapterName(const ::testing::TestParamInfo<Adapter<Harness>>& info) {
    return info.param.name;
}

// Runs a port's contract against the adapter rows given last; the cases are named
// "Port/<Contract>.<case>/<adapter name>".
#define DROVANA_CONTRACT_FOR(Contract, Harness, ...)                         \
    INSTANTIATE_TEST_SUITE_P(Port, Contract, ::testing::Values(__VA_ARGS__), \
                             ::drovana::contract::AdapterName<Harness>)

// The reason the running case is skipped for this adapter, if it is.
std::optional<std::string> SkipReason(const std::vector<Skip>& skips);

// The fixture of every port contract: skips the case where the adapter says so, else makes a
// fresh harness.
template <class Harness>
class PortContract : public ::testing::TestWithParam<Adapter<Harness>> {
protected:
    void SetUp() override {
        if (const auto reason = SkipReason(this->GetParam().skips)) {
            GTEST_SKIP() << *reason;
        }
        if (const auto& unavailable = this->GetParam().unavailable) {
            if (const auto reason = unavailable()) {
                GTEST_SKIP() << *reason;
            }
        }
        harness_ = this->GetParam().make();
        ASSERT_NE(harness_, nullptr);
    }
    Harness& harness() { return *harness_; }

private:
    std::unique_ptr<Harness> harness_;
};

}  // namespace drovana::contract
