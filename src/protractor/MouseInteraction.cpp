/*
 * Turns left-button presses, drags, releases, double clicks and plain moves into changes of the
 * protractor state, the skin controls' looks, the cursor and the tooltip. A press first offers
 * itself to every skin control in index order. If none takes it, the press starts a drag whose
 * mode comes from the first arm, bar or base layer under the point. Later moves either carry out
 * that drag or, with no drag, update hover looks, the cursor and the tooltip. A release ends any
 * motion or drag and fires the close, colour or menu control whose pressed look is still showing
 * under the pointer. DragMode, LeftButtonHeld, ReleasedOnControl and PresentPending carry state
 * between these handlers, together with the state's Dragging, DraggedArm and LastMouseX/Y.
 */
#include "protractor/MouseInteraction.h"

#include <QCoreApplication>

#include "protractor/MotionCommands.h"
#include "protractor/ProtractorCommands.h"
#include "protractor/ProtractorGeometry.h"
#include "protractor/ProtractorWindow.h"
#include "protractor/Scene.h"
#include "settings/DexelOptions.h"

#include <cmath>
#include <numbers>

namespace {

int IndexOf(TSkinControl control)
{
    return int(control);
}

// The controls that show the plus cursors with a modifier: turns, slides,
// extensions and moves, not the close, colour, menu and 45-degree controls.
bool PlusAllowed(TSkinControl control)
{
    // One-based row 7 to 12 means indexes 6 to 11, and every index from 14 on also qualifies;
    // indexes 0 to 5, 12 and 13 never get a plus cursor.
    const int row = IndexOf(control) + 1;
    return (row >= 7 && row <= 12) || row >= 15;
}

// An offset brought into (-45, 0]: the directions a constrained move may take
// are this plus multiples of 45 degrees.
double DirectionOffset(float angle)
{
    // Adding 360 lifts a negative normalized angle before fmod, giving a remainder in [0, 45). For
    // example, an angle normalized to 100 gives 460 mod 45 = 10, so the offset is -35; an angle of
    // 90 gives 0 and stays 0.
    double r = std::fmod(double(NormalizeAngle(angle)) + 360.0, 45.0);
    if (r > 0) r -= 45.0;
    return r;
}

} // namespace

std::optional<TArm> SlideArmOf(TDragMode mode)
{
    // Only slide drags name an arm here; bar drags turn an arm but still map to none, so callers
    // that test for a slide treat them like non-arm modes.
    switch (mode) {
    case TDragMode::ArmA: return TArm::A;
    case TDragMode::ArmB: return TArm::B;
    default: return std::nullopt;
    }
}

