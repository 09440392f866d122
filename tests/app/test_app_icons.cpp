/*
 * Checks that the icon built from the shipped hicolor theme in the source tree offers every size
 * listed in ApplicationIconSizes.
 */
#include "app/ApplicationIcon.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const QString kShipped = QStringLiteral(GYROLAN_SOURCE_DIR "/data");

} // namespace

TEST(ApplicationIcon, OneIconInEverySizeFromTheShippedTheme)
{
    const QIcon icon = ApplicationIcon(QDir(kShipped).filePath(QStringLiteral("icons/hicolor")));
    ASSERT_FALSE(icon.isNull());
    for (const int size : ApplicationIconSizes)
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
}
