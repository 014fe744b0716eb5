/*
 * Checks opening events by name and signalling them: the harness makes the event and takes its
 * signals, while the adapter opens and sets it.
 */
#include "NamedEventsContract.h"

namespace drovana::contract {
namespace {

using Access = NamedEvents::Access;

TEST_P(NamedEventsContract, MissingOrUnnamableEventIsAbsent) {
    // The first name is valid but has no event; the others, empty and path-like, must also give
    // nullptr, not an error.
    for (const std::string& name :
         {harness().uniqueName("DrovanaNoEvent"), std::string(), std::string("x/../y")}) {
        EXPECT_EQ(harness().events().open(name, Access::Full), nullptr) << name;
        EXPECT_EQ(harness().events().open(name, Access::ModifyState), nullptr) << name;
    }
}

TEST_P(NamedEventsContract, SetLeavesAtMostOneSignalPending) {
    const std::string name = harness().uniqueName("DrovanaEvent");
    auto owner = harness().create(name);
    ASSERT_NE(owner, nullptr);
    EXPECT_NE(harness().events().open(name, Access::Full), nullptr);
    auto event = harness().events().open(name, Access::ModifyState);
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(owner->takeSignal());

    // Signals are not counted: three sets leave one to take, and the second take finds none.
    event->set();
    event->set();
    event->set();
    EXPECT_TRUE(owner->takeSignal());
    EXPECT_FALSE(owner->takeSignal());

    event->set();
    EXPECT_TRUE(owner->takeSignal());
}

}  // namespace
}  // namespace drovana::contract
