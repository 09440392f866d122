#pragma once

#include "protractor/LoupeDesktopStore.h"
#include "protractor/LoupeHost.h"
#include "protractor/LoupePicture.h"
#include "protractor/LoupeSubject.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QtGlobal>

#include <optional>

class IRepeatTimer;
class ITickCounter;
class TProtractorController;
struct TCornerBeneath;

// The loupe: which part of the protractor it shows and when, what it reads
// of the desktop beneath for that, where it stands, its fade once the motion
// ends and its hold over a fitted corner. It draws into the protractor's
// scene and marks it dirty; the window calls Update at each rest of the
// event loop, before the frame, and tells it of keys. The fade's ticks only
// wake the event loop, whose rest draws the next step.
class TLoupeController {
public:
    TLoupeController(TProtractorController& protractor, ILoupeHost& host, ITickCounter& ticks, IRepeatTimer& fade);

    // Shows, moves, fades or hides the loupe for the part being moved.
    void Update();
    // A key went down, handled after before was taken: a repeat of it that
    // moved a part keeps the loupe on that part until the key is let go.
    void KeyDown(const TPartsPlace& before, bool autoRepeat);
    void KeyUp(bool autoRepeat);
    // The "Loupe" option changed: off hides the loupe at once.
    void ApplyOption();
    // A reading of the desktop made for something else (a corner fit): the
    // protractor moves before the screen could be read again.
    void Keep(const TDesktopRead& read);
    // Shows a fitted corner for a moment from what has been read, then fades.
    void ShowFittedCorner(const TCornerBeneath& corner);

    // The last view drawn and where the loupe's top-left corner stands.
    const TLoupeView& View() const { return m_view; }
    QPoint Place() const { return m_at; }

private:
    // What the loupe shows now: the part being dragged, or moved by a held
    // control or key that repeats; nothing while nothing moves so.
    std::optional<TLoupeSubject> Subject();
    // Reads what the loupe needs of the desktop to show focus; false when
    // the desktop cannot be read.
    bool ReadFor(const QPointF& focus);
    void ShowMoving(TLoupeSubject subject);
    void TellWhyOff();
    // Fades the loupe out, or holds it over a fitted corner first.
    void Fade();
    void EndShowing();
    void Show(const TLoupeView& view);
    QRect Desktop() const;
    qint32 Since(quint32 tick) const;

    TProtractorController& m_protractor;
    ILoupeHost& m_host;
    ITickCounter& m_ticks;
    IRepeatTimer& m_fade;
    // The desktop beneath as far as it has been read in this motion, around
    // the protractor.
    std::optional<TLoupeDesktopStore> m_desktop;
    bool m_offUntold = false; // the loupe stayed off for a slow screen source
    bool m_offTold = false;
    TLoupeView m_view;
    QPoint m_at;
    std::optional<QPoint> m_press; // where the drag started
    std::optional<TLoupeSubject> m_keyRepeatSubject; // moved by a held key, until it is let go
    std::optional<quint32> m_fadeStart;
    std::optional<quint32> m_holdStart; // while the loupe shows a fitted corner
};
