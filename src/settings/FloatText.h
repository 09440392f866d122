#pragma once

#include <QString>

// A number as the stored files and the unit grid write it: general format,
// at most 15 significant digits, trailing zeros dropped, "." as the decimal
// point whatever the locale; anything not finite is written "0". A double
// widened to long double gives the same text as the double itself.
QString FloatText(long double value);
