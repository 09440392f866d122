#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QString>

#include <memory>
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
    // `timeoutMs` bounds the wait where the desktop's privacy settings
    // already allow screenshots; where they do not say, the desktop may be
    // asking the user, and no caller waits on a person: after kAskingMs the
    // request is left to be answered in the background, the next Take
    // learns the answer, and none is sent again while it is open.
    std::optional<QImage> Take(int timeoutMs, QString* whyNot);

    // Whether the last Take failed because the user (or the desktop) said no.
    bool Refused() const { return m_refused; }
    // Whether a request is open that the desktop has not answered yet.
    bool AwaitingAnswer() const;

    // What the desktop's privacy settings say of this program's screenshots
    // (the permission store the portal keeps the user's answer in).
    enum class TPermission { Unknown, Granted, Denied };
    TPermission Permission() const;

    // How long a request is waited for while the desktop may be asking the user.
    static constexpr int kAskingMs = 1500;

    static constexpr const char* kService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kInterface = "org.freedesktop.portal.Screenshot";

    ~TPortalScreenshot();
    TPortalScreenshot(const TPortalScreenshot&) = delete;
    TPortalScreenshot& operator=(const TPortalScreenshot&) = delete;

    class TRequest;

private:
    // Learns the answer of a request left open; false while there is none yet.
    bool SettleOpenRequest(QString* whyNot);

    QDBusConnection m_bus;
    unsigned m_requests = 0;
    bool m_refused = false;
    bool m_granted = false; // a picture came: the desktop lets us for this run
    std::unique_ptr<TRequest> m_open; // asked, not answered yet
};
