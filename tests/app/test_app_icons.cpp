#include "app/ApplicationIcon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include "support/ImageCompare.h"

#include <gtest/gtest.h>

namespace {

const QString kShipped = QStringLiteral(GYROLAN_SOURCE_DIR "/data");

QString ThemeFile(int size)
{
    return QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(ApplicationIconName));
}

// Every picture a file holds, decoded (an .ico holds several).
std::vector<QImage> Pictures(const QString& path)
{
    std::vector<QImage> pictures;
    QImageReader reader(path);
    do {
        const QImage image = reader.read();
        if (image.isNull()) break;
        pictures.push_back(image.convertToFormat(QImage::Format_ARGB32));
    } while (reader.jumpToNextImage());
    return pictures;
}

} // namespace

TEST(ApplicationIcon, OneIconInEverySizeFromTheShippedTheme)
{
    const QIcon icon = ApplicationIcon(QDir(kShipped).filePath(QStringLiteral("icons/hicolor")));
    ASSERT_FALSE(icon.isNull());
    for (const int size : ApplicationIconSizes)
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
}

#ifdef GYROLAN_APPICONS_PATH
#include <QProcess>

// The committed icons are the generator's output: changing the art means
// changing the generator. Floating-point rounding may differ between
// machines by one level in a channel, no more.
TEST(ApplicationIcon, GeneratorGivesBackTheCommittedFiles)
{
    QTemporaryDir dir;
    QProcess gen;
    gen.start(QStringLiteral(GYROLAN_APPICONS_PATH), {dir.path()});
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();

    QStringList pictures{QStringLiteral("AppTray.ico"), QStringLiteral("AppTrayGray.ico")};
    for (const int size : ApplicationIconSizes) pictures << ThemeFile(size);
    for (const QString& name : pictures) {
        const auto made = Pictures(dir.filePath(name));
        const auto shipped = Pictures(QDir(kShipped).filePath(name));
        ASSERT_FALSE(shipped.empty()) << name.toStdString();
        ASSERT_EQ(made.size(), shipped.size()) << name.toStdString();
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(testsupport::DescribeImageDifference(made[i], shipped[i]).toStdString(), "")
                << name.toStdString() << " picture " << i;
    }

    const QString svg = QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(QLatin1String(ApplicationIconName));
    QFile made(dir.filePath(svg)), shipped(QDir(kShipped).filePath(svg));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(testsupport::DescribeFileDifference(svg, made.readAll(), shipped.readAll()).toStdString(), "");
}
#endif
