// The cursors under data/img/ (drawn by tools/cursorgen): each must read
// back through the table the program uses, with its hotspot where the
// picture means it.

#include "platform/AniCursor.h"
#include "platform/CursorTable.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString kDataDir = QStringLiteral(GYROLAN_SOURCE_DIR "/data");

struct TShipped {
    int id;
    QPoint hotspot; // the palm of the hands, the tip of the arrows
    size_t frames;
};

const QPoint kPalm(12, 16);
const QPoint kTip(8, 7);

class ShippedCursor : public ::testing::TestWithParam<TShipped> { };

} // namespace

TEST_P(ShippedCursor, LoadsWithItsHotspot)
{
    const TShipped& c = GetParam();
    QString error;
    const auto ani = LoadAniCursor(QDir(kDataDir).filePath(TCursorTable::FileName(c.id)), &error);
    ASSERT_TRUE(ani) << error.toStdString();
    ASSERT_EQ(ani->frames.size(), c.frames);
    for (const TCursorFrame& frame : ani->frames) {
        EXPECT_EQ(frame.image.size(), QSize(32, 32));
        EXPECT_EQ(frame.hotspot, c.hotspot);
        // The hotspot sits on the drawing, not on a clear pixel.
        EXPECT_GT(qAlpha(frame.image.pixel(frame.hotspot)), 0);
    }
    for (int ms : ani->durationsMs)
        EXPECT_GE(ms, 100);
}

INSTANTIATE_TEST_SUITE_P(Ids, ShippedCursor,
                         ::testing::Values(TShipped{1, kPalm, 1}, TShipped{2, kPalm, 1}, TShipped{3, kTip, 1},
                                           TShipped{4, kTip, 2}, TShipped{5, kPalm, 2}, TShipped{6, kPalm, 2},
                                           TShipped{7, kPalm, 4}, TShipped{8, kPalm, 4}, TShipped{9, kPalm, 1},
                                           TShipped{10, kPalm, 1}, TShipped{11, kPalm, 1}, TShipped{12, kPalm, 1},
                                           TShipped{13, kTip, 1}, TShipped{14, kTip, 2}, TShipped{15, kPalm, 1},
                                           TShipped{16, kPalm, 1}),
                         [](const auto& testCase) { return "Id" + std::to_string(testCase.param.id); });

TEST(ShippedCursors, TheWholeTableLoads)
{
    TCursorTable table;
    QStringList errors;
    EXPECT_EQ(table.Load(kDataDir, &errors), 16) << errors.join('\n').toStdString();
}
