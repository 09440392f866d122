#pragma once

#include "protractor/ProtractorState.h"

#include <QPointF>

#include <optional>

// The part of the protractor the loupe shows while it moves: the centre
// when the base moves, an arm's end when that arm turns or changes length.
enum class TLoupeSubject { Centre, ArmA, ArmB };

// The arm a subject stands for; nothing for the centre.
std::optional<TArm> ArmOf(TLoupeSubject subject);

// The part a repeating motion command moves (TMotionCommands::MotionKind).
TLoupeSubject SubjectOfMotion(int motionKind);

// Where the movable parts are, to tell afterwards which of them a command moved.
struct TPartsPlace {
    QPointF Centre;
    float AngleA = 0, AngleB = 0, LengthA = 0, LengthB = 0;
    static TPartsPlace Of(const TProtractorState& state);
};

// The part that moved between two places: the centre before an arm, arm A
// before arm B; nothing when nothing moved.
std::optional<TLoupeSubject> MovedPart(const TPartsPlace& before, const TPartsPlace& after);