QString ControlTooltip(TSkinControl control, const TDexelOptions& options)
{
    switch (control) {
    case TSkinControl::CloseRect:
        // With both the tray icon and the right-click menu on, the close control's tip names
        // hiding to the tray instead of quitting.
        return options.SystemTrayIcon && options.RightClickMenu
            ? QCoreApplication::translate("TMouseInteraction", "隐藏量角器到系统托盘 (H)")
            : QCoreApplication::translate("TMouseInteraction", "退出量角器 (Q)");
    case TSkinControl::ColorSlideARect: return QCoreApplication::translate("TMouseInteraction", "更改第1颜色条 (C)");
    case TSkinControl::ColorSlideBRect: return QCoreApplication::translate("TMouseInteraction", "更改第2颜色条 (K)");
    case TSkinControl::MenuRect: return QCoreApplication::translate("TMouseInteraction", "显示菜单 (右键点击)");
    case TSkinControl::FlipARect: return QCoreApplication::translate("TMouseInteraction", "旋转到最近45 度 (F)");
    case TSkinControl::FlipMinusARect: return QCoreApplication::translate("TMouseInteraction", "旋转到最后45 度 (L)");
    case TSkinControl::AngleARect: return QCoreApplication::translate("TMouseInteraction", "顺时针旋转 (Shift + >)");
    case TSkinControl::AngleMinusARect:
        return QCoreApplication::translate("TMouseInteraction", "逆时针旋转 (Shift + <)");
    case TSkinControl::LeftARect: return QCoreApplication::translate("TMouseInteraction", "向内移动");
    case TSkinControl::RightARect: return QCoreApplication::translate("TMouseInteraction", "向外移动");
    case TSkinControl::InARect: return QCoreApplication::translate("TMouseInteraction", "缩短距离 (shift + 箭头键)");
    case TSkinControl::OutARect: return QCoreApplication::translate("TMouseInteraction", "延长距离 (shift + 箭头键)");
    case TSkinControl::FlipBRect: return QCoreApplication::translate("TMouseInteraction", "旋转到最近45 度 (Alt + F)");
    case TSkinControl::FlipMinusBRect:
        return QCoreApplication::translate("TMouseInteraction", "旋转到最后45 度 (Alt + L)");
    case TSkinControl::AngleBRect: return QCoreApplication::translate("TMouseInteraction", "顺时针旋转 (Alt + >)");
    case TSkinControl::AngleMinusBRect: return QCoreApplication::translate("TMouseInteraction", "逆时针旋转 (Alt + <)");
    case TSkinControl::LeftBRect: return QCoreApplication::translate("TMouseInteraction", "向内移动");
    case TSkinControl::RightBRect: return QCoreApplication::translate("TMouseInteraction", "向外移动");
    case TSkinControl::InBRect:
        return QCoreApplication::translate("TMouseInteraction", "缩短距离 (shift + alt + 箭头键)");
    case TSkinControl::OutBRect:
        return QCoreApplication::translate("TMouseInteraction", "延长距离 (shift + alt + 箭头键)");
    case TSkinControl::MoveLeftRect: return QCoreApplication::translate("TMouseInteraction", "左移 (左箭头)");
    case TSkinControl::MoveUpRect: return QCoreApplication::translate("TMouseInteraction", "上移 (上箭头)");
    case TSkinControl::MoveRightRect: return QCoreApplication::translate("TMouseInteraction", "右移 (右箭头)");
    case TSkinControl::MoveDownRect: return QCoreApplication::translate("TMouseInteraction", "下移 (下箭头)");
    }
    // Controls not listed above get an empty tip.
    return {};
}

QString TypedEntryHelpText()
{
    return QCoreApplication::translate(
        "TMouseInteraction",
        "键入一个数字, 按回车键跳转到新角度\r\n\r\n键入+, -, *, 或 / 和一个数字计算\r\n\r\nLorwen汉化版");
}

TMouseInteraction::TMouseInteraction(TProtractorState& state, TScene& scene, TDexelOptions& options,
                                     TMotionCommands& motion, TProtractorCommands& commands, IProtractorWindow& window)
    : m_state(state)
    , m_scene(scene)
    , m_options(options)
    , m_motion(motion)
    , m_commands(commands)
    , m_window(window)
{ }

bool TMouseInteraction::OnLayer(THit which, const QPoint& at) const
{
    TRotLayer* layer = nullptr;
    switch (which) {
    case THit::Base: layer = m_scene.BaseLayer(); break;
    case THit::ArmA: layer = m_scene.SlideLayer(TArm::A); break;
    case THit::ArmB: layer = m_scene.SlideLayer(TArm::B); break;
    case THit::BarA: layer = m_scene.ColorBarLayer(TArm::A); break;
    case THit::BarB: layer = m_scene.ColorBarLayer(TArm::B); break;
    case THit::None: break;
    }
    // A layer the scene does not have, or THit::None, counts as no hit.
    return layer && layer->HitTest(at.x(), at.y());
}

TMouseInteraction::THit TMouseInteraction::FirstLayerAt(const QPoint& at) const
{
    // The order sets priority: where arm B and arm A overlap, arm B wins, and the base is returned
    // only when no arm or bar is hit.
    for (THit hit : {THit::ArmB, THit::BarB, THit::ArmA, THit::BarA, THit::Base})
        if (OnLayer(hit, at)) return hit;
    return THit::None;
}

