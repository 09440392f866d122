/*
 * Gives the loupe what it needs from the protractor window: the loupe option, the fitted corner,
 * whether the screen reads quickly, the desktop beneath an area, and messages shown later. Both
 * reads go through ReadBeneath with its default wait.
 */
#include "app/FrmMain.h"

#include "platform/ScreenSource.h"
#include "services/MessageService.h"

#include <QTimer>

void TfrmMain::ApplyLoupe()
{
    // The controller may apply its options before the loupe exists.
    if (m_loupe) m_loupe->ApplyOption();
}

void TfrmMain::ShowFittedCorner(const TCornerBeneath& corner)
{
    m_loupe->ShowFittedCorner(corner);
}

bool TfrmMain::ScreenReadsQuickly()
{
    return CurrentScreenSource(Presenter()).ReadsQuickly(Presenter());
}

std::optional<TDesktopRead> TfrmMain::ReadUnder(const QRect& area)
{
    // Uses ReadBeneath's default wait of 250 ms, not the fits' longer one. An incomplete read is
    // still returned, so the loupe may show pixels taken back out of the protractor's blend.
    const std::optional<TDesktopBeneath> read = ReadBeneath(area);
    if (!read) return std::nullopt;
    if (qEnvironmentVariableIsSet("GYROLAN_TRACE_READS"))
        qInfo("desktop beneath read for the loupe in %.1f ms, the protractor hidden for %.1f ms%s", read->ReadMs,
              read->HiddenMs, read->Complete ? "" : " (no repaint in time)");
    return TDesktopRead{read->Image, read->Origin};
}

std::optional<TDesktopRead> TfrmMain::ReadAhead(const QRect& area)
{
    const std::optional<TDesktopBeneath> read = ReadBeneath(area);
    if (!read) return std::nullopt;
    if (qEnvironmentVariableIsSet("GYROLAN_TRACE_READS"))
        qInfo("desktop ahead of the protractor read for the loupe in %.1f ms", read->ReadMs);
    return TDesktopRead{read->Image, read->Origin};
}

void TfrmMain::TellLater(const QString& text)
{
    // A zero-delay single shot runs the message only after the current event has returned. Because
    // the timer is bound to this window, the message is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, text] { m_messages.ShowMessage(text, IMessageService::Severity::Information); });
}
