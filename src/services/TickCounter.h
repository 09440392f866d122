#pragma once

#include <QtGlobal>

// A millisecond counter of 32 bits that wraps around; only differences of
// its readings mean anything (taken as signed 32-bit values, they stay
// right across the wrap). Tests drive time through a fake one.
class ITickCounter {
public:
    virtual ~ITickCounter() = default;
    virtual quint32 Now() const = 0;
};
