#pragma once

// The repeat timer of the motion commands: a periodic timer that also keeps
// the least spacing, in milliseconds, that its owner wants between two
// repeated steps (the ticks themselves may come far more often).
class IRepeatTimer {
public:
    virtual ~IRepeatTimer() = default;
    // (Re)starts the wait: the next tick comes intervalMs from now.
    virtual void Start(int intervalMs, int thresholdMs) = 0;
    virtual void Stop() = 0;
    virtual void SetInterval(int intervalMs) = 0;
    virtual int Threshold() const = 0;
    virtual bool IsActive() const = 0;
};
