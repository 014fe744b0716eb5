/*
 * Checks that the adapter tells held keys from others by virtual-key code, using keys pressed
 * through the harness.
 */
#include "KeyStateContract.h"

namespace drovana::contract {
namespace {

using namespace std::chrono_literals;

constexpr int kF12 = 123;

TEST_P(KeyStateContract, HeldKeyIsDownByItsVirtualKeyCodeUntilReleased) {
    KeyState& keys = harness().keys();
    ASSERT_TRUE(harness().press(kF12));
    // A press may take time to reach the adapter, so it is polled for up to 5 seconds.
    const bool seenDown = harness().waitFor([&] { return keys.isKeyDown(kF12); }, 5s);
    EXPECT_FALSE(keys.isKeyDown(122)) << "F11 is not held";
    ASSERT_TRUE(harness().release(kF12));
    EXPECT_TRUE(seenDown);
    EXPECT_TRUE(harness().waitFor([&] { return !keys.isKeyDown(kF12); }, 5s));
}

TEST_P(KeyStateContract, CodesWithoutAKeyAreNeverDown) {
    ASSERT_TRUE(harness().press(kF12));
    // F12 stays held meanwhile, so an adapter that reports any key down fails here.
    for (const int code : {0, 7, 256, -1, 100000}) {
        EXPECT_FALSE(harness().keys().isKeyDown(code)) << code;
    }
    EXPECT_TRUE(harness().release(kF12));
}

}  // namespace
}  // namespace drovana::contract
