#pragma once

#include "protractor/ProtractorWindow.h"

#include <functional>

// The window as the controller's commands, mouse and keys see it: every
// request goes on to the window, but a rebuild of the layers is the
// controller's own work (its scene, its frames) before the window hears of
// it, so the controller stays whole without a window that calls it back.
class TWindowRelay final : public IProtractorWindow {
public:
    TWindowRelay(IProtractorWindow& window, std::function<void()> rebuildLayers)
        : m_window(window)
        , m_rebuildLayers(std::move(rebuildLayers))
    { }

    bool Supports(TWindowCommand command) const override { return m_window.Supports(command); }
    void ShowHelp() override { m_window.ShowHelp(); }
    void ShowCustomUnitsDialog() override { m_window.ShowCustomUnitsDialog(); }
    void ShowAboutThisSkin() override { m_window.ShowAboutThisSkin(); }
    void ShowTransparency() override { m_window.ShowTransparency(); }
    void LaunchMagnifier() override { m_window.LaunchMagnifier(); }
    void OpenWebLink(const QString& action) override { m_window.OpenWebLink(action); }
    void ShowError(const QString& text) override { m_window.ShowError(text); }
    void CloseForGood() override { m_window.CloseForGood(); }
    void HideOrClose() override { m_window.HideOrClose(); }
    void HideToTray() override { m_window.HideToTray(); }
    void RestoreFromTray() override { m_window.RestoreFromTray(); }
    bool HiddenInTray() const override { return m_window.HiddenInTray(); }
    void StartSecondCopy() override { m_window.StartSecondCopy(); }
    QRect PrimaryScreenRect() const override { return m_window.PrimaryScreenRect(); }
    void ApplyStayOnTop() override { m_window.ApplyStayOnTop(); }
    void ApplyRunAtStart() override { m_window.ApplyRunAtStart(); }
    void ApplyLoupe() override { m_window.ApplyLoupe(); }
    void RebuildLayers() override
    {
        m_rebuildLayers();
        m_window.RebuildLayers();
    }
    void SetBusy(bool busy) override { m_window.SetBusy(busy); }
    void SetCursorId(int id) override { m_window.SetCursorId(id); }
    void ShowTooltipNow(const QString& text, const QPoint& at) override { m_window.ShowTooltipNow(text, at); }
    void ShowContextMenu(const QPoint& at) override { m_window.ShowContextMenu(at); }
    QString ClipboardText() const override { return m_window.ClipboardText(); }
    void SetClipboardText(const QString& text) override { m_window.SetClipboardText(text); }
    TBeneathFit<double> EdgeBeneathArm(TArm arm) override { return m_window.EdgeBeneathArm(arm); }
    TBeneathFit<TCornerBeneath> CornerBeneathCentre() override { return m_window.CornerBeneathCentre(); }
    void ShowFittedCorner(const TCornerBeneath& corner) override { m_window.ShowFittedCorner(corner); }

private:
    IProtractorWindow& m_window;
    std::function<void()> m_rebuildLayers;
};
