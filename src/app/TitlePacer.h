#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// The window title carries the measurement, so a drag changes it at every
// step; each change costs the X server two property writes and wakes the
// toolkit's reader thread, and the tray's tooltip follows it. Nobody reads a
// title at that pace: during a drag it is shown at most once per interval,
// and the last one always, when the interval is over. Any other change
// shows at once.
class TTitlePacer : public QObject {
public:
    using TShow = std::function<void(const QString&)>;
    static constexpr std::chrono::milliseconds kDragInterval{100};

    explicit TTitlePacer(TShow show, std::chrono::milliseconds interval = kDragInterval, QObject* parent = nullptr);

    void Show(const QString& title, bool dragging);
    // The title held back, if any, shown now.
    void Flush();
    bool Holding() const { return m_held.has_value(); }

private:
    void ShowNow(QString title);

    TShow m_show;
    std::chrono::milliseconds m_interval;
    QTimer m_timer;
    QElapsedTimer m_sinceShown;
    std::optional<QString> m_held;
};