TDragMode TMouseInteraction::DragModeFor(THit hit)
{
    switch (hit) {
    case THit::Base: return TDragMode::Base;
    case THit::ArmA: return TDragMode::ArmA;
    case THit::ArmB: return TDragMode::ArmB;
    case THit::BarA: return TDragMode::BarA;
    case THit::BarB: return TDragMode::BarB;
    case THit::None: break;
    }
    return TDragMode::None;
}

bool TMouseInteraction::Uncovered(TSkinControl control, const QPoint& at) const
{
    // A control lies under the arms drawn above its own part of the protractor.
    switch (m_scene.ControlLayers(control).Attachment) {
    // Controls on slide B are never covered, those on slide A only by arm B, and those on the base
    // by either arm.
    case TAttachment::SlideB: return true;
    case TAttachment::SlideA: return !OnLayer(THit::ArmB, at);
    case TAttachment::Base: return !OnLayer(THit::ArmA, at) && !OnLayer(THit::ArmB, at);
    }
    // An attachment not handled above counts as covered, so such a control is never pressed or
    // hovered.
    return false;
}

void TMouseInteraction::SetCursor(int id)
{
    Cursor = id;
    m_window.SetCursorId(id);
}

void TMouseInteraction::SetLayerVisible(TRotLayer* layer, bool visible)
{
    // Skipping null layers and unchanged visibility means PresentPending is set only by a real
    // change of look.
    if (!layer || layer->Visible() == visible) return;
    layer->SetVisible(visible);
    PresentPending = true;
}

bool TMouseInteraction::PressControl(TSkinControl control, bool plusAllowed, const QPoint& at, TShiftState shift)
{
    const TControlLayers& layers = m_scene.ControlLayers(control);
    // A control takes the press only if the skin has it, no arm covers it there, it is not already
    // pressed and the point is on its normal image.
    if (!layers.Normal || !Uncovered(control, at) || layers.Pressed->Visible()
        || !layers.Normal->HitTest(at.x(), at.y()))
        return false;
    layers.Pressed->SetVisible(true);
    layers.Hover->SetVisible(false);
    SetCursor(plusAllowed && shift.Any() ? CursorId::DownPlus : CursorId::Down);
    PresentPending = true;
    // Control mode makes the moves that follow drag nothing.
    DragMode = TDragMode::Control;
    return true;
}

void TMouseInteraction::SrcMouseDown(const QPoint& at, TShiftState shift)
{
    LeftButtonHeld = true;
    // Any modifier makes the repeated step ten units instead of one.
    const int step = shift.Any() ? 10 : 1;
    DragMode = TDragMode::None;
    m_state.Dragging = false;
    m_state.DraggedArm.reset();
    // The base position and pointer at the press are kept for MoveBase's constrained moves, which
    // measure from the press and not from the last event.
    PressBaseX = m_state.BaseX;
    PressBaseY = m_state.BaseY;
    PressX = at.x();
    PressY = at.y();
    m_state.LastMouseX = at.x();
    m_state.LastMouseY = at.y();

    // The first control in index order that accepts the press ends it; no drag is started.
    for (int i = 0; i < kSkinControlCount; ++i) {
        const auto control = TSkinControl(i);
        if (!PressControl(control, PlusAllowed(control), at, shift)) continue;
        // Controls indexed before FlipARect start no motion here; the close, colour and menu
        // controls act only on release in SrcMouseUp.
        if (i >= IndexOf(TSkinControl::FlipARect)) m_motion.StartControlMotion(control, step);
        return;
    }
    // A control's look is still changing: this press only finishes that.
    if (PresentPending) return;
    // Dragging is set even when no layer is hit; the mode is then None and moves change nothing
    // until release.
    m_state.Dragging = true;
    DragMode = DragModeFor(FirstLayerAt(at));
    m_state.DraggedArm = SlideArmOf(DragMode);
    UpdateCursor(shift, at, true);
}

