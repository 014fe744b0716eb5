// The program's icon, built into it, against the packaged icons it is made from.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "app/qt/TrayIcon.h"

namespace drovana::qt {
namespace {

TEST(ProgramIconTest, HoldsThePackagedIconsPixelForPixel) {
    const QIcon icon = ProgramIcon();
    for (const int size : {16, 24, 32, 48}) {
        SCOPED_TRACE(size);
        const QImage packaged(
            QString(DROVANA_SOURCE_DIR "/packaging/icons/drovana-%1.png").arg(size));
        ASSERT_FALSE(packaged.isNull());
        const QImage built = icon.pixmap(size).toImage();
        ASSERT_EQ(built.size(), QSize(size, size));
        EXPECT_EQ(built.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  packaged.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

}  // namespace
}  // namespace drovana::qt
