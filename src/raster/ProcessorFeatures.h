#pragma once

// Whether the drawing may use AVX2: the processor has it, and
// GYROLAN_NO_AVX2 is not set (to anything but "0"). Turned off, the same
// pixels come from the SSE2 and plain paths, which is how they are tested
// on a processor that has it. Safe to ask while static objects are made.
bool UseAvx2();
