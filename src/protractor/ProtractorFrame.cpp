/*
 * Draws one frame: refreshes the state to get the title, lets the scene draw it, and only when
 * some of it stayed on the desktop clears SceneDirty and copies the state into the options;
 * otherwise it recentres and reports nothing presented.
 */
#include "protractor/ProtractorFrame.h"

#include "protractor/ProtractorRefresh.h"
#include "protractor/ProtractorState.h"
#include "protractor/Scene.h"

TSceneUpdate UpdateFrame(TScene& scene, TProtractorState& state, TDexelOptions& options, const TMeasurements& units,
                         TDexelSkin& skin, bool active, const QRect& primaryScreen)
{
    TSceneUpdate result;
    if (!scene.HasLayers()) return result;
    const QString title = Refresh(state, units);
    const TSceneDamage drawn = scene.UpdateScene(state, options, skin, active);
    if (!drawn.OnDesktop) {
        state.CenterOnScreen(primaryScreen);
        return result;
    }
    state.SceneDirty = false;
    state.StoreInto(options);
    result.Presented = true;
    result.Damage = drawn.Damage;
    result.TitleLine = title;
    return result;
}
