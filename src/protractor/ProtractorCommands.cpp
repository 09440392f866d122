/*
 * Turns each protractor command into changes of the shared state, the options, the unit catalogue
 * and the skin list, and asks the window for whatever only it can do. Most commands only set
 * SceneDirty and leave the drawing to the next redraw. Commands that change what the menu marks
 * then tell the single change listener. Boolean options go through a table that pairs each option
 * with its field, its window action and the window command that action needs. Slow work on units
 * and skins runs under TBusy, which keeps the hourglass up until its scope ends.
 */
#include "protractor/ProtractorCommands.h"

#include "protractor/ProtractorGeometry.h"
#include "protractor/ProtractorWindow.h"
#include "settings/DexelOptions.h"
#include "skins/SkinList.h"
#include "skins/SkinMessages.h"
#include "units/Measurements.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// Each option: the field it keeps, what the window does once it changed
// (if anything), the window command it needs, and whether the protractor
// must be drawn again.
struct TOptionRow {
    TOption option;
    // A pointer to member, so one body of Option and SetOption reads and writes any of the flags.
    bool TDexelOptions::*field;
    void (IProtractorWindow::*apply)();
    std::optional<TWindowCommand> needs;
    bool redraw;
};

// Every TOption has exactly one row here, and RowOf relies on that; a new option needs a new row
// as well.
const TOptionRow kOptionRows[] = {
    {TOption::StayOnTop, &TDexelOptions::StayOnTop, &IProtractorWindow::ApplyStayOnTop, std::nullopt, true},
    {TOption::ColorBars, &TDexelOptions::ColorBars, &IProtractorWindow::RebuildLayers, std::nullopt, false},
    {TOption::Tooltips, &TDexelOptions::Tooltips, nullptr, std::nullopt, false},
    {TOption::RunAtStart, &TDexelOptions::RunAtStart, &IProtractorWindow::ApplyRunAtStart, TWindowCommand::RunAtStart,
     false},
    {TOption::HideSplash, &TDexelOptions::HideSplash, nullptr, std::nullopt, false},
    {TOption::StickyAngle, &TDexelOptions::StickyAngle, nullptr, std::nullopt, false},
    {TOption::LinkAngles, &TDexelOptions::LinkAngles, nullptr, std::nullopt, false},
    {TOption::Quality, &TDexelOptions::Quality, &IProtractorWindow::RebuildLayers, std::nullopt, false},
    {TOption::Loupe, &TDexelOptions::Loupe, &IProtractorWindow::ApplyLoupe, std::nullopt, false},
};

const TOptionRow& RowOf(TOption option)
{
    // A linear search over the rows; because the table lists every TOption, the result is never
    // the end iterator.
    return *std::find_if(std::begin(kOptionRows), std::end(kOptionRows),
                         [option](const TOptionRow& row) { return row.option == option; });
}

// The hourglass for the length of a slow command, also when it throws.
class TBusy {
public:
    explicit TBusy(IProtractorWindow& window)
        : m_window(window)
    {
        m_window.SetBusy(true);
    }
    // Runs on every exit from the scope, including an exception thrown by the command, so the
    // hourglass is always taken down.
    ~TBusy() { m_window.SetBusy(false); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    IProtractorWindow& m_window;
};

} // namespace

TProtractorCommands::TProtractorCommands(TProtractorState& state, TDexelOptions& options, TMeasurements& units,
                                         std::unique_ptr<TSkinList>& skins, const TProgramPaths& paths,
                                         IProtractorWindow& window, IMessageService& messages)
    : m_state(state)
    , m_options(options)
    , m_units(units)
    , m_skins(skins)
    , m_paths(paths)
    , m_window(window)
    , m_messages(messages)
{ }

void TProtractorCommands::Changed(TCommandChange change)
{
    if (m_changed) m_changed(change);
}

bool TProtractorCommands::Option(TOption option) const
{
    return m_options.*RowOf(option).field;
}

void TProtractorCommands::SetOption(TOption option, bool on)
{
    const TOptionRow& row = RowOf(option);
    // Saved at once: unlike the opacity, a switch reaches the options file as soon as it is
    // turned.
    m_options.*row.field = on;
    m_options.Save();
    Changed(TCommandChange::Checks);
    // Example: RunAtStart is applied only where the window supports TWindowCommand::RunAtStart,
    // while Tooltips, HideSplash, StickyAngle and LinkAngles have no action and only change the
    // stored flag.
    if (row.apply && (!row.needs || m_window.Supports(*row.needs))) (m_window.*row.apply)();
    // Only StayOnTop marks the scene dirty; ColorBars and Quality rebuild the layers instead.
    if (row.redraw) m_state.SceneDirty = true;
}

void TProtractorCommands::SwapAngles()
{
    m_state.SwapAngles();
}

void TProtractorCommands::SetArmAngle(TArm arm, float degrees)
{
    m_state.AngleOf(arm) = degrees;
    m_state.SceneDirty = true;
}

