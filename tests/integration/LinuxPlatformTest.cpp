/*
 * Builds two platforms in one temporary folder and calls through their ports, so that a port wired
 * to the wrong adapter shows up.
 */
#include "platform/linux/LinuxPlatform.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace drovana {
namespace {

TEST(LinuxPlatform, PortsReachTheRealAdapters) {
    testing::TempDir work;
    testing::ScopedCurrentDirectory here(work.path());
    LinuxPlatformOptions options;
    options.displayName = ":987654";  // no such display
    LinuxPlatform first(options);
    LinuxPlatform second(options);
    Platform ports = first.ports();

    EXPECT_TRUE(ports.instance.acquire("Drovana for ETS2/ATS"));
    // Both platforms share the folder and the name, so the first one's hold refuses the second.
    EXPECT_FALSE(second.ports().instance.acquire("Drovana for ETS2/ATS"));
    std::string error;
    ASSERT_TRUE(ports.files.writeFile("config.cfg", "a=1\r\n", error)) << error;
    // Written as config.cfg and found as CONFIG.CFG: the lookup ignores letter case.
    EXPECT_EQ(second.ports().files.readFile("CONFIG.CFG"), "a=1\r\n");
    EXPECT_EQ(ports.foreground.foregroundTitle(), "");
    EXPECT_FALSE(ports.keys.isKeyDown(123));
    EXPECT_EQ(
        ports.sharedMemory.open(testing::UniqueName("DrovanaNone"), SharedMemory::Access::Read),
        nullptr);
    EXPECT_EQ(ports.events.open(testing::UniqueName("DrovanaNone"), NamedEvents::Access::Full),
              nullptr);
}

}  // namespace
}  // namespace drovana
