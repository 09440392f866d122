#include "raster/Bitmap32Ex.h"
#include "raster/DrawingCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One drawing of the text box or the arc, as the scene makes them step after step.
struct Drawing {
    const char* name;
    QSize size;
    TTextFont font;
    QString text; // empty: an arc-like polyline instead
};

TBitmap32Ex Draw(const Drawing& d, TDrawingCache* cache)
{
    TBitmap32Ex bitmap(d.size.width(), d.size.height());
    bitmap.Font = d.font;
    bitmap.Fill(0x00ffffffu);
    if (!d.text.isEmpty()) {
        const int width = bitmap.TextWidth(d.text, cache);
        bitmap.RenderText(d.size.width() - width, 0, d.text, 0xff102030u, cache);
    } else {
        std::vector<TFixedPoint> points;
        for (int i = 0; i < 12; ++i)
            points.push_back(FixedPoint(2 + i * 3, 2 + (i * i) % (d.size.height() - 4)));
        bitmap.DrawPolyline(points, 0xff804020u, pfAlternate, false, PolylineFlags::Antialiased, cache);
    }
    return bitmap;
}

// What is kept for one drawing (the font, its glyphs, a mask with what was
// drawn on it) must never show in the next: every drawing through one cache
// is the drawing made without any, whatever came before it.
TEST(DrawingCache, AKeptCacheDrawsAsAFreshOne)
{
    const TTextFont small{QStringLiteral("DejaVu Sans"), 14};
    const TTextFont bold{QStringLiteral("DejaVu Sans"), -20, true};
    const Drawing drawings[] = {
        {"digits", QSize(120, 24), small, QStringLiteral("45.25")},
        {"same size, other text", QSize(120, 24), small, QStringLiteral("7")},
        {"other font", QSize(120, 24), bold, QStringLiteral("7")},
        {"back to the first font", QSize(120, 24), small, QStringLiteral("-12.5")},
        {"arc", QSize(40, 40), small, QString()},
        {"text again after the arc", QSize(40, 40), small, QStringLiteral("3/4")},
        {"another size", QSize(90, 30), bold, QStringLiteral("\u03C0/2")},
        {"more sizes than kept", QSize(91, 30), bold, QString()},
        {"", QSize(92, 30), bold, QString()},
        {"", QSize(93, 30), bold, QString()},
        {"", QSize(94, 30), bold, QString()},
        {"the first size, long gone", QSize(120, 24), small, QStringLiteral("45.25")},
        {"larger than any kept mask", QSize(800, 400), bold, QStringLiteral("180")},
    };
    TDrawingCache cache;
    for (const Drawing& d : drawings) {
        const TBitmap32Ex kept = Draw(d, &cache);
        const TBitmap32Ex fresh = Draw(d, nullptr);
        EXPECT_EQ(kept.Image(), fresh.Image()) << d.name;
    }
}

} // namespace
