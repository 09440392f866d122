/*
 * Turns descriptor text into skin values: comma-separated items with optional quotes, 32-bit
 * integers, colours from hex pairs, rectangles and points clipped to the image, and an attachment
 * code. Rectangles arrive as left, top, width and height and are kept as edges, so a missing item
 * shrinks them instead of failing.
 */
#include "skins/SkinValues.h"

#include "settings/IniFile.h"

#include <algorithm>
#include <limits>

namespace {

bool isBlank(QChar c)
{
    // Every code unit up to the space, control characters included, counts as blank, and so do
    // Unicode spaces.
    return c.unicode() <= u' ' || c.isSpace();
}

qint32 saturate(qint64 v)
{
    // Lets x + w, summed in 64 bits, clamp at the 32-bit limits instead of wrapping.
    return qint32(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Pair n (0-based) of the text, or empty when it lies beyond the end.
QStringView pairAt(const QString& text, qsizetype n)
{
    // An odd length leaves a short last pair: "ABC" gives "AB" and "C".
    const qsizetype start = n * 2;
    if (start >= text.size()) return {};
    return QStringView(text).mid(start, 2);
}

std::optional<qint32> itemAt(const QStringList& items, qsizetype i)
{
    // A missing item reads the same as an unparsable one.
    if (i >= items.size()) return std::nullopt;
    return ParseSkinInteger(items[i]);
}

} // namespace

QRect TSkinRect::ToQRect() const
{
    // Right and Bottom are exclusive, while QRect's corner points are inclusive: Left 2 and Right
    // 5 give width 3. An empty or inverted rectangle becomes a null QRect.
    if (Right <= Left || Bottom <= Top) return {};
    return QRect(QPoint(Left, Top), QPoint(Right - 1, Bottom - 1));
}

QStringList SplitSkinItems(const QString& text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // Inside quotes, a doubled quote gives one quote; a quote that is never closed
                    // takes the rest of the text.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Whatever sticks to the closing quote belongs to no item.
            while (i < n && !isBlank(text[i]) && text[i] != u',')
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(text[i]) && text[i] != u',')
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == u',') {
            // A comma at the very end still opens an item: "1,2," gives "1", "2" and an empty
            // item.
            if (i + 1 == n) items << QString();
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
        }
    }
    return items;
}

std::optional<qint32> ParseSkinInteger(const QString& item)
{
    const auto v = IniFile::ParseInteger(item);
    if (!v) return std::nullopt;
    if (*v >= std::numeric_limits<qint32>::min() && *v <= std::numeric_limits<qint32>::max()) return qint32(*v);
    const bool hex = item.contains(u'$') || item.contains(u'x') || item.contains(u'X');
    // Hex text beyond the qint32 range but within 32 bits keeps its bit pattern: a value of
    // 4294967295 gives -1.
    if (hex && *v > 0 && *v <= 0xFFFFFFFFLL) return qint32(quint32(*v));
    return std::nullopt;
}

std::optional<TColor> HexToColor(const QString& text)
{
    // Pairs are taken last to first, so "112233" yields 0x332211; characters after the sixth are
    // ignored.
    const QStringView pairs[] = {pairAt(text, 2), pairAt(text, 1), pairAt(text, 0)};
    TColor value = 0;
    int digits = 0;
    for (QStringView pair : pairs) {
        for (QChar c : pair) {
            const int d = hexDigit(c);
            if (d < 0) return std::nullopt;
            value = value * 16 + TColor(d);
            ++digits;
        }
    }
    if (digits == 0) return std::nullopt;
    return value;
}

QStringList ParseColorList(const QString& text)
{
    QStringList colors;
    for (const QString& item : SplitSkinItems(text)) {
        // Keeps each item's own text, not its parsed value.
        if (HexToColor(item)) colors << item;
    }
    return colors;
}

TSkinRect ParseSkinRect(const QStringList& items, qint32 imageWidth, qint32 imageHeight)
{
    const auto x = itemAt(items, 0);
    const auto y = itemAt(items, 1);
    const auto w = itemAt(items, 2);
    const auto h = itemAt(items, 3);
    TSkinRect r;
    // Only the upper side is clipped: x 10 and width 50 in a 40-wide image give Left 10 and Right
    // 40. Without a width, the rectangle is empty at Left.
    r.Left = x ? std::min(*x, imageWidth) : 0;
    r.Top = y ? std::min(*y, imageHeight) : 0;
    r.Right = (x && w) ? std::min(saturate(qint64(*x) + *w), imageWidth) : r.Left;
    r.Bottom = (y && h) ? std::min(saturate(qint64(*y) + *h), imageHeight) : r.Top;
    return r;
}

TSkinRect ParseSkinRect(const QString& text, qint32 imageWidth, qint32 imageHeight)
{
    return ParseSkinRect(SplitSkinItems(text), imageWidth, imageHeight);
}

TAttachment ParseAttachment(const QStringList& items)
{
    // The fifth item must be exactly "1" or "2"; anything else, or fewer items, means Base.
    if (items.size() < 5) return TAttachment::Base;
    if (items[4] == u"1") return TAttachment::SlideA;
    if (items[4] == u"2") return TAttachment::SlideB;
    return TAttachment::Base;
}

TSkinPoint ParseSkinPoint(const QString& text, qint32 imageWidth, qint32 imageHeight)
{
    const QStringList items = SplitSkinItems(text);
    // A missing or unparsable coordinate counts as 0.
    return TSkinPoint{std::min(itemAt(items, 0).value_or(0), imageWidth),
                      std::min(itemAt(items, 1).value_or(0), imageHeight)};
}

QString WholeImageRectText(qint32 imageWidth, qint32 imageHeight)
{
    // Text that ParseSkinRect reads back as the whole image.
    return QStringLiteral("0, 0, %1, %2").arg(imageWidth).arg(imageHeight);
}
