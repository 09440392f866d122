// The cursors under data/img/ are drawn by tools/cursorgen. The generator
// must give them back (pictures to within a level of rounding), and each
// must read back through the table the program uses, with its hotspot where
// the picture means it.

#include "platform/AniCursor.h"
#include "platform/CursorTable.h"
#include "support/ImageCompare.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kDataDir = QStringLiteral(GYROLAN_SOURCE_DIR "/data");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct TShipped {
    int id;
    QPoint hotspot; // the palm of the hands, the tip of the arrows
    size_t frames;
};

const QPoint kPalm(12, 16);
const QPoint kTip(8, 7);

class ShippedCursor : public ::testing::TestWithParam<TShipped> {};

} // namespace

TEST(ShippedCursors, GeneratorGivesBackTheCommittedFiles)
{
#ifndef GYROLAN_CURSORGEN_PATH
    GTEST_SKIP() << "the cursor generator is not part of this build";
#else
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess generator;
    generator.start(QStringLiteral(GYROLAN_CURSORGEN_PATH), {out.path()});
    ASSERT_TRUE(generator.waitForFinished(60000));
    ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

    const QStringList made = QDir(out.filePath("img")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(made.size(), 16);
    for (const QString& name : made) {
        const QByteArray shipped = readAll(kDataDir + "/img/" + name);
        EXPECT_FALSE(shipped.isEmpty()) << name.toStdString() << " is not shipped";
        QString error;
        const auto madeCursor = ReadAniCursor(readAll(out.filePath("img/" + name)), &error);
        ASSERT_TRUE(madeCursor) << name.toStdString() << ": " << error.toStdString();
        const auto shippedCursor = ReadAniCursor(shipped, &error);
        ASSERT_TRUE(shippedCursor) << name.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(madeCursor->sequence, shippedCursor->sequence) << name.toStdString();
        EXPECT_EQ(madeCursor->durationsMs, shippedCursor->durationsMs) << name.toStdString();
        ASSERT_EQ(madeCursor->frames.size(), shippedCursor->frames.size()) << name.toStdString();
        for (size_t i = 0; i < madeCursor->frames.size(); ++i) {
            EXPECT_EQ(madeCursor->frames[i].hotspot, shippedCursor->frames[i].hotspot) << name.toStdString();
            const QString difference =
                testsupport::DescribeImageDifference(madeCursor->frames[i].image, shippedCursor->frames[i].image);
            EXPECT_TRUE(difference.isEmpty()) << name.toStdString() << " frame " << i << ": "
                                              << difference.toStdString() << "; run gyrolan-cursorgen data";
        }
    }
#endif
}

TEST_P(ShippedCursor, LoadsWithItsHotspot)
{
    const TShipped& c = GetParam();
    QString error;
    const auto ani = LoadAniCursor(QDir(kDataDir).filePath(TCursorTable::fileName(c.id)), &error);
    ASSERT_TRUE(ani) << error.toStdString();
    ASSERT_EQ(ani->frames.size(), c.frames);
    for (const TCursorFrame& frame : ani->frames) {
        EXPECT_EQ(frame.image.size(), QSize(32, 32));
        EXPECT_EQ(frame.hotspot, c.hotspot);
        // The hotspot sits on the drawing, not on a clear pixel.
        EXPECT_GT(qAlpha(frame.image.pixel(frame.hotspot)), 0);
    }
    for (int ms : ani->durationsMs) EXPECT_GE(ms, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, ShippedCursor,
    ::testing::Values(TShipped{1, kPalm, 1}, TShipped{2, kPalm, 1}, TShipped{3, kTip, 1}, TShipped{4, kTip, 2},
                      TShipped{5, kPalm, 2}, TShipped{6, kPalm, 2}, TShipped{7, kPalm, 4}, TShipped{8, kPalm, 4},
                      TShipped{9, kPalm, 1}, TShipped{10, kPalm, 1}, TShipped{11, kPalm, 1},
                      TShipped{12, kPalm, 1}, TShipped{13, kTip, 1}, TShipped{14, kTip, 2},
                      TShipped{15, kPalm, 1}, TShipped{16, kPalm, 1}),
    [](const auto& testCase) { return "Id" + std::to_string(testCase.param.id); });

TEST(ShippedCursors, TheWholeTableLoads)
{
    TCursorTable table;
    QStringList errors;
    EXPECT_EQ(table.load(kDataDir, &errors), 16) << errors.join('\n').toStdString();
}
