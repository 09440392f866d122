#include "raster/PngLoader.h"
#include "raster/RasterFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

// The process's peak of virtual memory in KiB, which counts an allocation
// even when its pages are never touched.
qint64 PeakVirtualKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmPeak:")) return line.mid(7).trimmed().split(' ').front().toLongLong();
    }
    return -1;
}

// How far `work` raises the peak, measured in a child process so that
// neither the test program's own history nor a runaway allocation counts.
qint64 PeakGrowthKiB(const std::function<void()>& work)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const qint64 before = PeakVirtualKiB();
        work();
        const qint64 growth = PeakVirtualKiB() - before;
        [[maybe_unused]] const auto written = ::write(pipeEnds[1], &growth, sizeof growth);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    qint64 growth = -1;
    if (::read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return growth;
}

QByteArray BigEndian32(std::uint32_t v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// The signature and header of a 7 × 5 image, then a text chunk that claims
// about 1.5 GB but holds a few bytes, then the end: a fuzzer's find.
QByteArray PngWithAHugeClaimedTextChunk()
{
    const QByteArray header = MakePngHeaderOnly(7, 5).left(8 + 25);
    return header + BigEndian32(0x5d000025) + "tEXt" + QByteArray("date:modify\0", 12) + "2026-12-13T01:14:23+00:00"
        + QByteArray("\xd6\xb3\x7d\x00", 4) + BigEndian32(0) + "IEND" + QByteArray("\xae\x42\x60\x82", 4);
}

// A valid image with a real text chunk of `size` bytes before its pixels.
QByteArray PngWithTextChunk(qsizetype size)
{
    PngDesc desc;
    desc.width = 1;
    desc.height = 1;
    desc.colourType = PNG_COLOR_TYPE_RGBA;
    desc.samples = {9, 8, 7, 255};
    const QByteArray plain = MakePng(desc);
    const QByteArray body = QByteArray("Comment\0", 8) + QByteArray(size - 8, 'c');
    const QByteArray typed = "tEXt" + body;
    const QByteArray chunk = BigEndian32(std::uint32_t(body.size())) + typed
        + BigEndian32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    return plain.left(8 + 25) + chunk + plain.mid(8 + 25);
}

TEST(PngMemory, AChunkClaimingGigabytesCostsNoMoreThanThePixels)
{
    const QByteArray png = PngWithAHugeClaimedTextChunk();
    const qint64 growth = PeakGrowthKiB([&] {
        TBitmap32Ex bmp;
        LoadPngIntoBitmap32(bmp, png);
    });
    ASSERT_GE(growth, 0);
    EXPECT_LT(growth, 64 * 1024) << "KiB";
    TBitmap32Ex bmp;
    EXPECT_FALSE(LoadPngIntoBitmap32(bmp, png)); // it ends inside the claimed chunk
}

TEST(PngMemory, TextChunksOfAnySizeArePassedOver)
{
    for (const qsizetype size : {qsizetype(16), qsizetype(1) << 20, qsizetype(20) << 20}) {
        TBitmap32Ex bmp;
        ASSERT_TRUE(LoadPngIntoBitmap32(bmp, PngWithTextChunk(size))) << size;
        EXPECT_EQ(bmp.Pixel(0, 0), 0xFF090807u);
    }
}

} // namespace
