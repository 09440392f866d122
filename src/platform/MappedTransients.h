#pragma once

#include <QObject>

class QWindow;

// Keeps every window of the program from being transient for an X window
// that is not mapped. Qt's X11 backend makes dialogs, menus, tool windows
// and the splash transient for their parent window, or for its hidden
// client-leader window when they have none; and the protractor's own
// window stays unmapped when a Wayland compositor shows it natively. Some
// window managers treat such a window as broken, and one compositor's X
// window manager brought the whole session down over it. Just before a
// window is mapped, a transient parent that is not shown is replaced by
// the root window, which window managers take as "transient for the whole
// program". So is the protractor's window: a frameless window over the
// whole desktop, kept above the others, is no parent for a dialog to one
// compositor's shell (weston 10 went down on the units dialog made
// transient for it), and the program's windows keep above the protractor
// as transients of the group all the same. Does nothing off X11.
class TMappedTransients final : public QObject {
public:
    explicit TMappedTransients(QObject* parent = nullptr);
    ~TMappedTransients() override;

    // Whether `parent` may stand as a transient parent: shown and not foreign.
    static bool Mapped(const QWindow* parent);
    // Whether `window` is the protractor's (a layered window's).
    static bool IsProtractor(const QWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWindow* m_root = nullptr;
};
