/*
 * Matches the running case against an adapter's skip list by the part of its name before the
 * slash, so one entry covers that case whatever the adapter is called.
 */
#include "PortContract.h"

namespace drovana::contract {

std::optional<std::string> SkipReason(const std::vector<Skip>& skips) {
    // A parameterised case is named "<case>/<adapter>".
    const std::string_view name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string_view testCase = name.substr(0, name.find('/'));
    for (const Skip& skip : skips) {
        if (testCase == skip.test) {
            return std::string(skip.reason);
        }
    }
    return std::nullopt;
}

}  // namespace drovana::contract
