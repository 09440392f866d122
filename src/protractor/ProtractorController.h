#pragma once

#include "protractor/FrameScheduler.h"
#include "protractor/KeyboardCommands.h"
#include "protractor/MotionCommands.h"
#include "protractor/MouseInteraction.h"
#include "protractor/ProtractorCommands.h"
#include "protractor/ProtractorState.h"
#include "protractor/ProtractorWindow.h"
#include "protractor/Scene.h"
#include "protractor/WindowRelay.h"
#include "settings/DexelOptions.h"
#include "settings/ProgramPaths.h"
#include "settings/SaveFailures.h"
#include "skins/SkinList.h"
#include "units/Measurements.h"

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ICursorPosition;
class IMessageService;
class IKeyState;
class IRepeatTimer;
class ITickCounter;

// What the controller reaches the window and the system through; each one
// outlives the controller.
struct TProtractorServices {
    IProtractorWindow& Window;
    IKeyState& Keys;
    ICursorPosition& Cursor;
    ITickCounter& Ticks;
    IRepeatTimer& Repeat;
    // Tells the user about skins that cannot be shown and settings files
    // that cannot be saved.
    IMessageService& Messages;
};

// Where a finished frame goes: the screen and the window's title.
class IFrameOutput {
public:
    virtual ~IFrameOutput() = default;
    virtual void Present(const QRegion& damage) = 0;
    virtual void ShowTitle(const QString& title) = 0;
};

// The protractor without its window: the options, the unit catalogue, the
// skins, the state and its scene, every command and the mouse and keyboard
// logic, and what each rest of the event loop draws. The window turns its
// events into calls here and passes the frames on; nothing here needs a
// display.
class TProtractorController {
public:
    // How the controller is set up for one run.
    struct TStart {
        QRect Desktop; // the whole desktop, in its own coordinates
        QSize PixelSize; // the scene's size: the window's pixels
        // A later copy of the program leaves the shared files alone.
        bool SavesToFile = true;
        // Where a first start puts the centre, in desktop-bitmap coordinates.
        QPoint FirstStartPlace;
    };

    TProtractorController(const TProgramPaths& paths, const TProtractorServices& services, const TStart& start);
    ~TProtractorController();
    TProtractorController(const TProtractorController&) = delete;
    TProtractorController& operator=(const TProtractorController&) = delete;

    // False when not even the default skin could be shown; the protractor
    // is then unusable and the program should end.
    bool HasSkin() const;
    // Whether a rest of the event loop has anything to draw with.
    bool ReadyToDraw() const { return m_scene->HasLayers() && HasSkin(); }

    // Whether the next rest of the event loop brings a frame.
    bool FrameComing() const { return HasSkin() && m_frames->FrameComing(); }
    // One rest of the event loop: brings the picture up to date, hands it
    // to output, and tells every frame listener once a frame completed.
    // active: whether the window has the focus; primaryScreen: where a
    // protractor that left the desktop is put back (desktop coordinates).
    TFrameScheduler::TTurn AtRest(IFrameOutput& output, bool active, const QRect& primaryScreen);
    // Told after every completed frame, in the order they were added.
    void AddFrameListener(std::function<void()> listener) { m_frameListeners.push_back(std::move(listener)); }

    // The skin list's current skin may have been replaced: everything that
    // holds it takes the new one, and the scene is built anew from it. The
    // commands ask for it through the window they are given.
    void RebuildLayers();
    // Keeps what the protractor shows in the options and saves them and the
    // unit catalogue, as a real close does. A change not drawn yet (a key or
    // a release just before the quit) is kept as well, and a quit in the
    // middle of a drag keeps the angle the arm shows, as a release would.
    void SaveAll();

    TProtractorState& State() { return m_state; }
    TDexelOptions& Options() { return *m_options; }
    TMeasurements& Units() { return *m_units; }
    TSkinList& Skins() { return *m_skins; }
    TScene& Scene() { return *m_scene; }
    TMouseInteraction& Mouse() { return *m_mouse; }
    TMotionCommands& Motion() { return *m_motion; }
    TKeyboardCommands& Keyboard() { return *m_keyboard; }
    TProtractorCommands& Commands() { return *m_commands; }
    IProtractorWindow& Window() { return m_window; }
    const TProgramPaths& Paths() const { return m_paths; }

private:
    TProgramPaths m_paths;
    IProtractorWindow& m_window;
    TWindowRelay m_relay; // what the commands, the mouse and the keys reach the window through
    bool m_savesToFile;
    TSaveFailures m_saveFailures;
    std::unique_ptr<TDexelOptions> m_options;
    std::unique_ptr<TMeasurements> m_units;
    TProtractorState m_state;
    std::unique_ptr<TSkinList> m_skins;
    std::unique_ptr<TScene> m_scene;
    std::unique_ptr<TFrameScheduler> m_frames;
    std::unique_ptr<TMotionCommands> m_motion;
    std::unique_ptr<TProtractorCommands> m_commands;
    std::unique_ptr<TMouseInteraction> m_mouse;
    std::unique_ptr<TKeyboardCommands> m_keyboard;
    std::vector<std::function<void()>> m_frameListeners;
};
