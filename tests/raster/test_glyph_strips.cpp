#include "raster/GlyphStrips.h"
#include "raster/TextRender.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include <random>

namespace {

const QString kMeasurementCharacters = QStringLiteral("0123456789-./\u03C0");

QImage zeros(QSize size)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    return mask;
}

QImage paintedByQt(const QFont& font, QSize size, int x, int baseline, const QString& text)
{
    QImage mask = zeros(size);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 255));
    painter.drawText(QPoint(x, baseline), text);
    return mask;
}

QString randomText(std::mt19937& rng, const QString& characters, int longest)
{
    QString text;
    const int n = std::uniform_int_distribution<int>(1, longest)(rng);
    for (int i = 0; i < n; ++i)
        text += characters[std::uniform_int_distribution<int>(0, int(characters.size()) - 1)(rng)];
    return text;
}

struct TFontCase {
    const char* face;
    int height; // as a skin gives it
    bool bold;
    bool italic;
    // How often the strips should draw: upright text of an unkerned face
    // nearly always; slanted text whenever its glyphs' ink stays apart;
    // glyphs Qt fills as outlines never.
    enum { Mostly, Sometimes, Never } drawn = Sometimes;
};

} // namespace

// The strips stand in for Qt's own shaping and rasterising only where they
// give its pixels and widths exactly; wherever they draw, the mask must be
// what Qt paints, and wherever they refuse, untouched.
TEST(GlyphStrips, MeasurementsAreQtsOwnPixelsAndWidths)
{
    const TFontCase cases[] = {
        {"DejaVu Sans", 19, true, false, TFontCase::Mostly}, // the default skin's
        {"DejaVu Sans", 13, false, false, TFontCase::Mostly},
        {"DejaVu Sans", -24, false, true},
        {"DejaVu Sans", -9, true, true},
        {"DejaVu Serif", 30, false, false, TFontCase::Mostly},
        {"DejaVu Sans Mono", -17, true, false, TFontCase::Mostly},
        {"Liberation Sans", 16, false, false},
        {"Liberation Serif", -21, false, true},
        {"Liberation Mono", 14, true, false, TFontCase::Mostly},
        {"DejaVu Sans", -64, false, false, TFontCase::Mostly},
        {"DejaVu Sans", -66, false, false, TFontCase::Never},
    };
    std::mt19937 rng(20261213);
    for (const TFontCase& c : cases) {
        const QFont font = MakeQFont(TTextFont{QString::fromLatin1(c.face), c.height, c.bold, c.italic});
        const QFontMetrics metrics(font);
        const QSize size(metrics.horizontalAdvance(QStringLiteral("0")) * 14, metrics.height() + 6);
        TGlyphStrips strips(font);
        int drawn = 0;
        for (int k = 0; k < 250; ++k) {
            const QString text = randomText(rng, kMeasurementCharacters, 14);
            // Pens left of the mask and baselines near its top and bottom
            // edges, where the ink is cut off.
            const int x = std::uniform_int_distribution<int>(-metrics.height(), 12)(rng);
            const int baseline = std::uniform_int_distribution<int>(2, size.height() + 2)(rng);
            SCOPED_TRACE(::testing::Message() << c.face << " " << c.height << (c.bold ? " bold" : "")
                                              << (c.italic ? " italic" : "") << " \"" << text.toStdString()
                                              << "\" at " << x << "," << baseline);
            QImage mask = zeros(size);
            if (strips.Draw(mask, x, baseline, text)) {
                ++drawn;
                ASSERT_EQ(mask, paintedByQt(font, size, x, baseline, text));
            } else {
                ASSERT_EQ(mask, zeros(size));
            }
            if (const auto width = strips.Width(text)) {
                ASSERT_EQ(*width, metrics.horizontalAdvance(text));
            }
        }
        if (c.drawn == TFontCase::Mostly) {
            EXPECT_GT(drawn, 200) << c.face << " " << c.height;
        } else if (c.drawn == TFontCase::Never) {
            EXPECT_EQ(drawn, 0) << c.face << " " << c.height;
        }
    }
}

TEST(GlyphStrips, OtherTextIsLeftToQt)
{
    TGlyphStrips strips(MakeQFont(TTextFont{QStringLiteral("DejaVu Sans"), 19, true, false}));
    const QString refused[] = {QStringLiteral("12.5\u00B0"), QStringLiteral("1 2"), QStringLiteral("abc"),
                               QString(65, QLatin1Char('1'))};
    for (const QString& text : refused) {
        QImage mask = zeros(QSize(40, 24));
        EXPECT_FALSE(strips.Draw(mask, 0, 18, text)) << text.toStdString();
        EXPECT_EQ(mask, zeros(QSize(40, 24)));
        if (text.size() <= 4) {
            EXPECT_FALSE(strips.Width(text).has_value()) << text.toStdString();
        }
    }
    EXPECT_EQ(strips.Width(QString()), 0);
    QImage rgb(40, 24, QImage::Format_ARGB32);
    EXPECT_FALSE(strips.Draw(rgb, 0, 18, QStringLiteral("1")));
}

// A text box renders its measurement through the strips; the bitmap must
// come out as it did when Qt drew every text.
TEST(GlyphStrips, TextBoxTextIsUnchanged)
{
    TBitmap32Ex bitmap(120, 26);
    bitmap.Font = TTextFont{QStringLiteral("DejaVu Sans"), 19, true, false};
    const QFont font = MakeQFont(bitmap.Font);
    for (const QString& text : {QStringLiteral("75.5"), QStringLiteral("-3\u03C0/4"), QStringLiteral("12.5\u00B0")}) {
        bitmap.Fill(0x00FFFFFFu);
        const int x = (bitmap.Width() - bitmap.TextWidth(text)) / 2;
        bitmap.RenderText(x, 0, text, 0xFF1B2A41u);
        const QImage qt = paintedByQt(font, QSize(120, 26), x, QFontMetrics(font).ascent(), text);
        EXPECT_EQ(bitmap.TextWidth(text), QFontMetrics(font).horizontalAdvance(text));
        for (int y = 0; y < 26; ++y)
            for (int px = 0; px < 120; ++px) {
                const unsigned cov = qt.constScanLine(y)[px];
                ASSERT_EQ(cov == 0, bitmap.Pixel(px, y) == 0x00FFFFFFu) << text.toStdString() << " " << px << "," << y;
            }
    }
}