void TMouseInteraction::MoveBase(const QPoint& at, TShiftState shift)
{
    // An unconstrained move adds the pointer's movement since the last event, so the base keeps
    // its offset from the pointer.
    if (!shift.Any()) {
        m_state.BaseX += at.x() - m_state.LastMouseX;
        m_state.BaseY += at.y() - m_state.LastMouseY;
        return;
    }
    // Constrained to eight directions from the press point, turned by an
    // arm's angle with Alt (arm A) or Ctrl (arm B, which wins).
    const double dx = at.x() - PressX;
    const double dy = at.y() - PressY;
    const double d = std::sqrt(dx * dx + dy * dy);
    double a;
    // Screen y grows downwards, so a straight-up drag (dy < 0) is 270 degrees.
    if (dx == 0)
        a = dy < 0 ? 270.0 : 90.0;
    else
        a = std::atan(dy / dx) * 180.0 / std::numbers::pi - (dx < 0 ? 180.0 : 0.0);
    a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    // Ctrl takes precedence over Alt when both are held; with neither, the directions are plain
    // multiples of 45.
    const double o = shift.Ctrl ? DirectionOffset(m_state.AngleB) : shift.Alt ? DirectionOffset(m_state.AngleA) : 0.0;
    // This rounds the angle to the nearest o + 45k. With o = 0, a = 30 gives floor(52.5/45) = 1,
    // so c = 45, while a = 20 gives c = 0. With o = -35, a = 30 gives floor(87.5/45) = 1, so c =
    // 10.
    const double c = o + 45.0 * std::floor((a - o + 22.5) / 45.0);
    const double t = c * std::numbers::pi / 180.0;
    // For a distance of 10 at 45 degrees, each axis gets 7.07, which rounds to 7, so the base ends
    // 7 right and 7 down of where it was at the press.
    m_state.BaseX = PressBaseX + int(RoundHalfEven(std::cos(t) * d));
    m_state.BaseY = PressBaseY + int(RoundHalfEven(std::sin(t) * d));
}

bool TMouseInteraction::HoverControl(TSkinControl control, bool plusAllowed, bool earlierHovered, const QPoint& at,
                                     TShiftState shift)
{
    const TControlLayers& layers = m_scene.ControlLayers(control);
    if (!layers.Normal || !Uncovered(control, at)) return false;
    const bool onNormal = layers.Normal->HitTest(at.x(), at.y());

    if (!LeftButtonHeld) {
        // With the button up, a pressed look left over from an earlier press is cleared.
        SetLayerVisible(layers.Pressed, false);
    } else if (onNormal) {
        // Back over the control while still holding: pressed again.
        SetLayerVisible(layers.Hover, false);
        SetLayerVisible(layers.Pressed, true);
    }
    // The hover look and its tip appear only on entry, that is, when neither look already shows.
    if (!layers.Hover->Visible() && !layers.Pressed->Visible() && onNormal) {
        SetLayerVisible(layers.Hover, true);
        if (m_options.Tooltips) {
            Tooltip = ControlTooltip(control, m_options);
            TooltipsOn = true;
        }
    }
    // Once an earlier control in the loop has claimed the pointer, this control loses both looks,
    // so at most the first hovered control in index order stays lit. Leaving the control also
    // clears them, which means a pressed click control dragged off no longer fires on release.
    if (earlierHovered || (layers.Hover->Visible() && !onNormal)) SetLayerVisible(layers.Hover, false);
    if (earlierHovered || (layers.Pressed->Visible() && !onNormal)) SetLayerVisible(layers.Pressed, false);

    // Only when the pointer is on the control does it take over the drag mode and cursor.
    if (!onNormal) return false;
    DragMode = TDragMode::Control;
    const bool plus = plusAllowed && shift.Any();
    SetCursor(LeftButtonHeld ? (plus ? CursorId::DownPlus : CursorId::Down)
                             : (plus ? CursorId::PointerPlus : CursorId::Pointer));
    m_state.Dragging = false;
    return true;
}

