#pragma once

// The layer shell's generated header names a parameter `namespace`, a C++
// keyword; it is renamed while the header is read.
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
