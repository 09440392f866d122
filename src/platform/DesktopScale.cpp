#include "platform/DesktopScale.h"

#include <QGuiApplication>
#include <QList>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr std::array kSupportedScales{1.0, 1.25, 1.5, 2.0};

std::optional<double> PositiveNumber(QByteArray text)
{
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

// "1.5;2", "DP-1=2;HDMI-1=1" or "2,1": the first screen's factor.
std::optional<double> FirstScreenFactor(const QByteArray& factors)
{
    QByteArray first = factors;
    for (const char separator : {';', ','}) {
        const qsizetype at = first.indexOf(separator);
        if (at >= 0) first.truncate(at);
    }
    const qsizetype equals = first.indexOf('=');
    if (equals >= 0) first = first.mid(equals + 1);
    return PositiveNumber(first);
}

} // namespace

double NearestSupportedScale(double factor)
{
    if (!std::isfinite(factor) || factor <= 0) return 1;
    double best = kSupportedScales.front();
    for (const double supported : kSupportedScales) {
        // Ties go to the larger factor (the list ascends).
        if (std::abs(supported - factor) <= std::abs(best - factor)) best = supported;
    }
    return best;
}

TDesktopScale ChooseDesktopScale(const TScaleInputs& inputs)
{
    const double global = PositiveNumber(inputs.ScaleFactor).value_or(1);
    double screen = 1;
    if (const auto named = FirstScreenFactor(inputs.ScreenScaleFactors))
        screen = *named;
    else if (inputs.EnableHighDpiScaling.trimmed() != "0" && inputs.XftDpi && *inputs.XftDpi > 0)
        screen = *inputs.XftDpi / 96.0;
    const double wanted = global * screen;
    TDesktopScale result;
    result.Scale = NearestSupportedScale(wanted);
    result.FontDpi = std::max(1, int(std::lround(96.0 * wanted / result.Scale)));
    return result;
}

std::optional<double> XftDpiOfResources(const QByteArray& resources)
{
    for (const QByteArray& line : resources.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "Xft.dpi") continue;
        return PositiveNumber(line.mid(colon + 1));
    }
    return std::nullopt;
}

TScaleInputs ScaleInputsOfSession()
{
    TScaleInputs inputs;
    inputs.ScaleFactor = qgetenv("QT_SCALE_FACTOR");
    inputs.ScreenScaleFactors = qgetenv("QT_SCREEN_SCALE_FACTORS");
    inputs.EnableHighDpiScaling = qgetenv("QT_ENABLE_HIGHDPI_SCALING");
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return inputs;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (connection && xcb_connection_has_error(connection) == 0) {
        // The resources of the whole display live on the first screen's root.
        const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        if (screens.rem) {
            if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
                    connection,
                    xcb_get_property(connection, 0, screens.data->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0,
                                     1 << 20),
                    nullptr)) {
                const auto* text = static_cast<const char*>(xcb_get_property_value(reply));
                inputs.XftDpi = XftDpiOfResources(QByteArray(text, xcb_get_property_value_length(reply)));
                std::free(reply);
            }
        }
    }
    if (connection) xcb_disconnect(connection);
    return inputs;
}

void ApplyDesktopScale(const TDesktopScale& scale)
{
    // Qt's own DPI-derived factor may be fractional per screen; the one
    // factor set here replaces it, so that every window, the protractor's
    // included, is drawn at the same supported scale.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    if (scale.Scale == 1)
        qunsetenv("QT_SCALE_FACTOR");
    else
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale.Scale));
    // A font DPI the user set is theirs to keep.
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI")) qputenv("QT_FONT_DPI", QByteArray::number(scale.FontDpi));
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

double AppliedDesktopScale()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QRect ScaledOutward(const QRect& rect, double scale)
{
    if (rect.isEmpty() || scale == 1) return rect;
    const QPoint topLeft(int(std::floor(rect.left() * scale)), int(std::floor(rect.top() * scale)));
    const QPoint end(int(std::ceil((rect.right() + 1) * scale)), int(std::ceil((rect.bottom() + 1) * scale)));
    return QRect(topLeft, end - QPoint(1, 1));
}

QRegion ScaledOutward(const QRegion& region, double scale)
{
    if (scale == 1) return region;
    QRegion result;
    for (const QRect& rect : region)
        result += ScaledOutward(rect, scale);
    return result;
}

QRect ScaledDown(const QRect& rect, double scale)
{
    if (rect.isEmpty() || scale == 1) return rect;
    const QPoint topLeft(int(std::floor(rect.left() / scale)), int(std::floor(rect.top() / scale)));
    const QPoint end(int(std::ceil((rect.right() + 1) / scale)), int(std::ceil((rect.bottom() + 1) / scale)));
    return QRect(topLeft, end - QPoint(1, 1));
}
