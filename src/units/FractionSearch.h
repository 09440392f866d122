#pragma once

#include "units/UnitRecord.h"

#include <QString>
#include <QtGlobal>

#include <optional>

constexpr long double Pi = 3.141592653589793238462643383279502884L;

// Numerators above this are never tried: the candidate n/D must stay exact
// in extended precision for the candidates to rise with n.
constexpr qint64 MaxFractionNumerator = qint64(1) << 62;

// The value n/D of a fraction, times π when withPi is set.
long double FractionCandidate(qint64 n, qint64 denominator, bool withPi);

// Whether the candidate, turned back into degrees with the unit's factors,
// lies a full turn (360 degrees) or more away from 0. A unit whose factors
// have opposite signs turns candidates into negative angles; taking the
// distance keeps the search finite for it too.
bool CandidateReachesFullTurn(long double candidate, const UnitRecord& unit);

// The smallest n >= 0 whose candidate n/D (or nπ/D) is written with the
// unit's format exactly as "text", provided no candidate up to it reaches a
// full turn; nothing when there is none or the unit has no fractions
// (Denominator <= 0).
//
// This gives exactly what trying n = 0, 1, 2, ... in turn would give, but in
// time independent of D: candidates rise with n and formatting never
// reverses their order, so the matching n form one run, and the first n
// whose text is not below "text" is found by a galloping search started at
// the estimate from the text's rounding interval.
std::optional<qint64> FindFractionNumerator(const QString& text, const UnitRecord& unit);
