/*
 * Builds and wires every part of the protractor for one run, and drives each rest of the event
 * loop. The constructor makes the options, units, state, skins, scene, frame scheduler and command
 * objects in dependency order. The commands, mouse and keys get the relay instead of the window,
 * and the relay's callback reaches RebuildLayers here. RebuildLayers hands the current skin to the
 * motion commands and the scene and replaces the frame scheduler. SaveAll writes the options, and
 * the unit catalogue only for a copy that saves to file.
 */
#include "protractor/ProtractorController.h"

#include "services/MessageService.h"

TProtractorController::TProtractorController(const TProgramPaths& paths, const TProtractorServices& services,
                                             const TStart& start)
    : m_paths(paths)
    , m_window(services.Window)
    , m_relay(services.Window, [this] { RebuildLayers(); })
    , m_savesToFile(start.SavesToFile)
    , m_saveFailures([&messages = services.Messages](const QString& text) {
        messages.ShowMessage(text, IMessageService::Severity::Warning);
    })
{
    m_options = std::make_unique<TDexelOptions>(paths.OptionsFile(), paths.DefaultSkinFile());
    // An installed program reads the shipped units file plus the user's file; otherwise the
    // catalogue comes from the data folder plus the user's file.
    m_units = paths.IsInstalled() ? std::make_unique<TMeasurements>(
                  TMeasurements::TInstalledStores{paths.ShippedUnitsFile(), paths.UserUnitsFile()})
                                  : std::make_unique<TMeasurements>(paths.DataFolder(), paths.UserUnitsFile());
    m_options->SavesToFile = m_savesToFile;
    m_options->SaveFailures = &m_saveFailures;
    m_units->SetSaveFailures(&m_saveFailures);
    // On the first run the start place is written and saved before LoadFrom reads the options into
    // the state.
    if (m_options->FirstTime) {
        m_options->FirstTime = false;
        m_options->X = start.FirstStartPlace.x();
        m_options->Y = start.FirstStartPlace.y();
        m_options->Save();
    }

    m_state.Options = m_options.get();
    m_state.Keys = &services.Keys;
    m_state.LoadFrom(*m_options);

    m_skins = std::make_unique<TSkinList>(paths.SkinFolders(), m_options->skinPath, paths.DefaultSkinFile(),
                                          services.Messages);
    m_state.MaxArmLength = TProtractorState::ComputeMaxArmLength(m_options->MaxLength, start.Desktop.width(),
                                                                 start.Desktop.height());

    // The scene composes straight into what the window pushes to the server.
    m_scene = std::make_unique<TScene>(start.PixelSize, TScene::TPresentation::OnDemand);
    if (HasSkin()) m_scene->RebuildLayers(*m_skins->CurrentSkin, *m_options, m_state);
    m_frames = std::make_unique<TFrameScheduler>(m_state, *m_scene, *m_options, *m_units);

    m_motion = std::make_unique<TMotionCommands>(m_state, services.Cursor, services.Ticks, services.Repeat);
    m_motion->SetSkin(m_skins->CurrentSkin.get());
    m_commands = std::make_unique<TProtractorCommands>(m_state, *m_options, *m_units, m_skins, m_paths, m_relay,
                                                       services.Messages);
    m_mouse = std::make_unique<TMouseInteraction>(m_state, *m_scene, *m_options, *m_motion, *m_commands, m_relay);
    m_keyboard = std::make_unique<TKeyboardCommands>(m_state, *m_motion, *m_mouse, *m_units, *m_options, *m_commands,
                                                     m_relay);
}

TProtractorController::~TProtractorController() = default;

bool TProtractorController::HasSkin() const
{
    return m_skins && m_skins->CurrentSkin && !m_skins->CurrentSkin->ImageFailed;
}

TFrameScheduler::TTurn TProtractorController::AtRest(IFrameOutput& output, bool active, const QRect& primaryScreen)
{
    // Nothing is drawn, and an empty turn is returned, until the scene has layers and a skin.
    if (!ReadyToDraw()) return {};
    const TFrameScheduler::TTurn turn = m_frames->AtRest(*m_skins->CurrentSkin, active, m_mouse->PresentPending,
                                                         primaryScreen);
    if (turn.Present) {
        output.Present(turn.Damage);
        // Cleared only after a present, so a present the mouse asked for survives turns that
        // showed nothing.
        m_mouse->PresentPending = false;
    }
    if (!turn.TitleLine.isEmpty()) output.ShowTitle(turn.TitleLine);
    if (turn.Updated) {
        for (const auto& listener : m_frameListeners)
            listener();
    }
    return turn;
}

void TProtractorController::RebuildLayers()
{
    if (m_motion) m_motion->SetSkin(m_skins->CurrentSkin.get());
    if (HasSkin()) m_scene->RebuildLayers(*m_skins->CurrentSkin, *m_options, m_state);
    // A fresh scheduler each time, bound to the rebuilt scene.
    m_frames = std::make_unique<TFrameScheduler>(m_state, *m_scene, *m_options, *m_units);
}

void TProtractorController::SaveAll()
{
    // Ending the drag first keeps the angle a dragged arm shows, and StoreInto then copies the
    // state even when no frame has drawn it yet.
    m_state.EndDrag();
    m_state.StoreInto(*m_options);
    m_options->Save();
    if (m_savesToFile) m_units->SaveCatalogue();
}
