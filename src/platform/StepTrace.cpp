/*
 * Stamps the moments of one step on a steady clock in microseconds, in the order PointerRead,
 * PointerHandled, FrameStarted, Pushed; marks after a push and before a new pointer read are
 * ignored, and Pushed prints and clears them.
 */
#include "platform/StepTrace.h"

#include <QtGlobal>

#include <chrono>
#include <cstdio>

namespace steptrace {
namespace {

const bool kOn = qEnvironmentVariableIsSet("GYROLAN_TRACE_STEPS");

struct TMarks {
    double Read = 0;
    double Handled = 0;
    double Frame = 0;
};

TMarks& Marks()
{
    static TMarks marks;
    return marks;
}

double Now()
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

void PointerRead()
{
    // A new read drops any marks of a step not yet pushed.
    if (kOn) Marks() = {Now(), 0, 0};
}

void PointerHandled()
{
    if (kOn && Marks().Read > 0) Marks().Handled = Now();
}

void FrameStarted()
{
    if (kOn && Marks().Read > 0) Marks().Frame = Now();
}

void Pushed()
{
    if (!kOn || Marks().Read <= 0 || Marks().Frame <= 0) return;
    const double now = Now();
    const TMarks& marks = Marks();
    std::fprintf(stderr, "step %.0f %.0f %.0f %.0f\n", now - marks.Read, marks.Handled - marks.Read,
                 marks.Frame - marks.Read, now - marks.Frame);
    Marks() = {};
}

} // namespace steptrace
