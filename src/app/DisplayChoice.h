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

// The native desktop when the path and the session call for it and the
// compositor offers the layer shell; null for the X11 path. Where
// "--wayland" asked for it and it cannot be had, null with the reason in
// `error`; otherwise `error` stays empty.
std::unique_ptr<INativeDesktop> StartNativeDesktop(TDisplayPath path, QString* error);

// What shows the protractor: on the native desktop when there is one, else
// through an X window. The desktop must outlive the presenter.
std::unique_ptr<IPresenter> PresenterFor(INativeDesktop* desktop);
