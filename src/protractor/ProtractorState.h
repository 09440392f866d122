#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class IKeyState;
class TDexelOptions;

enum class TArm { A, B };

// The whole geometric state of the protractor and the pure geometry on it.
// Positions are integer pixels of the desktop bitmap (origin at the top-left
// of the virtual desktop, y down); angles are degrees, clockwise on screen.
// The window owns one of these; nothing here touches a window system.
class TProtractorState {
public:
    // Where the base image's top-left corner sits on the desktop.
    int BaseX = 200;
    int BaseY = 150;
    float AngleA = 0.0f;
    float AngleB = 10.0f;
    float ShownAngleA = 0.0f;
    float ShownAngleB = 10.0f;
    float LengthA = 200.0f;
    float LengthB = 200.0f;
    int MaxArmLength = 0;
    float ZeroAngle = 0.0f;
    float MeasuredValue = 0.0f;
    QString MeasurementText;
    bool SceneDirty = false;
    bool Typing = false;
    bool Dragging = false;
    // The arm a drag of the mouse turns by its slide: the only one that
    // snaps. None while the base or a colour bar is dragged.
    std::optional<TArm> DraggedArm;
    int LastMouseX = 0;
    int LastMouseY = 0;

    // The centre's offset inside the base image (the skin's BaseCenter less
    // the top-left corner of its BaseRect).
    QPoint BasePivot;
    // Set by the scene once it holds layers; changes before that are not drawn.
    bool HasLayers = false;

    // Options the geometry follows ("StickyAngle", "LinkAngles"); without
    // them both are taken as off. The key state tells whether Ctrl is down.
    const TDexelOptions* Options = nullptr;
    const IKeyState* Keys = nullptr;

    // The position and shape kept in the options file, side by side: read
    // once at start, written back after every frame that was drawn.
    void LoadFrom(const TDexelOptions& options);
    void StoreInto(TDexelOptions& options) const;

    QPointF Centre() const;
    QPointF SlidePoint(TArm arm) const;
    float& AngleOf(TArm arm) { return arm == TArm::A ? AngleA : AngleB; }
    float& LengthOf(TArm arm) { return arm == TArm::A ? LengthA : LengthB; }

    // Radians in (-pi/2, 3pi/2] of a desktop point seen from the centre.
    float AngleOfPoint(float x, float y) const;
    void ClampLengths();
    void UpdateShownAngles();
    // The end of a drag: the dragged arm keeps the angle it shows (a sticky
    // snap becomes the stored angle), worked out from its angle as it is
    // now, so a change made since the last redraw is not undone.
    void EndDrag();
    void ExtendArm(TArm arm, float delta);
    void DragArm(TArm arm, int x, int y, bool turnOnly, bool extendOnly);
    // The clockwise angle from arm A to arm B less the zero offset, in [0, 360).
    float MeasuredAngle() const;
    void SwapAngles();
    // Back to the initial shape with the centre in the middle of the given
    // screen (desktop-bitmap coordinates).
    void CenterOnScreen(const QRect& screen);
    // Keeps the centre on the same pixel when the base pivot changes (skin change).
    void ChangeBasePivot(const QPoint& pivot);

    // The longer of the option's floor and the desktop diagonal plus 200,
    // but never more than kMaxArmLengthLimit.
    static int ComputeMaxArmLength(int maxLengthOption, int desktopWidth, int desktopHeight);
    static constexpr int kMaxArmLengthLimit = 1 << 20;

private:
    void MarkChanged();
};
