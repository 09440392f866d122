#pragma once

#include <QRect>
#include <QRegion>
#include <QString>

class TDexelOptions;
class TDexelSkin;
class TMeasurements;
class TProtractorState;
class TScene;

// What the protractor draws each time the event loop comes to rest: a
// changed state is brought up to date in one frame, however many changes
// came since the last one, and a mere change of looks (hover, focus) is
// presented without a new frame. The window only passes on the result, so
// this runs and is tested without a display.
class TFrameScheduler {
public:
    struct TTurn {
        bool Present = false; // Damage is to be shown
        QRegion Damage;
        QString TitleLine; // empty: the title stays
        bool Updated = false; // a frame completed: OnUpdate follows
    };

    TFrameScheduler(TProtractorState& state, TScene& scene, TDexelOptions& options, const TMeasurements& units);

    // Whether the next rest of the event loop brings a frame, and with it
    // the announcement of what changed.
    bool FrameComing() const;

    // One rest of the event loop. presentPending: looks changed that the
    // last frame did not present; primaryScreen: where a protractor that
    // left the desktop is put back (desktop coordinates).
    TTurn AtRest(TDexelSkin& skin, bool active, bool presentPending, const QRect& primaryScreen);

private:
    TProtractorState& m_state;
    TScene& m_scene;
    TDexelOptions& m_options;
    const TMeasurements& m_units;
};
