#include "units/DecimalDigits.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr int kKept = 18;

TDecimalDigits printed(long double v)
{
    // glibc converts exactly; only the digits and the exponent are used, so
    // the locale's decimal separator does not matter.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", v);
    TDecimalDigits d;
    int n = 0;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && n < kKept) d.Digits[std::size_t(n++)] = *p;
    if (const char* ep = std::strchr(buf, 'e')) d.Exponent = std::atoi(ep + 1);
    return d;
}

// A measurement's value at every step of a drag: printf's long double
// conversion runs with cold caches there, and costs tens of microseconds.
// Most values are m / 2^s with a 64-bit m and s up to 120, whose digits
// 128-bit arithmetic gives exactly.
bool exactly(long double v, TDecimalDigits& out)
{
    if constexpr (std::numeric_limits<long double>::digits != 64) {
        return false;
    } else {
        int e2 = 0;
        const long double f = std::frexp(v, &e2);
        const int s = 64 - e2; // v = m / 2^s
        if (s < 1 || s > 120) return false;
        const auto m = static_cast<std::uint64_t>(std::ldexp(f, 64));
        __extension__ using u128 = unsigned __int128;
        const u128 mask = (u128(1) << s) - 1;
        const std::uint64_t integer = s >= 64 ? 0 : m >> s;
        u128 fraction = u128(m) & mask;

        // Eighteen digits and the one after them, then whether anything
        // non-zero follows.
        char digits[kKept + 2];
        int n = 0;
        int exponent = -1;
        bool sticky = false;
        if (integer > 0) {
            char buf[24];
            const auto end = std::to_chars(buf, buf + sizeof buf, integer).ptr;
            const int count = int(end - buf);
            exponent = count - 1;
            for (int i = 0; i < count; ++i) {
                if (n < kKept + 1)
                    digits[n++] = buf[i];
                else if (buf[i] != '0')
                    sticky = true;
            }
        }
        while (n < kKept + 1) {
            fraction *= 10;
            const char digit = char('0' + int(fraction >> s));
            fraction &= mask;
            if (n == 0 && digit == '0') {
                --exponent; // a leading zero of a value below 1
                continue;
            }
            digits[n++] = digit;
        }
        sticky = sticky || fraction != 0;

        const char next = digits[kKept];
        const bool odd = (digits[kKept - 1] - '0') % 2 == 1;
        if (next > '5' || (next == '5' && (sticky || odd))) {
            int i = kKept - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits[0] = '1'; // 99…9 carried to 100…0
                ++exponent;
            }
        }
        std::memcpy(out.Digits.data(), digits, kKept);
        out.Exponent = exponent;
        return true;
    }
}

} // namespace

TDecimalDigits SignificantDigits(long double v)
{
    TDecimalDigits d;
    if (v == 0) {
        d.Digits.fill('0');
        return d;
    }
    if (exactly(v, d)) return d;
    return printed(v);
}
