#include "protractor/KeyboardCommands.h"

#include "protractor/MotionCommands.h"
#include "protractor/ProtractorCommands.h"
#include "protractor/ProtractorWindow.h"
#include "protractor/ProtractorGeometry.h"
#include "settings/DexelOptions.h"
#include "units/Measurements.h"

#include <QCoreApplication>
#include <QLocale>
#include <QtCore/qnamespace.h>

#include <cmath>

namespace {

// Longer than any number a person types or copies; it bounds the work a
// pasted novel can cause.
constexpr qsizetype kMaxNumberLength = 1000;

// x brought into [0, 360). The reduction runs in extended precision, so a
// sum or product far beyond single precision still lands on the angle it
// stands for instead of on infinity; nothing when x is not finite.
std::optional<float> AngleFromWide(long double x)
{
    if (!std::isfinite(x)) return std::nullopt;
    long double r = std::fmod(x, 360.0L);
    if (r < 0) r += 360.0L;
    // r may round up to 360 in single precision; NormalizeAngle folds it to 0.
    return NormalizeAngle(static_cast<float>(r));
}

bool IsOperator(QChar c)
{
    return c == u'+' || c == u'-' || c == u'*' || c == u'/';
}

bool IsAsciiDigit(QChar c)
{
    // QChar::isDigit also takes other scripts' digits, which the reader
    // below would refuse.
    return c >= u'0' && c <= u'9';
}

} // namespace

QString EntryErrorText(const QString& entry)
{
    return QCoreApplication::translate("TKeyboardCommands", "“%1”不是有效的数字").arg(entry);
}

TKeyboardCommands::TKeyboardCommands(TProtractorState& state, TMotionCommands& motion, TMouseInteraction& mouse,
                                     const TMeasurements& units, const TDexelOptions& options,
                                     TProtractorCommands& commands, IProtractorWindow& window)
    : m_state(state)
    , m_motion(motion)
    , m_mouse(mouse)
    , m_units(units)
    , m_options(options)
    , m_commands(commands)
    , m_window(window)
{ }

bool TKeyboardCommands::FormKeyDown(int qtKey, TShiftState shift)
{
    m_mouse.UpdateCursor(shift, QPoint(m_state.LastMouseX, m_state.LastMouseY), m_state.Dragging);
    const TArm arm = shift.Alt ? TArm::B : TArm::A;
    int step = 1;
    bool ran = false;

    if (shift.Ctrl) {
        if (qtKey == Qt::Key_C) {
            CopyMeasurement();
            ran = true;
        } else if (qtKey == Qt::Key_V) {
            PasteAngle();
            ran = true;
        } else {
            step = 10;
        }
    }

    // The turns go by the characters "<" and ">", wherever a layout puts
    // them: Shift+comma and Shift+period on some, an unshifted key of its
    // own on others. Qt names the key by the character it gives.
    if (qtKey == Qt::Key_Less || (shift.Shift && qtKey == Qt::Key_Comma)) {
        m_motion.RotateArmBy(arm, -step, false, false);
        ran = true;
    }
    if (qtKey == Qt::Key_Greater || (shift.Shift && qtKey == Qt::Key_Period)) {
        m_motion.RotateArmBy(arm, step, false, false);
        ran = true;
    }
    if (shift.Shift) {
        if (ShiftArrow(qtKey, arm, step)) ran = true;
    } else {
        switch (qtKey) {
        case Qt::Key_Up:
            m_motion.MoveBaseBy(-step, false, false, false);
            ran = true;
            break;
        case Qt::Key_Down:
            m_motion.MoveBaseBy(step, false, false, false);
            ran = true;
            break;
        case Qt::Key_Left:
            m_motion.MoveBaseBy(-step, true, false, false);
            ran = true;
            break;
        case Qt::Key_Right:
            m_motion.MoveBaseBy(step, true, false, false);
            ran = true;
            break;
        default: break;
        }
    }

    switch (qtKey) {
    case Qt::Key_R:
        m_commands.ReloadSkin();
        ran = true;
        break;
    case Qt::Key_C:
        if (!shift.Ctrl) {
            m_commands.NextArmColour(TArm::A);
            ran = true;
        }
        break;
    case Qt::Key_I:
        m_commands.SwapAngles();
        ran = true;
        break;
    case Qt::Key_K:
        m_commands.NextArmColour(TArm::B);
        ran = true;
        break;
    case Qt::Key_F:
        m_motion.SnapArmTo45(arm, true, false, false);
        ran = true;
        break;
    case Qt::Key_L:
        m_motion.SnapArmTo45(arm, false, false, false);
        ran = true;
        break;
    case Qt::Key_E:
        m_commands.FitArmToEdge(arm);
        ran = true;
        break;
    case Qt::Key_V:
        // Ctrl+V pastes an angle.
        if (!shift.Ctrl) {
            m_commands.FitCorner();
            ran = true;
        }
        break;
    case Qt::Key_M:
        m_commands.SetOption(TOption::Loupe, !m_options.Loupe);
        ran = true;
        break;
    case Qt::Key_S:
        m_commands.SetOption(TOption::StickyAngle, !m_options.StickyAngle);
        ran = true;
        break;
    case Qt::Key_A:
        m_commands.SetOption(TOption::LinkAngles, !m_options.LinkAngles);
        ran = true;
        break;
    case Qt::Key_Q:
        // The close may end everything that owns this state: touch nothing after it.
        m_state.SceneDirty = true;
        m_commands.Quit();
        return true;
    case Qt::Key_H:
        if (m_options.SystemTrayIcon && m_options.RightClickMenu) {
            m_commands.HideToTray();
            ran = true;
        }
        break;
    case Qt::Key_N:
        m_commands.StartSecondCopy();
        ran = true;
        break;
    case Qt::Key_F1:
        m_commands.ShowHelp();
        ran = true;
        break;
    default: break;
    }

    m_state.SceneDirty = true;
    return ran;
}

