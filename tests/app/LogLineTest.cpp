/*
 * Builds a local calendar time and checks that LogLine turns it into the zero-padded stamp at the
 * start of the line.
 */
#include "app/LogLine.h"

#include <gtest/gtest.h>

namespace drovana {
namespace {

TEST(LogLine, StampsTheTextWithTheLocalTime) {
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 21;
    noon.tm_hour = 12;
    noon.tm_min = 5;
    noon.tm_sec = 9;
    // A negative value makes mktime work out daylight saving itself, so the hour stays 12.
    noon.tm_isdst = -1;
    EXPECT_EQ(LogLine(std::mktime(&noon), "Saving config.cfg failed: disk full"),
              "2026-12-21 12:05:09 drovana: Saving config.cfg failed: disk full");
}

}  // namespace
}  // namespace drovana
