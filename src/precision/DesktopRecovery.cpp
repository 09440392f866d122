/*
 * Undoes the window's blend over the screen pixels it overlaps, channel by channel, with a
 * fixed-point table of 255 / (255 - a). Pixels of zero alpha stay untouched; those above
 * kMostRecoverableAlpha are counted and left as shown.
 */
#include "precision/DesktopRecovery.h"

#include <QRect>

#include <algorithm>
#include <array>
#include <cstdint>

int RecoverDesktopBeneath(QImage& screen, QPoint screenOrigin, const QImage& own, QPoint ownOrigin)
{
    if (screen.isNull() || own.isNull() || screen.depth() != 32 || own.format() != QImage::Format_ARGB32_Premultiplied)
        return 0;
    const QRect overlap = QRect(screenOrigin, screen.size()) & QRect(ownOrigin, own.size());
    if (overlap.isEmpty()) return 0;
    // 1 / (1 - a) for each alpha, in 16.16 fixed point: one multiply per channel.
    static const auto kScale = [] {
        std::array<std::uint32_t, 256> t{};
        // Entries above kMostRecoverableAlpha stay zero and are never read, so 255 - a is never
        // zero.
        for (int a = 0; a <= kMostRecoverableAlpha; ++a)
            t[std::size_t(a)] = std::uint32_t((255u << 16) / unsigned(255 - a));
        return t;
    }();
    int left = 0;
    for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
        auto* c = reinterpret_cast<std::uint32_t*>(screen.scanLine(y - screenOrigin.y()))
            + (overlap.left() - screenOrigin.x());
        const auto* p = reinterpret_cast<const std::uint32_t*>(own.constScanLine(y - ownOrigin.y()))
            + (overlap.left() - ownOrigin.x());
        for (int x = 0; x < overlap.width(); ++x) {
            const std::uint32_t a = p[x] >> 24;
            if (a == 0) continue;
            if (a > std::uint32_t(kMostRecoverableAlpha)) {
                ++left;
                continue;
            }
            const std::uint32_t scale = kScale[a];
            // The alpha byte is set opaque; the loop fills the three colour bytes below it.
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int cv = int((c[x] >> shift) & 0xFF);
                const int pv = int((p[x] >> shift) & 0xFF);
                // The fixed-point product is rounded by adding half a unit before the shift, then
                // clamped to a byte: a = 128 gives a scale of 131588 (about 2.008), so c = 200 and
                // p = 100 give 201.
                const int d = std::clamp(int((std::int64_t(cv - pv) * scale + (1 << 15)) >> 16), 0, 255);
                out |= std::uint32_t(d) << shift;
            }
            c[x] = out;
        }
    }
    return left;
}
