#pragma once

#include <QImage>
#include <QRect>

#include <optional>

struct wl_display;
struct wl_output;
struct wl_shm;
struct zwlr_screencopy_manager_v1;

// Copies what an output shows in `outputArea` (the output's logical units
// from its top-left corner, the cursor left out) through the compositor's
// screen copy: a picture of its buffer pixels (RGB32), taken at the
// output's next frame, so with every request sent before. Only the copy's
// own events are handled meanwhile (a queue of its own): no input reaches
// the program during the wait. Nothing comes back when the compositor
// refuses or `timeoutMs` passes; `timedOut`, when given, says which.
std::optional<QImage> CopyOutputArea(wl_display* display, zwlr_screencopy_manager_v1* manager, wl_shm* shm,
                                     wl_output* output, const QRect& outputArea, int timeoutMs,
                                     bool* timedOut = nullptr);
