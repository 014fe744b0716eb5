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

// A contract case that cannot hold for one adapter, and why.
struct Skip {
    const char* test;
    const char* reason;
};

// One adapter a port's contract runs against: a name for the test names, a maker of a fresh
// harness per case, and the cases skipped there.
template <class Harness>
struct Adapter {
    const char* name;
    std::function<std::unique_ptr<Harness>()> make;
    std::vector<Skip> skips = {};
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
        harness_ = this->GetParam().make();
        ASSERT_NE(harness_, nullptr);
    }
    Harness& harness() { return *harness_; }

private:
    std::unique_ptr<Harness> harness_;
};

}  // namespace drovana::contract
