#pragma once

#include <numbers>

// Pure angle helpers shared by everything that turns the protractor.
// Angles are degrees in single precision: 0 points right and, because y grows
// downwards, angles grow clockwise on the screen.

// Trigonometry runs in extended precision; angles are stored as floats.
using Real = long double;
inline constexpr Real kPi = std::numbers::pi_v<long double>;
inline constexpr Real kDegPerRad = 180.0L / kPi;
inline constexpr Real kRadPerDeg = kPi / 180.0L;

// a brought into [0, 360). Returns at once for any input; a value that is
// not finite (which no arithmetic on it could bring into range) gives 0.
float NormalizeAngle(float a);

// v limited to [-1, 1], so arccos and arcsin stay inside their domains.
float ClampUnit(float v);

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double v);

// The direction of (dx, dy) in radians, in (-pi/2, 3pi/2]; (0, 0) gives 3pi/2.
float AngleOfOffset(long double dx, long double dy);

// The sticky snap of a stored angle: the first multiple of 15 (0 to 360)
// strictly within 3 degrees of its normalised value, or the angle unchanged.
float SnapToSticky(float angle);