bool TKeyboardCommands::ShiftArrow(int qtKey, TArm arm, int step)
{
    // The rules make the arrow that points the way arm A points lengthen the
    // arm for angles in (-90, 270]; a stored angle outside that range (a
    // turn by keys or controls leaves e.g. 300 behind) is read as the same
    // direction inside it, so the arrows never work backwards.
    float a = m_state.AngleA;
    if (!(a > -90.0f && a <= 270.0f)) {
        a = NormalizeAngle(a);
        if (a > 270.0f) a -= 360.0f;
    }
    int delta = 0;
    switch (qtKey) {
    case Qt::Key_Left:
        if (a < 90.0f)
            delta = -step;
        else if (a > 90.0f)
            delta = step;
        break;
    case Qt::Key_Right:
        if (a < 90.0f)
            delta = step;
        else if (a > 90.0f)
            delta = -step;
        break;
    case Qt::Key_Up:
        if (a > 0.0f && a < 180.0f)
            delta = -step;
        else if (a > 180.0f || a < 0.0f)
            delta = step;
        break;
    case Qt::Key_Down:
        if (a > 0.0f && a < 180.0f)
            delta = step;
        else if (a > 180.0f || a < 0.0f)
            delta = -step;
        break;
    default: return false;
    }
    if (delta != 0) m_motion.StepArmLength(arm, delta, false, false);
    return true;
}

void TKeyboardCommands::FormKeyUp(TShiftState shift)
{
    if (shift.Any() && m_mouse.Cursor == CursorId::Pointer)
        m_mouse.Cursor = CursorId::PointerPlus;
    else if (!shift.Any() && m_mouse.Cursor == CursorId::PointerPlus)
        m_mouse.Cursor = CursorId::Pointer;
    // Shows the cursor chosen above when nothing under the mouse overrides it.
    m_mouse.UpdateCursor(shift, QPoint(m_state.LastMouseX, m_state.LastMouseY), m_state.Dragging);
}

