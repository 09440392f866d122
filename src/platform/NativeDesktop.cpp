/*
 * Holds one process-wide native desktop, null until set, and reads held modifiers from it, or from
 * Qt while it is unset.
 */
#include "platform/NativeDesktop.h"

#include <QGuiApplication>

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

Qt::KeyboardModifiers HeldKeyboardModifiers()
{
    return g_current ? g_current->KeyboardModifiers() : QGuiApplication::queryKeyboardModifiers();
}
