/*
 * Works out one drawing scale for the whole process and puts it into the environment before Qt
 * starts. It also converts rectangles between window pixels and device pixels at that scale.
 * ScaleInputsOfSession gathers the environment variables and Xft.dpi from the X resources.
 * ChooseDesktopScale multiplies them and snaps the product to a supported factor.
 * ApplyDesktopScale then writes the variable set that DesktopScaleEnvironment describes.
 */
#include "platform/DesktopScale.h"

#include <QGuiApplication>
#include <QList>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Must stay ascending: the tie rule in NearestSupportedScale depends on it.
constexpr std::array kSupportedScales{1.0, 1.25, 1.5, 2.0};

std::optional<double> PositiveNumber(QByteArray text)
{
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Rejects text that does not parse, infinities, zero and negatives, so a bad variable counts
    // as unset.
    if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

// "1.5;2", "DP-1=2;HDMI-1=1" or "2,1": the first screen's factor.
std::optional<double> FirstScreenFactor(const QByteArray& factors)
{
    QByteArray first = factors;
    // Cut at the first ';', then at the first ','. Example: "DP-1=2;HDMI-1=1" becomes "DP-1=2",
    // and the '=' step then leaves "2".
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
    // Example: 1.75 lies equally far from 1.5 and 2; the "<=" lets the later 2 win. 0.6 gives 1,
    // and 3 gives 2.
    for (const double supported : kSupportedScales) {
        // Ties go to the larger factor (the list ascends).
        if (std::abs(supported - factor) <= std::abs(best - factor)) best = supported;
    }
    return best;
}

TDesktopScale ChooseDesktopScale(const TScaleInputs& inputs)
{
    // QT_SCALE_FACTOR counts as 1 when unset or not a positive number.
    const double global = PositiveNumber(inputs.ScaleFactor).value_or(1);
    double screen = 1;
    // QT_SCREEN_SCALE_FACTORS takes precedence over Xft.dpi. Example: Xft.dpi 120 with
    // QT_SCALE_FACTOR=2 gives 2 × 1.25 = 2.5, which snaps to 2.
    if (const auto named = FirstScreenFactor(inputs.ScreenScaleFactors))
        screen = *named;
    else if (inputs.EnableHighDpiScaling.trimmed() != "0" && inputs.XftDpi && *inputs.XftDpi > 0)
        screen = *inputs.XftDpi / 96.0;
    return TDesktopScale{NearestSupportedScale(global * screen)};
}

std::optional<double> XftDpiOfResources(const QByteArray& resources)
{
    // The first line whose key is Xft.dpi decides, even if its value is not a number. Lines
    // without a colon are skipped.
    for (const QByteArray& line : resources.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "Xft.dpi") continue;
        return PositiveNumber(line.mid(colon + 1));
    }
    return std::nullopt;
}

std::optional<double> ReadXftDpi(xcb_connection_t* connection)
{
    if (!connection || xcb_connection_has_error(connection) != 0) return std::nullopt;
    // The resources of the whole display live on the first screen's root.
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem) return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, screens.data->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20),
        nullptr);
    if (!reply) return std::nullopt;
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply));
    const std::optional<double> dpi = XftDpiOfResources(QByteArray(text, xcb_get_property_value_length(reply)));
    std::free(reply);
    return dpi;
}

TScaleInputs ScaleInputsOfSession()
{
    TScaleInputs inputs;
    inputs.ScaleFactor = qgetenv("QT_SCALE_FACTOR");
    inputs.ScreenScaleFactors = qgetenv("QT_SCREEN_SCALE_FACTORS");
    inputs.EnableHighDpiScaling = qgetenv("QT_ENABLE_HIGHDPI_SCALING");
    const char* display = std::getenv("DISPLAY");
    // Without a display, XftDpi stays empty and only the variables count.
    if (!display || !*display) return inputs;
    // xcb_connect reports failure as a connection in an error state; ReadXftDpi checks that state
    // before reading.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    inputs.XftDpi = ReadXftDpi(connection);
    if (connection) xcb_disconnect(connection);
    return inputs;
}

std::vector<std::pair<QByteArray, std::optional<QByteArray>>> DesktopScaleEnvironment(const TDesktopScale& scale,
                                                                                       bool userFontDpi)
{
    // Qt's own DPI-derived factor may be fractional per screen; the one
    // factor set here replaces it, so that every window, the protractor's
    // included, is drawn at the same supported scale.
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> variables{
        {"QT_ENABLE_HIGHDPI_SCALING", QByteArray("0")},
        {"QT_SCREEN_SCALE_FACTORS", std::nullopt},
        {"QT_SCALE_FACTOR", scale.Scale == 1 ? std::nullopt : std::optional(QByteArray::number(scale.Scale))},
    };
    // Pins fonts at 96 dpi, so that Xft.dpi does not enlarge text again under the factor.
    if (!userFontDpi) variables.emplace_back("QT_FONT_DPI", QByteArray("96"));
    return variables;
}

void ApplyDesktopScale(const TDesktopScale& scale)
{
    for (const auto& [name, value] : DesktopScaleEnvironment(scale, qEnvironmentVariableIsSet("QT_FONT_DPI"))) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    // PassThrough keeps 1.25 and 1.5 fractional, where a rounding policy would turn them into
    // whole factors.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

double AppliedDesktopScale()
{
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QRect ScaledOutward(const QRect& rect, double scale)
{
    // Example: window pixels 1..3 at 1.5 give floor(1.5) = 1 and ceil(4 × 1.5) = 6. That is device
    // pixels 1..5, every one touched in part.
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

QRegion DeviceDamage(const QRegion& damage, double scale)
{
    if (scale == 1) return damage;
    QRegion result;
    for (const QRect& rect : damage)
        result += ScaledOutward(rect.adjusted(-1, -1, 1, 1), scale);
    return result;
}

QRect ScaledDown(const QRect& rect, double scale)
{
    if (rect.isEmpty() || scale == 1) return rect;
    // Example: device pixels 1..5 at 1.5 give floor(1/1.5) = 0 and ceil(6/1.5) = 4, which is
    // window pixels 0..3.
    const QPoint topLeft(int(std::floor(rect.left() / scale)), int(std::floor(rect.top() / scale)));
    const QPoint end(int(std::ceil((rect.right() + 1) / scale)), int(std::ceil((rect.bottom() + 1) / scale)));
    return QRect(topLeft, end - QPoint(1, 1));
}