void TMouseInteraction::SrcMouseMove(const QPoint& at, TShiftState shift)
{
    if (m_state.Dragging) {
        m_state.Typing = false;
        TooltipsOn = false;
        // Events with no change of position are ignored, so a mode is never applied twice at one
        // point.
        if (at.x() != m_state.LastMouseX || at.y() != m_state.LastMouseY) {
            const bool moves = DragMode != TDragMode::None && DragMode != TDragMode::Control;
            // While a control's pressed cursor shows, the cursor is left alone.
            if (moves && Cursor != CursorId::Down && Cursor != CursorId::DownPlus) UpdateCursor(shift, at, true);
            switch (DragMode) {
            case TDragMode::Base: MoveBase(at, shift); break;
            case TDragMode::ArmA:
            case TDragMode::ArmB:
                m_state.DragArm(*SlideArmOf(DragMode), at.x(), at.y(), shift.Alt, !shift.Alt && shift.Shift);
                break;
            // A bar drag passes the same flags as a slide drag with Alt held, which matches
            // UpdateCursor giving bars the rotate cursor.
            case TDragMode::BarA: m_state.DragArm(TArm::A, at.x(), at.y(), true, false); break;
            case TDragMode::BarB: m_state.DragArm(TArm::B, at.x(), at.y(), true, false); break;
            case TDragMode::None:
            case TDragMode::Control: break;
            }
            // Only real drags mark the scene for redrawing.
            if (moves) m_state.SceneDirty = true;
        }
    } else {
        bool hovered = false;
        for (int i = 0; i < kSkinControlCount; ++i) {
            const auto control = TSkinControl(i);
            // The call comes before `|| hovered` so it is never short-circuited: every later
            // control still runs and has its looks cleared.
            hovered = HoverControl(control, PlusAllowed(control), hovered, at, shift) || hovered;
        }
        // Right after a release on a control, one move keeps the pointer cursor and drag mode
        // instead of resetting them; the flag is cleared straight after.
        if (!hovered && !ReleasedOnControl) {
            DragMode = TDragMode::None;
            UpdateCursor(shift, at, false);
            TooltipsOn = false;
        }
        ReleasedOnControl = false;
        TRotLayer* textBox = m_scene.TextBoxLayer();
        // The text box's help replaces any control tip, since it is checked last.
        if (m_options.Tooltips && textBox && textBox->GetTransformedBounds().contains(at)) {
            Tooltip = TypedEntryHelpText();
            TooltipsOn = true;
        }
        const QString shown = TooltipsOn ? Tooltip : QString();
        // The tip goes to the window only when its text changes, not on every move.
        if (shown != LastHintText) {
            LastHintText = shown;
            m_window.ShowTooltipNow(shown, at);
        }
    }
    m_state.LastMouseX = at.x();
    m_state.LastMouseY = at.y();
    m_window.SetCursorId(Cursor);
    m_window.ApplyStayOnTop();
}

void TMouseInteraction::UpdateCursor(TShiftState shift, const QPoint& at, bool pressedForm)
{
    const bool onArmA = OnLayer(THit::ArmA, at), onArmB = OnLayer(THit::ArmB, at);
    const bool onBarA = OnLayer(THit::BarA, at), onBarB = OnLayer(THit::BarB, at);
    const bool onArm = onArmA || onArmB || onBarA || onBarB;
    // Rotation is chosen by Alt, by bar B, or by bar A when arm B does not cover it.
    const bool rotate = shift.Alt || (onBarA && !onArmB) || onBarB;
    const bool linked = m_options.LinkAngles;
    int id = 0; // 0: leave the cursor as it is
    if (pressedForm) {
        const bool onSlide = SlideArmOf(DragMode).has_value();
        const bool draggingArm = m_state.Dragging && onSlide;
        // The grab family for the base applies when dragging the base, on a control, or when
        // neither dragging a slide nor over any arm or bar.
        if (DragMode == TDragMode::Base || DragMode == TDragMode::Control || !(draggingArm || onArm)) {
            const bool baseApplies = (m_state.Dragging && DragMode == TDragMode::Base) || OnLayer(THit::Base, at);
            // In Control mode or during a slide drag, id stays 0, so a pressed-control cursor
            // survives.
            if (!onSlide && DragMode != TDragMode::Control && baseApplies)
                id = shift.Alt || shift.Ctrl ? CursorId::GrabRelative
                    : shift.Shift            ? CursorId::GrabMove
                                             : CursorId::Grab;
        } else {
            // Priority among the arm cursors is rotate, then extend with Shift, then linked, then
            // plain grab.
            id = rotate       ? CursorId::GrabRotate
                : shift.Shift ? CursorId::GrabExtend
                : linked      ? CursorId::GrabLink
                              : CursorId::Grab;
        }
    } else if (DragMode != TDragMode::Control) {
        // Arms and bars are tested before the base because they lie above it; over empty space the
        // cursor is kept.
        if (onArm)
            id = rotate       ? CursorId::HandRotate
                : shift.Shift ? CursorId::HandExtend
                : linked      ? CursorId::HandLink
                              : CursorId::Hand;
        else if (OnLayer(THit::Base, at))
            id = shift.Alt || shift.Ctrl ? CursorId::HandRelative : shift.Shift ? CursorId::HandMove : CursorId::Hand;
    }
    if (id != 0) Cursor = id;
    m_window.SetCursorId(Cursor);
}

