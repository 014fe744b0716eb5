// Clicks on the tray icon: a press and a release of the same button on the icon.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <vector>

#include "app/qt/TrayIcon.h"

namespace drovana::qt {
namespace {

// One press and one release, with the clicks that must be reported for them. An empty list means
// that the pair is no click.
struct TrayClickCase {
    const char* name;
    Qt::MouseButton pressed;
    Qt::MouseButton released;
    QPoint releasedAt;  // on the 16 x 16 icon or beside it
    std::vector<Qt::MouseButton> clicks;
};
// Each button occurs once with the release on the icon and once beside it, so a filter that
// ignores the position fails for both.
const TrayClickCase kTrayClickCases[] = {
    {.name = "LeftOnTheIcon",
     .pressed = Qt::LeftButton,
     .released = Qt::LeftButton,
     .releasedAt = {8, 8},
     .clicks = {Qt::LeftButton}},
    {.name = "RightOnTheIcon",
     .pressed = Qt::RightButton,
     .released = Qt::RightButton,
     .releasedAt = {8, 8},
     .clicks = {Qt::RightButton}},
    {.name = "LeftReleasedBeside",
     .pressed = Qt::LeftButton,
     .released = Qt::LeftButton,
     .releasedAt = {40, 8},
     .clicks = {}},
    {.name = "RightReleasedBeside",
     .pressed = Qt::RightButton,
     .released = Qt::RightButton,
     .releasedAt = {8, -20},
     .clicks = {}},
};

TEST(TrayClicksTest, ActOnTheReleaseOfThePressedButtonOnTheIcon) {
    QWidget icon;
    icon.resize(16, 16);
    QWidget other;
    other.resize(16, 16);
    std::vector<Qt::MouseButton> clicks;
    TrayClicks filter([&](const QObject& object) { return &object == &icon; },
                      [&](Qt::MouseButton button) { clicks.push_back(button); }, nullptr);
    // Installed on the application, the filter sees the events of other widgets too, so the
    // predicate has to pick out the icon.
    qApp->installEventFilter(&filter);
    for (const TrayClickCase& row : kTrayClickCases) {
        SCOPED_TRACE(row.name);
        clicks.clear();
        QTest::mousePress(&icon, row.pressed, Qt::NoModifier, QPoint(8, 8));
        EXPECT_TRUE(clicks.empty()) << "acted on the press";
        // The position is relative to the icon: (40, 8) lies to its right and (8, -20) above it.
        QTest::mouseRelease(&icon, row.released, Qt::NoModifier, row.releasedAt);
        EXPECT_EQ(clicks, row.clicks);
    }
    clicks.clear();
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_TRUE(clicks.empty()) << "a click elsewhere";
    // The application outlives this test, while the filter refers to local variables.
    qApp->removeEventFilter(&filter);
}

}  // namespace
}  // namespace drovana::qt
