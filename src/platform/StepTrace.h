#pragma once

// Where the time of a step of a drag goes between the pointer's event and
// its pixels, for bench/step_trace.sh: with GYROLAN_TRACE_STEPS set, each
// push of pixels that follows a pointer event read on the window's own
// connection prints one line to standard error,
//   step TOTAL HANDLED FRAME PUSH
// in microseconds: from reading the event to the flush of the pixels, to
// the window having handled it, to the frame's start, and from the frame's
// start to the flush. Otherwise each mark costs a test of one flag.
namespace steptrace {

void PointerRead();
void PointerHandled();
void FrameStarted();
void Pushed();

} // namespace steptrace