void TMouseInteraction::ResetControl(TSkinControl control)
{
    const TControlLayers& layers = m_scene.ControlLayers(control);
    SetLayerVisible(layers.Pressed, false);
    SetLayerVisible(layers.Hover, false);
}

void TMouseInteraction::SrcMouseUp(const QPoint& at, TShiftState)
{
    LeftButtonHeld = false;
    // Ends the repeat of a held motion control before anything else.
    m_motion.StopMotion();
    // A sticky-snapped angle of the dragged arm becomes the stored one.
    m_state.EndDrag();
    // Only the plain grab and the pressed-control cursors turn into their released forms; other
    // grab variants stay until the next update.
    if (Cursor == CursorId::Grab) {
        Cursor = CursorId::Hand;
    } else if (Cursor == CursorId::Down) {
        Cursor = CursorId::Pointer;
        ReleasedOnControl = true;
    } else if (Cursor == CursorId::DownPlus) {
        Cursor = CursorId::PointerPlus;
        ReleasedOnControl = true;
    }
    m_window.SetCursorId(Cursor);

    for (TSkinControl control : {TSkinControl::CloseRect, TSkinControl::ColorSlideARect, TSkinControl::ColorSlideBRect,
                                 TSkinControl::MenuRect}) {
        const TControlLayers& layers = m_scene.ControlLayers(control);
        // A click control fires only if its pressed look still shows and the release is over it,
        // so pressing and dragging off cancels the click.
        if (!layers.Normal || !layers.Pressed->Visible() || !layers.Normal->HitTest(at.x(), at.y())) continue;
        switch (control) {
        case TSkinControl::CloseRect: m_commands.HideOrClose(); break;
        case TSkinControl::ColorSlideARect: m_commands.NextArmColour(TArm::A); break;
        case TSkinControl::ColorSlideBRect: m_commands.NextArmColour(TArm::B); break;
        // The only remaining control in the list is MenuRect.
        default: m_window.ShowContextMenu(at); break;
        }
    }
    m_state.SceneDirty = true;
}

void TMouseInteraction::SrcDblClick()
{
    // Uses the last recorded pointer position, since the double click carries no point.
    const THit hit = FirstLayerAt(QPoint(m_state.LastMouseX, m_state.LastMouseY));
    // With no layer hit, the mode from the second press stays.
    if (hit != THit::None) DragMode = DragModeFor(hit);
    const std::optional<TArm> arm = SlideArmOf(DragMode);
    // Only slide arms have presets; bars, the base and controls ignore double clicks.
    if (!arm) return;
    // The comparison is exact: arm A goes to 270 from any other angle and to 0 only from exactly
    // 270, so 90 becomes 270 and 270 becomes 0.
    if (*arm == TArm::A)
        m_state.AngleA = m_state.AngleA == 270.0f ? 0.0f : 270.0f;
    else
        m_state.AngleB = m_state.AngleB == 0.0f ? 270.0f : 0.0f;
    // The second press started a drag of the arm; the preset ends it, so
    // neither the release nor a twitch before it moves the arm off again.
    m_state.Dragging = false;
    m_state.DraggedArm.reset();
    m_state.SceneDirty = true;
}
