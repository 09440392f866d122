#pragma once

#include "protractor/ProtractorState.h"
#include "skins/DexelSkin.h"

#include <QPoint>
#include <QtGlobal>

class ICursorPosition;
class ITickCounter;
class IRepeatTimer;

// The protractor moved, turned and extended in small exact steps, by the
// skin's arrow-like controls and by keys. Each command takes its first step
// at once; with animate it also starts the repeat timer, whose ticks repeat
// the step (timMoverTimer) after a first pause until the button is released.
// With moveCursor the mouse cursor is carried along, so it stays on a control
// that moves with the protractor.
class TMotionCommands {
public:
    // Which step the repeat timer takes.
    enum : int {
        kMoveBase = 0,
        kSlideA = 1,
        kExtendA = 2,
        kTurnA = 3,
        kSlideB = 4,
        kExtendB = 5,
        kTurnB = 6,
    };
    static constexpr int kFirstPauseMs = 400;
    static constexpr int kRepeatIntervalMs = 1;
    static constexpr int kStepThresholdMs = 16;
    static constexpr int kSnapThresholdMs = 300;

    TMotionCommands(TProtractorState& state, ICursorPosition& cursor, ITickCounter& ticks, IRepeatTimer& timer);

    // The skin in use (it tells which controls move with an arm's end);
    // changes with every skin change. Without one no control follows an arm.
    void SetSkin(const TDexelSkin* skin) { m_skin = skin; }

    void MoveBaseBy(int delta, bool horizontal, bool moveCursor, bool animate);
    void SlideAlongArm(TArm arm, int delta, bool animate, bool moveCursor);
    void StepArmLength(TArm arm, int delta, bool animate, bool moveCursor);
    void RotateArmBy(TArm arm, int delta, bool animate, bool moveCursor);
    void SnapArmTo45(TArm arm, bool upwards, bool animate, bool moveCursor);

    // One tick of the repeat timer.
    void timMoverTimer();

    // The press of a moving control (FlipARect to MoveDownRect) with its
    // step: the first step, the cursor carried along, the repeat started.
    // False for the other controls, which start nothing.
    bool StartControlMotion(TSkinControl control, int step);
    // The button was released: the repeat ends.
    void StopMotion();
    // Whether the repeat timer has taken a step since the command started:
    // the control is held past the first pause.
    bool Repeating() const;

    int MotionKind = kMoveBase;
    qint32 MotionStep = 0;
    qint32 MoveStep = 0;
    bool MoveHorizontal = false;
    qint32 MotionTravel = 0;
    qint32 SlideOriginX = 0;
    qint32 SlideOriginY = 0;
    QPoint CursorPos;
    float CursorRadius = 0.0f;
    float CursorAngle = 0.0f;
    quint32 LastMotionTick = 0;
    // Whether the repeated steps carry the cursor: only when the command that
    // started them did, as the cursor fields are read only then.
    bool MotionMovesCursor = false;

private:
    bool m_repeated = false;

    void StartRepeat(int kind, int thresholdMs, bool moveCursor);
    void CarryCursorAlong(TArm arm, int delta);
    void CarryCursorAround();
    void PlaceCursorOnCircle();
    void PlaceCursorAlong(TArm arm);
    bool CursorMayFollow(TArm arm, int delta) const;
    bool AttachedToBase(TSkinControl control) const;

    TProtractorState& m_state;
    ICursorPosition& m_cursor;
    ITickCounter& m_ticks;
    IRepeatTimer& m_timer;
    const TDexelSkin* m_skin = nullptr;
};