bool TKeyboardCommands::FormKeyPress(QChar ch)
{
    QString& text = m_state.MeasurementText;
    bool consumed = false;
    if (ch == u'\r') {
        if (m_state.Typing) {
            // The entry stays on show, so that it can be put right with Backspace.
            if (EvaluateEntry() == TEntryOutcome::Rejected) m_window.ShowError(EntryErrorText(text));
            consumed = true;
        }
    } else if (ch == u'\b') {
        if (!text.isEmpty()) {
            // A character outside the basic plane goes as a whole.
            const bool pair = text.size() >= 2 && text.back().isLowSurrogate()
                && text.at(text.size() - 2).isHighSurrogate();
            text.chop(pair ? 2 : 1);
        }
        m_state.Typing = true;
        consumed = true;
    } else if (IsOperator(ch)) {
        text = QString(ch);
        m_state.Typing = true;
        consumed = true;
    } else if (IsAsciiDigit(ch) || ch == u'.') {
        if (!m_state.Typing)
            text = QString(ch);
        else if (ch != u'.')
            text.append(ch);
        else if (!text.contains(u'.'))
            text.append(ch);
        else
            text = QString(ch);
        m_state.Typing = true;
        consumed = true;
    }
    m_state.SceneDirty = true;
    return consumed;
}

void TKeyboardCommands::CopyMeasurement()
{
    m_window.SetClipboardText(m_state.MeasurementText);
}

bool TKeyboardCommands::PasteAngle()
{
    // Copied text often ends with a line break.
    const std::optional<double> value = ParseDecimal(m_window.ClipboardText().trimmed(), true);
    if (!value) return false;
    const long double degrees = ToDegrees(*value);
    const double shown = static_cast<double>(degrees);
    if (!std::isfinite(shown)) return false;
    const std::optional<float> angle = AngleFromWide(degrees + m_state.AngleA + m_state.ZeroAngle);
    if (!angle) return false;
    m_state.MeasurementText = DecimalText(shown);
    m_state.AngleB = *angle;
    m_state.Typing = false;
    m_state.SceneDirty = true;
    return true;
}

TEntryOutcome TKeyboardCommands::EvaluateEntry()
{
    const QString& text = m_state.MeasurementText;
    if (text.isEmpty()) return TEntryOutcome::Rejected;
    const QChar op = IsOperator(text.front()) ? text.front() : QChar();
    if (!op.isNull() && text.size() == 1) return TEntryOutcome::Pending;
    const std::optional<double> n = ParseDecimal(op.isNull() ? text : text.mid(1), false);
    if (!n) return TEntryOutcome::Rejected;

    const long double a = m_state.AngleA;
    const long double b = m_state.AngleB;
    std::optional<float> result;
    if (op.isNull()) {
        result = AngleFromWide(ToDegrees(*n) + a + m_state.ZeroAngle);
    } else if (op == u'+') {
        result = AngleFromWide(b + ToDegrees(*n));
    } else if (op == u'-') {
        result = AngleFromWide(b - ToDegrees(*n));
    } else {
        const long double m = NormalizeAngle(NormalizeAngle(m_state.AngleB) - NormalizeAngle(m_state.AngleA));
        if (op == u'*')
            result = AngleFromWide(a + m * static_cast<long double>(*n));
        else if (*n > 0)
            result = AngleFromWide(a + m / static_cast<long double>(*n));
        else
            result = m_state.AngleA;
    }
    if (!result) return TEntryOutcome::Rejected;

    m_state.AngleB = *result;
    m_state.Typing = false;
    m_state.SceneDirty = true;
    return TEntryOutcome::Applied;
}

std::optional<double> TKeyboardCommands::ParseDecimal(const QString& text, bool allowSign)
{
    if (text.size() > kMaxNumberLength) return std::nullopt;
    QStringView body(text);
    bool negative = false;
    if (allowSign && !body.isEmpty() && (body.front() == u'+' || body.front() == u'-')) {
        negative = body.front() == u'-';
        body = body.mid(1);
    }
    int digits = 0;
    int points = 0;
    for (const QChar c : body) {
        if (IsAsciiDigit(c))
            ++digits;
        else if (c == u'.' && ++points == 1)
            continue;
        else
            return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(body, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

QString TKeyboardCommands::DecimalText(double v)
{
    if (v == 0) v = 0; // no "-0"
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

long double TKeyboardCommands::ToDegrees(long double value) const
{
    return m_units.DegreesFromUnitValue(value, m_units.DisplayUnitIndex());
}
