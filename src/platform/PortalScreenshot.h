#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QString>

#include <optional>

// The whole desktop as one picture from the desktop portal
// (org.freedesktop.portal.Screenshot), asked for without a dialog: the
// desktop asks the user once whether the program may, and keeps the
// answer. The portal answers through a Response signal on a request
// object; that signal is awaited on a thread of its own, so that nothing
// else of the program runs while the caller waits (no input, no D-Bus
// call of a script half-way through a reading).
class TPortalScreenshot {
public:
    explicit TPortalScreenshot(const QDBusConnection& bus = QDBusConnection::sessionBus());

    // Whether the session has a portal offering screenshots; when not, why.
    bool Available(QString* whyNot) const;

    // The picture (as the portal gives it: whole outputs, in the
    // compositor's pixels), or nothing with the reason in `whyNot`. The
    // portal's file is removed once read: the user did not ask for one.
    std::optional<QImage> Take(int timeoutMs, QString* whyNot);

    // Whether the last Take failed because the user (or the desktop) said no.
    bool Refused() const { return m_refused; }

    static constexpr const char* kService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kInterface = "org.freedesktop.portal.Screenshot";

private:
    QDBusConnection m_bus;
    unsigned m_requests = 0;
    bool m_refused = false;
};
