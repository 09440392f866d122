/*
 * Decides at each rest of the event loop whether to build a new frame or only present the last one
 * again, and packs the outcome into a TTurn for the window. A dirty state runs UpdateFrame, at
 * most twice while it stays dirty, keeping the last presented update's damage and title. Otherwise
 * the scene is presented again when looks changed or the active state differs from how it was
 * drawn.
 */
#include "protractor/FrameScheduler.h"

#include "protractor/ProtractorFrame.h"
#include "protractor/ProtractorState.h"
#include "protractor/Scene.h"

TFrameScheduler::TFrameScheduler(TProtractorState& state, TScene& scene, TDexelOptions& options,
                                 const TMeasurements& units)
    : m_state(state)
    , m_scene(scene)
    , m_options(options)
    , m_units(units)
{ }

bool TFrameScheduler::FrameComing() const
{
    return m_state.SceneDirty && m_scene.HasLayers();
}

TFrameScheduler::TTurn TFrameScheduler::AtRest(TDexelSkin& skin, bool active, bool presentPending,
                                               const QRect& primaryScreen)
{
    TTurn turn;
    if (m_state.SceneDirty) {
        // A protractor that had left the desktop is put back and drawn in
        // the same turn.
        for (int attempt = 0; attempt < 2 && m_state.SceneDirty; ++attempt) {
            const TSceneUpdate update = UpdateFrame(m_scene, m_state, m_options, m_units, skin, active, primaryScreen);
            if (!update.Presented) continue;
            turn.Present = true;
            turn.Damage = update.Damage;
            turn.TitleLine = update.TitleLine;
            turn.Updated = true;
        }
    } else if (presentPending || active == m_scene.DrawnInactive()) {
        turn.Present = true;
        turn.Damage = m_scene.Present(m_options, active);
    }
    return turn;
}
