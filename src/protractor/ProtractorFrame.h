#pragma once

#include <QRect>
#include <QRegion>
#include <QString>

class TDexelOptions;
class TDexelSkin;
class TMeasurements;
class TProtractorState;
class TScene;

// What one frame did, for the window to pass on.
struct TSceneUpdate {
    // False when the protractor had left the desktop and was put back in the
    // middle of the screen instead; nothing was presented then.
    bool Presented = false;
    // The desktop pixels whose presented value changed.
    QRegion Damage;
    // "Gyrolan " + measurement + " " + unit name; empty while the user types.
    QString TitleLine;
};

// One frame of a dirty state: Refresh, the scene draws the state, and the
// state drawn is mirrored into the options. A protractor with no pixel left
// on the desktop (a monitor went away, or the keyboard moved it off) is put
// back in the middle of primaryScreen (desktop coordinates) instead and stays
// dirty, for the next frame to draw.
TSceneUpdate UpdateFrame(TScene& scene, TProtractorState& state, TDexelOptions& options, const TMeasurements& units,
                         TDexelSkin& skin, bool active, const QRect& primaryScreen);