void TProtractorCommands::SetArmLength(TArm arm, float length)
{
    m_state.LengthOf(arm) = length;
    m_state.SceneDirty = true;
}

void TProtractorCommands::MoveBaseTo(int x, int y)
{
    m_state.BaseX = x;
    m_state.BaseY = y;
    m_state.SceneDirty = true;
}

void TProtractorCommands::Redraw()
{
    m_state.SceneDirty = true;
}

void TProtractorCommands::CenterOnScreen()
{
    m_state.CenterOnScreen(m_window.PrimaryScreenRect());
    Changed(TCommandChange::Checks);
}

void TProtractorCommands::SetZeroAngle(bool on)
{
    // The zero becomes the angle from arm A to arm B in [0, 360). For example, A at 350 and B at
    // 20 give NormalizeAngle(20 - 350) = NormalizeAngle(-330) = 30.
    m_state.ZeroAngle = on ? NormalizeAngle(NormalizeAngle(m_state.AngleB) - NormalizeAngle(m_state.AngleA)) : 0.0f;
    m_state.SceneDirty = true;
    Changed(TCommandChange::Checks);
}

std::optional<double> TProtractorCommands::FitArmToEdge(TArm arm, TFitFailure* why)
{
    const TBeneathFit<double> edge = m_window.EdgeBeneathArm(arm);
    if (!edge.Found) {
        if (why) *why = edge.Failure;
        // The hint sits halfway between the centre and the arm's slide point, beside the arm that
        // was being fitted.
        const QPointF middle = (m_state.Centre() + m_state.SlidePoint(arm)) / 2;
        m_window.ShowTooltipNow(FitFailureHint(edge.Failure, false), middle.toPoint());
        return std::nullopt;
    }
    m_state.AngleOf(arm) = float(*edge.Found);
    m_state.SceneDirty = true;
    // Returns the stored float widened, not the edge's double, so the caller sees the angle
    // exactly as it is kept.
    return double(m_state.AngleOf(arm));
}

std::optional<TCornerBeneath> TProtractorCommands::FitCorner(TFitFailure* why)
{
    const TBeneathFit<TCornerBeneath> corner = m_window.CornerBeneathCentre();
    if (!corner.Found) {
        if (why) *why = corner.Failure;
        m_window.ShowTooltipNow(FitFailureHint(corner.Failure, true), m_state.Centre().toPoint() + QPoint(16, 16));
        return std::nullopt;
    }
    TCornerBeneath found = *corner.Found;
    // The window sits on whole pixels: the centre goes to the vertex's pixel.
    m_state.BaseX = int(std::lround(found.Vertex.x())) - m_state.BasePivot.x();
    // Example: a vertex at (100.6, 50.4) with BasePivot (40, 40) gives BaseX = 101 - 40 = 61 and
    // BaseY = 50 - 40 = 10, while the returned vertex stays sub-pixel.
    m_state.BaseY = int(std::lround(found.Vertex.y())) - m_state.BasePivot.y();
    m_state.AngleA = float(found.AngleA);
    m_state.AngleB = float(found.AngleB);
    m_state.SceneDirty = true;
    // The returned angles are replaced by the stored floats, so ShowFittedCorner and the caller
    // get what the state actually holds.
    found.AngleA = double(m_state.AngleA);
    found.AngleB = double(m_state.AngleB);
    m_window.ShowFittedCorner(found);
    return found;
}

QString TProtractorCommands::FitFailureHint(TFitFailure failure, bool corner)
{
    switch (failure) {
    case TFitFailure::NoScreen:
        return QCoreApplication::translate("TProtractorCommands", "此处无法读取屏幕");
    case TFitFailure::ScreenTooSlow:
        return QCoreApplication::translate("TProtractorCommands", "未能及时读取屏幕");
    case TFitFailure::AwaitingPermission:
        return QCoreApplication::translate("TProtractorCommands", "正在等待桌面允许读取屏幕，请稍后再试");
    case TFitFailure::NothingFound:
        // NothingFound falls through to the hint that depends on whether a corner or an edge was
        // sought.
        break;
    }
    return corner ? QCoreApplication::translate("TProtractorCommands", "中心附近没有角")
                  : QCoreApplication::translate("TProtractorCommands", "臂下没有直边");
}

void TProtractorCommands::SelectUnit(int index, TUnitSelection effect)
{
    // Scripts skip the hourglass, the redraw flag and the menu refresh.
    if (effect == TUnitSelection::SelectionOnly) {
        m_units.SelectUnit(index);
        return;
    }
    TBusy busy(m_window);
    m_units.SelectUnit(index);
    m_state.SceneDirty = true;
    // The mark follows what the catalogue took, not merely what was asked.
    Changed(TCommandChange::Checks);
}

void TProtractorCommands::ShowCustomUnitsDialog()
{
    if (m_window.Supports(TWindowCommand::CustomUnits)) m_window.ShowCustomUnitsDialog();
}

