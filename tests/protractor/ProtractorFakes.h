/*
 * Each fake keeps its state in public fields that a test sets before acting and reads afterwards.
 * Every override either returns one of those fields or counts or records the call, so nothing
 * changes unless a test or the code under test writes it. The window's two fit queries hand back
 * whatever edge or corner a test has put in, together with fitFailure, and they log every request.
 * ShippedSkins builds a skin list straight from the source tree's data folder.
 */
#pragma once

// Stand-ins for the window and the services around the protractor logic,
// shared by the protractor, app and automation tests.

#include "protractor/ProtractorWindow.h"
#include "services/CursorPosition.h"
#include "services/RepeatTimer.h"
#include "services/TickCounter.h"
#include "settings/DexelOptions.h"
#include "skins/SkinList.h"
#include "support/ServiceFakes.h"

#include <QCursor>
#include <QGuiApplication>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

class FakeCursor : public ICursorPosition {
public:
    // Pos keeps returning this point until SetPos or the test itself overwrites it.
    QPoint at{400, 300};
    // Counts every SetPos call, even one that leaves the position unchanged.
    int moves = 0;
    QPoint Pos() const override { return at; }
    void SetPos(QPoint p) override
    {
        at = p;
        ++moves;
    }
};

class FakeClock : public ITickCounter {
public:
    // The clock never advances by itself; a test moves time by assigning a new value to t.
    quint32 t = 100000;
    quint32 Now() const override { return t; }
};

// Behaves like a periodic timer driven by the fake clock: a tick comes each
// time a whole interval has passed since the start or the previous tick.
class FakeTimer : public IRepeatTimer {
public:
    bool active = false;
    int interval = 10;
    int thresholdMs = 0;
    // Start and Stop are counted on every call, even when the timer is already in the requested
    // state.
    int starts = 0;
    int stops = 0;
    int sinceTick = 0;
    // A repeated Start counts again and sets sinceTick back to zero.
    void Start(int intervalMs, int thresholdMs_) override
    {
        active = true;
        interval = intervalMs;
        thresholdMs = thresholdMs_;
        sinceTick = 0;
        ++starts;
    }
    void Stop() override
    {
        active = false;
        ++stops;
    }
    // Changes only the interval, leaving active and sinceTick as they are.
    void SetInterval(int ms) override { interval = ms; }
    // Before any Start this returns the initial 0.
    int Threshold() const override { return thresholdMs; }
    bool IsActive() const override { return active; }
};

// Every window command supported.
inline const std::set<TWindowCommand> kAllWindowCommands = {
    TWindowCommand::CustomUnits, TWindowCommand::AboutThisSkin, TWindowCommand::MoreSkins, TWindowCommand::Transparency,
    TWindowCommand::Magnifier,   TWindowCommand::Help,          TWindowCommand::WebSite,   TWindowCommand::RunAtStart,
};

// A protractor window that records what it is asked.
class FakeProtractorWindow : public IProtractorWindow {
public:
    // A test erases commands from this copy to make Supports return false for them.
    std::set<TWindowCommand> supported = kAllWindowCommands;
    // When set, the run-at-start entry written is recorded from it.
    const TDexelOptions* options = nullptr;
    // This is what HiddenInTray reports; HideToTray and RestoreFromTray only count and never
    // change it.
    bool hidden = false;
    // The throw comes after the count and onRebuild have run, so rebuilds and busyAtRebuild still
    // record the failed attempt.
    bool throwOnRebuild = false;
    std::function<void()> onRebuild;
    // Left empty, a query reports nothing found, and fitFailure gives the reason.
    std::optional<double> edge; // what the desktop beneath shows
    std::optional<TCornerBeneath> corner;
    // Why nothing was found, when nothing was.
    TFitFailure fitFailure = TFitFailure::NothingFound;
    int cornerAsks = 0;
    std::vector<TCornerBeneath> cornersShown;
    QRect primaryScreen{0, 0, 1000, 800};
    QString clipboard;

    int helps = 0, customUnits = 0, aboutSkin = 0, transparency = 0, magnifier = 0;
    int closes = 0, hideOrCloses = 0, trayHides = 0, restores = 0, copies = 0;
    int stayOnTops = 0, loupes = 0, rebuilds = 0, menus = 0;
    int cursor = 0, cursorCalls = 0;
    // SetBusy adds one for on and subtracts one for off, so balanced pairs cancel out; a positive
    // value means busy is still set.
    int busy = 0;
    // Shows whether busy was positive at the most recent rebuild only.
    bool busyAtRebuild = false;
    QStringList links, errors, tooltips;
    QList<bool> runAtStart;
    QList<TArm> edgeAsks;

    bool Supports(TWindowCommand command) const override { return supported.count(command) > 0; }
    void ShowHelp() override { ++helps; }
    void ShowCustomUnitsDialog() override { ++customUnits; }
    void ShowAboutThisSkin() override { ++aboutSkin; }
    void ShowTransparency() override { ++transparency; }
    void LaunchMagnifier() override { ++magnifier; }
    void OpenWebLink(const QString& action) override { links << action; }
    void ShowError(const QString& text) override { errors << text; }
    void CloseForGood() override { ++closes; }
    void HideOrClose() override { ++hideOrCloses; }
    void HideToTray() override { ++trayHides; }
    void RestoreFromTray() override { ++restores; }
    bool HiddenInTray() const override { return hidden; }
    void StartSecondCopy() override { ++copies; }
    QRect PrimaryScreenRect() const override { return primaryScreen; }
    void ApplyStayOnTop() override { ++stayOnTops; }
    void ApplyRunAtStart() override
    {
        // Without options the call leaves no trace at all.
        if (options) runAtStart << options->RunAtStart;
    }
    void ApplyLoupe() override { ++loupes; }
    void RebuildLayers() override
    {
        ++rebuilds;
        busyAtRebuild = busy > 0;
        if (onRebuild) onRebuild();
        if (throwOnRebuild) throw std::runtime_error("rebuild failed");
    }
    void SetBusy(bool on) override { busy += on ? 1 : -1; }
    void SetCursorId(int id) override
    {
        cursor = id;
        ++cursorCalls;
    }
    void ShowTooltipNow(const QString& text, const QPoint&) override { tooltips << text; }
    void ShowContextMenu(const QPoint&) override { ++menus; }
    QString ClipboardText() const override { return clipboard; }
    void SetClipboardText(const QString& text) override { clipboard = text; }
    TBeneathFit<double> EdgeBeneathArm(TArm arm) override
    {
        // Every arm asked about is logged, and fitFailure is returned even when edge holds a
        // value.
        edgeAsks << arm;
        return {edge, fitFailure};
    }
    TBeneathFit<TCornerBeneath> CornerBeneathCentre() override
    {
        ++cornerAsks;
        return {corner, fitFailure};
    }
    void ShowFittedCorner(const TCornerBeneath& shown) override { cornersShown.push_back(shown); }
};

// The shipped skins, with the default one current; messages hears what
// they tell.
inline std::unique_ptr<TSkinList> ShippedSkins(IMessageService& messages)
{
    return std::make_unique<TSkinList>(QStringLiteral(GYROLAN_SOURCE_DIR "/data/skins"), QString(),
                                       QStringLiteral(GYROLAN_SOURCE_DIR "/data/default/default.ini"), messages);
}
