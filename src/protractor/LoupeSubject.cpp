/*
 * Translates motion commands and changes of the protractor's state into the part the loupe shows.
 * TPartsPlace takes a copy of the movable parts, and MovedPart compares two copies to find which
 * of those parts a command moved.
 */
#include "protractor/LoupeSubject.h"

#include "protractor/MotionCommands.h"

std::optional<TArm> ArmOf(TLoupeSubject subject)
{
    switch (subject) {
    case TLoupeSubject::ArmA: return TArm::A;
    case TLoupeSubject::ArmB: return TArm::B;
    case TLoupeSubject::Centre: break;
    }
    return std::nullopt;
}

TLoupeSubject SubjectOfMotion(int motionKind)
{
    switch (motionKind) {
    case TMotionCommands::kExtendA:
    case TMotionCommands::kTurnA: return TLoupeSubject::ArmA;
    case TMotionCommands::kExtendB:
    case TMotionCommands::kTurnB: return TLoupeSubject::ArmB;
    // Slides and base moves keep the loupe on the centre, because they move the whole protractor.
    default: return TLoupeSubject::Centre; // the base moves, or slides along an arm
    }
}

TPartsPlace TPartsPlace::Of(const TProtractorState& state)
{
    TPartsPlace p;
    p.Centre = state.Centre();
    p.AngleA = state.AngleA;
    p.AngleB = state.AngleB;
    p.LengthA = state.LengthA;
    p.LengthB = state.LengthB;
    return p;
}

std::optional<TLoupeSubject> MovedPart(const TPartsPlace& before, const TPartsPlace& after)
{
    // The checks run in order, so a step that moves both the centre and an arm reports the centre.
    if (before.Centre != after.Centre) return TLoupeSubject::Centre;
    if (before.AngleA != after.AngleA || before.LengthA != after.LengthA) return TLoupeSubject::ArmA;
    if (before.AngleB != after.AngleB || before.LengthB != after.LengthB) return TLoupeSubject::ArmB;
    return std::nullopt;
}
