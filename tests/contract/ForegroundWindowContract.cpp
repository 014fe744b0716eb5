/*
 * Checks that the adapter follows the window in front as it changes, and how it shortens a long
 * title.
 */
#include "ForegroundWindowContract.h"

namespace drovana::contract {
namespace {

TEST_P(ForegroundWindowContract, TitleOfTheWindowInFront) {
    ASSERT_TRUE(harness().showInFront("Euro Truck Simulator 2"));
    EXPECT_EQ(harness().foreground().foregroundTitle(), "Euro Truck Simulator 2");
    ASSERT_TRUE(harness().showInFront("American Truck Simulator"));
    EXPECT_EQ(harness().foreground().foregroundTitle(), "American Truck Simulator");
}

TEST_P(ForegroundWindowContract, TitlesAreCutTo255Bytes) {
    // At 300 bytes the title is 45 over the limit, and the first 255 must come back, not an empty
    // title.
    ASSERT_TRUE(harness().showInFront(std::string(300, 'T')));
    EXPECT_EQ(harness().foreground().foregroundTitle(), std::string(255, 'T'));
}

}  // namespace
}  // namespace drovana::contract
