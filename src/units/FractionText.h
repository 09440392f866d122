#pragma once

#include <QString>
#include <QtGlobal>

// Euclid by remainders: while b != 0, (a, b) = (b, a mod b); gcd(x, 0) = x.
qint64 Gcd(qint64 a, qint64 b);

// n/d reduced, as "3/4", "1/4", "2", or with withPi "3π/4", "π/4", "2π", "π";
// 0 is always "0". A negative n is written with a leading minus; a
// denominator of 0 or below has no fraction to show and gives n in plain digits.
QString FractionText(qint64 n, qint64 d, bool withPi);
