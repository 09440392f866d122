#include "units/DecimalDigits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

// What the C library prints, taken apart: the reference the digits must
// match for every value.
std::string printed(long double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", v);
    std::string digits;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    return digits + " e" + std::to_string(std::atoi(std::strchr(buf, 'e') + 1));
}

std::string ours(long double v)
{
    const TDecimalDigits d = SignificantDigits(v);
    return std::string(d.Digits.data(), d.Digits.size()) + " e" + std::to_string(d.Exponent);
}

void expectAsPrinted(long double v)
{
    char hex[64];
    std::snprintf(hex, sizeof hex, "%La", v);
    ASSERT_EQ(ours(v), printed(v)) << hex;
}

} // namespace

TEST(SignificantDigits, MatchTheCLibraryOverEveryRange)
{
    std::mt19937_64 rng(1213);
    // Any 64-bit significand from far below to far above the range worked
    // out exactly, so that both ways of working are covered.
    std::uniform_int_distribution<int> power(-140, 100);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t m = rng() | (std::uint64_t(1) << 63);
        expectAsPrinted(std::ldexp(static_cast<long double>(m), power(rng) - 63));
    }
    // What a measurement holds: floats and doubles of a few hundred and
    // less, in any unit.
    std::uniform_real_distribution<double> angle(0.0, 400.0);
    for (int i = 0; i < 50000; ++i) {
        const double a = angle(rng);
        expectAsPrinted(static_cast<long double>(a));
        expectAsPrinted(static_cast<long double>(float(a)));
        expectAsPrinted(static_cast<long double>(a) * 3.14159265358979323846L / 180.0L);
    }
    for (long double v : {0.0L, 1.0L, 0.5L, 360.0L, 1e18L, 1e19L, 18446744073709551615.0L, 0x1p-57L, 0x1p-56L,
                          0x1p64L, 0x1p63L, 1e-30L, 1e300L, 0x1p-16445L, 999999999999999999.5L,
                          99999999999999999.75L})
        expectAsPrinted(v);
}

// Exact halves at the nineteenth significant digit: an integer part and a
// binary fraction of k bits have exactly 19 digits, the last a 5. They go
// to the even neighbour, as the C library rounds.
TEST(SignificantDigits, HalvesGoToTheEvenNeighbour)
{
    std::mt19937_64 rng(20261213);
    for (int k = 1; k <= 18; ++k) {
        std::uint64_t low = 1, high = 1;
        for (int i = 0; i < 19 - k; ++i)
            high *= 10;
        low = high / 10;
        std::uniform_int_distribution<std::uint64_t> integer(low, high - 1);
        std::uniform_int_distribution<std::uint64_t> odd(0, (std::uint64_t(1) << (k - 1)) - 1);
        for (int i = 0; i < 2000; ++i) {
            const long double v =
                static_cast<long double>(integer(rng)) + std::ldexp(static_cast<long double>(2 * odd(rng) + 1), -k);
            expectAsPrinted(v);
        }
    }
}