void TProtractorCommands::UnitsChanged()
{
    Changed(TCommandChange::UnitCatalogue);
    // Reported as UnitCatalogue rather than Checks, because units were added, removed or renamed,
    // not merely selected.
    m_state.SceneDirty = true;
}

QString TProtractorCommands::SelectSkin(int index)
{
    // Taken before the load so that a failed load can be told apart from choosing the current skin
    // again; without a list it is 0.
    const int before = m_skins ? m_skins->SelectedIndex : 0;
    {
        TBusy busy(m_window);
        if (m_skins) {
            m_skins->SelectSkinIndex(index);
            if (m_skins->SelectedIndex >= 0 && m_skins->SelectedIndex < m_skins->SkinPaths.size())
                m_options.skinPath = m_skins->SkinPaths[m_skins->SelectedIndex];
            // The options are saved even when the selection is out of range, and skinPath then
            // keeps its old value.
            m_options.Save();
        }
        // Marks what the list holds now: a skin that failed to load leaves
        // the previous one current and checked.
        Changed(TCommandChange::Checks);
        // Rebuilt inside the hourglass scope, so the busy cursor also lasts through building the
        // new layers.
        m_window.RebuildLayers();
    }
    // A different skin of the list that did not become current failed to load.
    if (m_skins && index >= 0 && index < m_skins->SkinPaths.size() && index != before
        && m_skins->SelectedIndex != index)
        return SkinProblemText();
    // Also empty when the current skin is reselected or the index is outside the list. Example:
    // with skin 2 current, picking skin 5 that fails to load leaves SelectedIndex at 2, so the
    // problem text is returned instead.
    return {};
}

void TProtractorCommands::ReloadSkin()
{
    if (m_skins) m_skins->ReloadCurrentSkin();
    m_window.RebuildLayers();
}

void TProtractorCommands::NextArmColour(TArm arm)
{
    TDexelSkin* skin = m_skins ? m_skins->CurrentSkin.get() : nullptr;
    if (!skin) return;
    if (arm == TArm::A) {
        skin->NextSlideAColor();
        // Stored in the options only, without saving; RescanSkins hands it back to a newly loaded
        // skin.
        m_options.SelectedSlideAColor = skin->SlideAColorIndex;
    } else {
        skin->NextSlideBColor();
        m_options.SelectedSlideBColor = skin->SlideBColorIndex;
    }
    m_window.RebuildLayers();
}

void TProtractorCommands::RescanSkins()
{
    if (!m_skins || m_skins->SkinFolderChanged()) {
        // Assigned through the reference, so the controller that owns the pointer sees the new
        // list as well.
        m_skins = std::make_unique<TSkinList>(m_paths.SkinFolders(), m_options.skinPath, m_paths.DefaultSkinFile(),
                                              m_messages);
        Changed(TCommandChange::SkinList);
        // The new list loaded its own current skin object; whatever drew or
        // hit-tested the old one must move to it, even when it is the same skin.
        m_window.RebuildLayers();
    }
    // Runs on every rescan, not only after a replacement, so the current skin always carries the
    // colours the options hold.
    if (m_skins && m_skins->CurrentSkin) {
        m_skins->CurrentSkin->SlideAColorIndex = m_options.SelectedSlideAColor;
        m_skins->CurrentSkin->SlideBColorIndex = m_options.SelectedSlideBColor;
    }
}

int TProtractorCommands::OpacityPercent() const
{
    // Example: Transparency 30 reads as 70 percent opaque.
    return 100 - m_options.Transparency;
}

void TProtractorCommands::SetOpacityPercent(int percent)
{
    // Example: 130 clamps to 100 and stores Transparency 0, while 30 stores 70.
    m_options.Transparency = 100 - std::clamp(percent, 0, 100);
    // The opacity is applied when presenting: a redraw is enough, no need to
    // rebuild the layers (the transparency slider calls this at every step).
    m_state.SceneDirty = true;
}

void TProtractorCommands::ShowHelp()
{
    m_window.ShowHelp();
}

void TProtractorCommands::ShowAboutThisSkin()
{
    m_window.ShowAboutThisSkin();
}

void TProtractorCommands::ShowTransparency()
{
    m_window.ShowTransparency();
}

void TProtractorCommands::LaunchMagnifier()
{
    m_window.LaunchMagnifier();
}

void TProtractorCommands::OpenWebLink(const QString& action)
{
    m_window.OpenWebLink(action);
}

void TProtractorCommands::Quit()
{
    m_window.CloseForGood();
}

void TProtractorCommands::HideOrClose()
{
    m_window.HideOrClose();
}

void TProtractorCommands::HideToTray()
{
    m_window.HideToTray();
}

void TProtractorCommands::RestoreFromTray()
{
    m_window.RestoreFromTray();
}

void TProtractorCommands::StartSecondCopy()
{
    m_window.StartSecondCopy();
}
