/*
 * Turns a parsed animated cursor into QCursor frames and steps through them with a single-shot
 * timer. Each new frame goes to every registered widget and, while this cursor holds the override,
 * to the application's override cursor. ShowOn, StopOn, AttachOverride, DetachOverride and Advance
 * all end in UpdateTimer, which runs the timer only while there is more than one step and
 * something is watching. Two file-level globals record which cursor owns the override and whether
 * an entry was pushed onto Qt's override stack, so TOverrideCursor::Show pushes once and pops only
 * what it pushed.
 */
#include "platform/AnimatedCursor.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace {

// Shared by every instance: the destructor checks it and hands the override back through
// Show(nullptr), so the pointer is cleared before its owner is gone.
TAnimatedCursor* gOverrideOwner = nullptr;
bool gOverridePushed = false;

} // namespace

TAnimatedCursor::TAnimatedCursor(const TAniCursor& data, QObject* parent)
    : QObject(parent)
{
    frames_.reserve(data.frames.size());
    for (const TCursorFrame& frame : data.frames)
        frames_.emplace_back(QPixmap::fromImage(frame.image), frame.hotspot.x(), frame.hotspot.y());
    steps_ = data.sequence;
    durations_ = data.durationsMs;
    // The reader guarantees these; a hand-made TAniCursor might not.
    if (frames_.empty()) frames_.emplace_back(Qt::ArrowCursor);
    if (steps_.empty()) steps_.push_back(0);
    // Out-of-range frame indices are pulled to the nearest frame, e.g. with three frames -3
    // becomes 0 and 9 becomes 2.
    for (int& s : steps_)
        s = std::clamp(s, 0, static_cast<int>(frames_.size()) - 1);
    // Pads missing durations with kAniMinStepMs (or drops extra ones) so DurationMs has an entry
    // for every step and never throws.
    durations_.resize(steps_.size(), kAniMinStepMs);
    for (int& d : durations_)
        d = std::clamp(d, kAniMinStepMs, kAniMaxStepMs);

    // Single shot because each step has its own length: UpdateTimer restarts it with DurationMs of
    // the new step after every Advance.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TAnimatedCursor::Advance);
}

TAnimatedCursor::~TAnimatedCursor()
{
    if (gOverrideOwner == this) TOverrideCursor::Show(nullptr);
}

std::unique_ptr<TAnimatedCursor> TAnimatedCursor::FromFile(const QString& path, QString* error)
{
    std::optional<TAniCursor> data = LoadAniCursor(path, error);
    if (!data) return nullptr;
    return std::make_unique<TAnimatedCursor>(*data);
}

void TAnimatedCursor::ShowOn(QWidget* widget)
{
    if (!widget) return;
    // Asked at every mouse move: setting the same cursor again would still
    // cost a request to the server each time.
    const QCursor cursor = CurrentCursor();
    if (!widget->testAttribute(Qt::WA_SetCursor) || !(widget->cursor() == cursor)) widget->setCursor(cursor);
    if (!IsShownOn(widget)) widgets_.emplace_back(widget);
    UpdateTimer();
}

void TAnimatedCursor::StopOn(QWidget* widget)
{
    std::erase_if(widgets_, [&](const QPointer<QWidget>& w) { return w.isNull() || w == widget; });
    UpdateTimer();
}

bool TAnimatedCursor::IsShownOn(const QWidget* widget) const
{
    return std::any_of(widgets_.begin(), widgets_.end(), [&](const QPointer<QWidget>& w) { return w == widget; });
}

void TAnimatedCursor::Advance()
{
    // Wraps after the last step, e.g. with four steps 3 becomes 0.
    step_ = (step_ + 1) % StepCount();
    // Destroyed widgets are dropped first so the loop below never calls setCursor through a null
    // pointer.
    std::erase_if(widgets_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    const QCursor cursor = CurrentCursor();
    for (const QPointer<QWidget>& w : widgets_)
        w->setCursor(cursor);
    if (override_) QGuiApplication::changeOverrideCursor(cursor);
    UpdateTimer();
}

void TAnimatedCursor::AttachOverride()
{
    override_ = true;
    UpdateTimer();
}

void TAnimatedCursor::DetachOverride()
{
    override_ = false;
    UpdateTimer();
}

bool TAnimatedCursor::HasViewers() const
{
    return override_
        || std::any_of(widgets_.begin(), widgets_.end(), [](const QPointer<QWidget>& w) { return !w.isNull(); });
}

void TAnimatedCursor::UpdateTimer()
{
    // An unseen cursor costs nothing; it resumes where it stopped.
    if (!IsAnimated() || !HasViewers()) {
        timer_.stop();
        return;
    }
    // Only an idle timer is started, so a ShowOn or AttachOverride in the middle of a step does
    // not restart that step's countdown.
    if (!timer_.isActive()) timer_.start(DurationMs(step_));
}

void TOverrideCursor::Show(TAnimatedCursor* cursor)
{
    if (cursor == gOverrideOwner) return;
    if (gOverrideOwner) gOverrideOwner->DetachOverride();
    gOverrideOwner = cursor;
    if (!cursor) {
        if (gOverridePushed) QGuiApplication::restoreOverrideCursor();
        gOverridePushed = false;
        return;
    }
    if (gOverridePushed) {
        QGuiApplication::changeOverrideCursor(cursor->CurrentCursor());
    } else {
        QGuiApplication::setOverrideCursor(cursor->CurrentCursor());
        gOverridePushed = true;
    }
    cursor->AttachOverride();
}

TAnimatedCursor* TOverrideCursor::Current()
{
    return gOverrideOwner;
}
