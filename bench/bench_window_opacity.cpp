// The window-opacity premultiply, vector kernel against the plain
// one-pixel-at-a-time loop, on whole desktops and on a damaged rectangle.
// Before any timing the two are checked to agree bit for bit; the program
// fails without timing anything if they do not.

#include "raster/WindowOpacity.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

// Builds a pixel row that is the same for a given stream. Every third pixel from index 0 gets
// alpha zero and every third from index 1 gets alpha 0xFF; the rest keep random alpha. For n = 6,
// indices 0 and 3 are transparent, 1 and 4 opaque, and 2 and 5 random.
std::vector<std::uint32_t> randomPixels(std::size_t n, std::uint32_t stream)
{
    std::mt19937 rng(stream);
    std::vector<std::uint32_t> v(n);
    for (auto& p : v)
        p = std::uint32_t(rng());
    // A desktop is mostly transparent or opaque; keep some of both.
    for (std::size_t i = 0; i < n; i += 3)
        v[i] &= 0x00FFFFFFu;
    for (std::size_t i = 1; i < n; i += 3)
        v[i] |= 0xFF000000u;
    return v;
}

// Runs ApplyWindowOpacityRow and ApplyWindowOpacityReference on the same input and compares their
// whole outputs. It stops at the first mismatch, printing the factor and, in the second stage, the
// offset.
bool checkBitExact()
{
    // Every A, R, G combination at several factors, then random pixels at
    // every factor with awkward lengths and offsets.
    std::vector<std::uint32_t> src(1u << 24), fast(src.size()), ref(src.size());
    // The index i fills the top 24 bits, so all A, R and G values appear once each. The low byte
    // comes from i multiplied by the constant and shifted down, so B varies across the table too.
    for (std::uint32_t i = 0; i < src.size(); ++i)
        src[i] = (i << 8) | (i * 2654435761u >> 24);
    // The factors include both ends, 0 and 255, and 1 just above zero, where rounding differences
    // would show first.
    for (int f : {255, 217, 128, 108, 1, 0}) {
        ApplyWindowOpacityRow(src.data(), fast.data(), src.size(), f);
        ApplyWindowOpacityReference(src.data(), ref.data(), src.size(), f);
        if (fast != ref) {
            std::fprintf(stderr, "vector kernel differs from the reference at f=%d\n", f);
            return false;
        }
    }
    // The length 4099 is not a multiple of four. With offsets 0 to 3, both pointers start off
    // their first element and the lengths run from 4099 down to 4096. For example, offset 3 gives
    // n = 4096 starting at index 3.
    const auto noise = randomPixels(4099, 1);
    for (int f = 0; f < 256; ++f)
        for (std::size_t offset = 0; offset < 4; ++offset) {
            const std::size_t n = noise.size() - offset;
            // Both outputs start zeroed on each pass. The skipped leading slots are therefore
            // equal, and only the written range can differ.
            std::vector<std::uint32_t> a(noise.size()), b(noise.size());
            ApplyWindowOpacityRow(noise.data() + offset, a.data() + offset, n, f);
            ApplyWindowOpacityReference(noise.data() + offset, b.data() + offset, n, f);
            if (a != b) {
                std::fprintf(stderr, "vector kernel differs from the reference at f=%d offset=%zu\n", f, offset);
                return false;
            }
        }
    std::printf("bit-exact: vector kernel == reference (2^24 A/R/G combinations x 6 factors, "
                "4099 random pixels x 256 factors x 4 offsets)\n");
    return true;
}

// Counts 8 bytes per pixel: 4 read and 4 written. At 1920 × 1080, that is 2,073,600 pixels, or
// 16,588,800 bytes per iteration.
void setCounters(benchmark::State& state, std::size_t pixels)
{
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels) * 8); // read + write
}

// Whole desktop, composed buffer into presented buffer.
void BM_Desktop_Reference(benchmark::State& state)
{
    const std::size_t n = std::size_t(state.range(0)) * std::size_t(state.range(1));
    const auto src = randomPixels(n, 2);
    std::vector<std::uint32_t> dst(n);
    for (auto _ : state) {
        // Every benchmark uses factor 217, so their rates can be compared directly.
        ApplyWindowOpacityReference(src.data(), dst.data(), n, 217);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

void BM_Desktop_Vector(benchmark::State& state)
{
    const std::size_t n = std::size_t(state.range(0)) * std::size_t(state.range(1));
    const auto src = randomPixels(n, 2);
    std::vector<std::uint32_t> dst(n);
    for (auto _ : state) {
        ApplyWindowOpacityRow(src.data(), dst.data(), n, 217);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

// Whole desktop in place, through the bitmap interface.
void BM_DesktopInPlace_Vector(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto pixels = randomPixels(std::size_t(w) * std::size_t(h), 3);
    TBitmap32Ex bmp(w, h);
    for (auto _ : state) {
        // The pixels are restored untimed before each pass. The in-place call rewrites them, so
        // without this each later iteration would fade data that was already faded.
        state.PauseTiming();
        std::copy(pixels.begin(), pixels.end(), bmp.Bits());
        state.ResumeTiming();
        ApplyWindowOpacity(bmp, 217);
        benchmark::ClobberMemory();
    }
    setCounters(state, pixels.size());
}

// The damaged area of a drag: a 600 × 600 rectangle of a 3840 × 2160
// composed bitmap into the presented bitmap.
void BM_DamagedRect_Reference(benchmark::State& state)
{
    TBitmap32Ex src(3840, 2160), dst(3840, 2160);
    const auto pixels = randomPixels(src.PixelCount(), 4);
    std::copy(pixels.begin(), pixels.end(), src.Bits());
    const QRect rect(1000, 700, 600, 600);
    for (auto _ : state) {
        // QRect::bottom() is inclusive: rows 700 to 1299 give 600 rows of 600 pixels, 360,000 per
        // iteration.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            ApplyWindowOpacityReference(src.ScanLine(y) + rect.left(), dst.ScanLine(y) + rect.left(),
                                        std::size_t(rect.width()), 217);
        benchmark::ClobberMemory();
    }
    setCounters(state, std::size_t(rect.width()) * std::size_t(rect.height()));
}

void BM_DamagedRect_Vector(benchmark::State& state)
{
    TBitmap32Ex src(3840, 2160), dst(3840, 2160);
    const auto pixels = randomPixels(src.PixelCount(), 4);
    std::copy(pixels.begin(), pixels.end(), src.Bits());
    const QRect rect(1000, 700, 600, 600);
    for (auto _ : state) {
        // This overload walks the rectangle's rows itself, so it is timed against the row-by-row
        // reference loop above.
        ApplyWindowOpacity(src, dst, rect, 217);
        benchmark::ClobberMemory();
    }
    setCounters(state, std::size_t(rect.width()) * std::size_t(rect.height()));
}

} // namespace

// Each Args pair arrives as range(0) = width and range(1) = height.
BENCHMARK(BM_Desktop_Reference)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Desktop_Vector)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesktopInPlace_Vector)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DamagedRect_Reference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DamagedRect_Vector)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The agreement check runs before benchmark setup, so a mismatch exits with 1 and no timing is
    // done.
    if (!checkBitExact()) return 1;
    benchmark::Initialize(&argc, argv);
    // Exits with 1 if any command-line argument is left unrecognized.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
