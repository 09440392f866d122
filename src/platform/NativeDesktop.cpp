#include "platform/NativeDesktop.h"

namespace {
INativeDesktop* g_current = nullptr;
}

INativeDesktop* CurrentNativeDesktop()
{
    return g_current;
}

void SetCurrentNativeDesktop(INativeDesktop* desktop)
{
    g_current = desktop;
}
