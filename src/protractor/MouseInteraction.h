#pragma once

#include "protractor/ProtractorState.h"
#include "skins/DexelSkin.h"
#include "raster/RotLayer.h"
#include "services/CursorId.h"

#include <QPoint>
#include <QString>

#include <optional>

class IProtractorWindow;
class TDexelOptions;
class TMotionCommands;
class TProtractorCommands;
class TScene;

// The modifier keys held with a mouse event.
struct TShiftState {
    bool Shift = false;
    bool Alt = false;
    bool Ctrl = false;
    bool Any() const { return Shift || Alt || Ctrl; }
};

// What a press of the left button took hold of, and so what its drag does.
enum class TDragMode {
    None,
    Base, // moves the protractor
    ArmA, // turns and pulls arm A by its slide
    ArmB,
    BarA, // turns arm A by its colour bar
    BarB,
    Control, // a skin control: the drag does nothing
};

// The arm a drag turns and pulls by its slide; none for the other modes.
std::optional<TArm> SlideArmOf(TDragMode mode);

// The tooltip of a control ("Tooltips" decides elsewhere whether it shows).
QString ControlTooltip(TSkinControl control, const TDexelOptions& options);
// The help shown over the measurement text box.
QString TypedEntryHelpText();

// Left-button presses, drags, releases, double clicks and plain moves over
// the protractor, turned into changes of its state, the controls' looks, the
// cursor and the tooltip. Window coordinates equal desktop coordinates.
class TMouseInteraction {
public:
    TMouseInteraction(TProtractorState& state, TScene& scene, TDexelOptions& options, TMotionCommands& motion,
                      TProtractorCommands& commands, IProtractorWindow& window);

    void SrcMouseDown(const QPoint& at, TShiftState shift);
    void SrcMouseMove(const QPoint& at, TShiftState shift);
    void SrcMouseUp(const QPoint& at, TShiftState shift);
    void SrcDblClick();
    // Chooses the cursor for the modifiers now held (keys call it too).
    void UpdateCursor(TShiftState shift, const QPoint& at, bool pressedForm);
    // Back to the normal look (a control that hid the window must not come
    // back looking pressed).
    void ResetControl(TSkinControl control);

    TDragMode DragMode = TDragMode::None;
    bool LeftButtonHeld = false;
    bool ReleasedOnControl = false;
    int PressX = 0;
    int PressY = 0;
    int PressBaseX = 0;
    int PressBaseY = 0;
    // A control's look changed: the window must present again.
    bool PresentPending = false;
    QString LastHintText;
    QString Tooltip; // the image's tooltip text
    bool TooltipsOn = false;
    int Cursor = CursorId::Hand; // the image's cursor

private:
    enum class THit { None, Base, ArmA, ArmB, BarA, BarB };
    THit FirstLayerAt(const QPoint& at) const;
    static TDragMode DragModeFor(THit hit);
    bool OnLayer(THit which, const QPoint& at) const;
    bool Uncovered(TSkinControl control, const QPoint& at) const;
    bool PressControl(TSkinControl control, bool plusAllowed, const QPoint& at, TShiftState shift);
    bool HoverControl(TSkinControl control, bool plusAllowed, bool earlierHovered, const QPoint& at, TShiftState shift);
    void MoveBase(const QPoint& at, TShiftState shift);
    void SetCursor(int id);
    void SetLayerVisible(TRotLayer* layer, bool visible);

    TProtractorState& m_state;
    TScene& m_scene;
    TDexelOptions& m_options;
    TMotionCommands& m_motion;
    TProtractorCommands& m_commands;
    IProtractorWindow& m_window;
};
