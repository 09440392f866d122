#pragma once

#include "app/CommandLine.h"
#include "platform/NativeDesktop.h"
#include "platform/Presenter.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Whether the native Wayland path is to be tried: asked for with
// "--wayland", or left to the program on a Wayland session (a
// WAYLAND_DISPLAY named).
bool TriesNativeDesktop(TDisplayPath path, const QByteArray& waylandDisplay);

// The Qt platform for the program's windows, from what QT_QPA_PLATFORM
// asks: the protractor's own X window and the small windows (menus,
// dialogs, tray) are X11 windows on every path, since only there do menus
// open beside the pointer and dialogs keep their place; a Wayland
// session's wish for Qt's Wayland platform is no concern of theirs. Other
// platforms (the tests' offscreen one) are kept.
QByteArray SmallWindowPlatform(const QByteArray& asked);

// The native desktop when the path and the session call for it and the
// compositor offers the layer shell; null for the X11 path. Where
// "--wayland" asked for it and it cannot be had, null with the reason in
// `error`; otherwise `error` stays empty.
// `fallback` gets the one line for standard error when the native path was
// the program's own choice and could not be had: which path it takes and why.
std::unique_ptr<INativeDesktop> StartNativeDesktop(TDisplayPath path, QString* error, QString* fallback = nullptr);

// That line (without the line end), or empty when nothing fell back: only
// an automatic choice on a Wayland session falls back to the X11 window.
QString FallbackNotice(TDisplayPath path, const QByteArray& waylandDisplay, const QString& reason);

// What shows the protractor: on the native desktop when there is one, else
// through an X window. The desktop must outlive the presenter.
std::unique_ptr<IPresenter> PresenterFor(INativeDesktop* desktop);
