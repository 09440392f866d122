#pragma once

#include "platform/AniCursor.h"

#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QWidget;

// A cursor that may change its picture over time. Qt cursors are still
// pictures, so the animation is ours: a timer steps through the frames and
// puts the current one on every widget showing it, and on the application's
// override cursor when it holds that place. A single-frame file is a plain
// QCursor and never starts the timer.
class TAnimatedCursor final : public QObject {
    Q_OBJECT
public:
    explicit TAnimatedCursor(const TAniCursor& data, QObject* parent = nullptr);
    ~TAnimatedCursor() override;

    // Null when the file is missing or unreadable; the caller then keeps the
    // system's default cursor. error says why.
    static std::unique_ptr<TAnimatedCursor> FromFile(const QString& path, QString* error = nullptr);

    bool IsAnimated() const { return steps_.size() > 1; }
    int StepCount() const { return static_cast<int>(steps_.size()); }
    int CurrentStep() const { return step_; }
    int DurationMs(int step) const { return durations_.at(static_cast<size_t>(step)); }
    QCursor CursorAt(int step) const { return frames_.at(static_cast<size_t>(steps_.at(static_cast<size_t>(step)))); }
    QCursor CurrentCursor() const { return CursorAt(step_); }

    // Shows the cursor on widget and keeps it moving until stopOn. The widget
    // may be destroyed meanwhile.
    void ShowOn(QWidget* widget);
    void StopOn(QWidget* widget);
    bool IsShownOn(const QWidget* widget) const;

    // Moves to the next step at once, as the timer does.
    void Advance();

private:
    friend class TOverrideCursor;
    void AttachOverride();
    void DetachOverride();
    void UpdateTimer();
    bool HasViewers() const;

    std::vector<QCursor> frames_;
    std::vector<int> steps_;
    std::vector<int> durations_;
    int step_ = 0;
    std::vector<QPointer<QWidget>> widgets_;
    bool override_ = false;
    QTimer timer_;
};

// The application-wide override cursor, held by at most one animated cursor
// at a time. Qt keeps override cursors on a stack; we push once and then only
// change the top, so switching cursors never grows the stack.
class TOverrideCursor {
public:
    // Null restores the system's cursor (pops our entry).
    static void Show(TAnimatedCursor* cursor);
    static TAnimatedCursor* Current();
};
