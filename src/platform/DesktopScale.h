#pragma once

#include <QByteArray>
#include <QRect>
#include <QRegion>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct xcb_connection_t;

// The scale the program's windows are drawn at on an X11 desktop: one
// factor for the whole process, since the protractor is one window over
// every monitor. It is what Qt itself would take, the factors a Qt user
// knows multiplied together:
//   QT_SCALE_FACTOR (default 1)
//   × QT_SCREEN_SCALE_FACTORS (its first entry, the first screen's; a
//     "name=factor" entry counts by its factor) when set, else Xft.dpi/96
//     from the X resources (unless QT_ENABLE_HIGHDPI_SCALING=0 turned the
//     DPI's part off).
// The protractor is drawn at 1, 1.25, 1.5 or 2 only: any other product is
// taken to the nearest of those (below 1 to 1, above 2 to 2; halfway to the
// larger, so that text is never the smaller one).
struct TScaleInputs {
    QByteArray ScaleFactor; // QT_SCALE_FACTOR
    QByteArray ScreenScaleFactors; // QT_SCREEN_SCALE_FACTORS
    QByteArray EnableHighDpiScaling; // QT_ENABLE_HIGHDPI_SCALING
    std::optional<double> XftDpi;
};

// Text follows the scale chosen, not the product asked for: the small
// windows are laid out in fixed places, and text larger than their scale
// would be cut off.
struct TDesktopScale {
    double Scale = 1; // one of the supported factors

    bool operator==(const TDesktopScale&) const = default;
};

TDesktopScale ChooseDesktopScale(const TScaleInputs& inputs);

// The supported factor nearest to `factor` (1 for anything not a positive
// number).
double NearestSupportedScale(double factor);

// Xft.dpi from the text of the X resource database (the root window's
// RESOURCE_MANAGER property); nothing when absent or not a positive number.
std::optional<double> XftDpiOfResources(const QByteArray& resources);

// Xft.dpi as the X server on `connection` has it.
std::optional<double> ReadXftDpi(xcb_connection_t* connection);

// The inputs from this process's environment and the X server's resources
// (one connection opened and closed; nothing read without a display).
TScaleInputs ScaleInputsOfSession();

// What ApplyDesktopScale sets, for a Qt program started with `scale`: each
// variable with its value, or with no value for one to be removed. A font
// DPI the user set (`userFontDpi`) is left as it is.
std::vector<std::pair<QByteArray, std::optional<QByteArray>>> DesktopScaleEnvironment(const TDesktopScale& scale,
                                                                                       bool userFontDpi);

// Sets the environment so that Qt, created after, draws every window at
// `scale`: the DPI-derived part and the per-screen factors off, one global
// factor, and fonts at 96 dpi under it (Xft.dpi would enlarge them a second
// time). Before the application object.
void ApplyDesktopScale(const TDesktopScale& scale);

// The factor the application's windows are drawn at (1 before there is an
// application).
double AppliedDesktopScale();

// The device pixels that show `rect` of a window drawn at `scale`: every one
// that a window pixel of rect covers in part.
QRect ScaledOutward(const QRect& rect, double scale);
QRegion ScaledOutward(const QRegion& region, double scale);
// The device pixels to draw again for `damage` of a window drawn at `scale`:
// a picture resampled at the finer pixels may touch some of a window pixel
// whose centre it leaves out, just outside the damage it reports, so each
// rectangle gets one window pixel more all round.
QRegion DeviceDamage(const QRegion& damage, double scale);
// The window pixels that cover the device pixels of `rect`.
QRect ScaledDown(const QRect& rect, double scale);
