#pragma once

#include <array>

// A value's first 18 significant decimal digits, rounded to nearest with
// ties to even on its exact binary value (as the C library prints "%.17Le"),
// and the power of ten of the first. Zero is 18 zeros at power 0.
struct TDecimalDigits {
    std::array<char, 18> Digits{};
    int Exponent = 0;
};

// v must be finite and not negative.
TDecimalDigits SignificantDigits(long double v);
