#pragma once

// What the Linux tests of the Windows plugin under Wine share: where the Windows build's files
// are, and the objects' files in /dev/shm.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"

namespace drovana::testing {

inline constexpr const char* kShm = "/dev/shm/";
inline constexpr const char* kLinuxLinkFiles[] = {"SCSTelemetryExample", "SCSTelemetryLogInput",
                                                  "sem.SCSMemoryReady", "sem.SCSMemoryComplete"};

// The win64 preset's build folder: $DROVANA_WIN64_BUILD, else the one beside this build.
inline std::string Win64Build() {
    const char* chosen = std::getenv("DROVANA_WIN64_BUILD");
    return chosen != nullptr && chosen[0] != '\0' ? chosen : DROVANA_WIN64_BUILD;
}

// Whether scripts/test-proton.sh runs the tests (DROVANA_PROTON_TESTS=1): they need the win64
// build and a Wine prefix, and are skipped in the other runs of the suite.
bool ProtonTestsRequested();
// Why Wine cannot run here as these tests need it (with `files`); empty when it can.
std::string WineUnavailable(const std::vector<std::string>& files);

// In SetUp: skipped unless requested; a failure when requested and Wine cannot run.
#define DROVANA_REQUIRE_WINE(...)                                                          \
    do {                                                                                   \
        if (!::drovana::testing::ProtonTestsRequested()) {                                 \
            GTEST_SKIP() << "runs from scripts/test-proton.sh (the win64 build and Wine)"; \
        }                                                                                  \
        const std::string unavailable = ::drovana::testing::WineUnavailable(__VA_ARGS__);  \
        ASSERT_TRUE(unavailable.empty()) << unavailable;                                   \
    } while (false)

// The command line that runs a Windows program under Wine (in the prefix $WINEPREFIX).
std::vector<std::string> UnderWine(std::vector<std::string> windowsCommand);

}  // namespace drovana::testing
