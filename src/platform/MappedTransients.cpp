/*
 * Watches show events across the whole application and, on X11, points a top-level window at the
 * root window when its transient parent is not shown, is foreign, or is the protractor's layered
 * window. The constructor finds the first screen's root through XCB and installs the
 * application-wide filter only once it has one. With no X connection m_root stays null and no
 * filter is installed. The destructor removes the filter and deletes the root wrapper.
 */
#include "platform/MappedTransients.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>

TMappedTransients::TMappedTransients(QObject* parent)
    : QObject(parent)
{
    // Off X11 there is no X11 native interface, so the object stays inert.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x11->connection()));
    if (!screens.rem) return;
    m_root = QWindow::fromWinId(screens.data->root);
    qGuiApp->installEventFilter(this);
}

TMappedTransients::~TMappedTransients()
{
    if (qGuiApp) qGuiApp->removeEventFilter(this);
    delete m_root;
}

bool TMappedTransients::Mapped(const QWindow* parent)
{
    // A null parent counts as not mapped, so a window with no transient parent is pointed at the
    // root as well.
    return parent && parent->type() != Qt::ForeignWindow && parent->isVisible();
}

bool TMappedTransients::IsProtractor(const QWindow* window)
{
    if (!window) return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [window](const QWidget* widget) {
        // Matches by window handle among top-level widgets; inherits() goes by the meta-object
        // class name, so subclasses match too.
        return widget->windowHandle() == window && widget->inherits("TLayeredWindow");
    });
}

bool TMappedTransients::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends a widget's show event before it asks the X server to map its
    // window, and writes WM_TRANSIENT_FOR just before the map.
    if (event->type() == QEvent::Show && m_root && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        QWindow* window = widget->isWindow() ? widget->windowHandle() : nullptr;
        // Windows kept off the screen never map, so their transient parent does not matter.
        if (window && !widget->testAttribute(Qt::WA_DontShowOnScreen)) {
            QWindow* parent = window->transientParent();
            // Without the m_root test, a window already given the root would be set again on every
            // show, because the foreign root never counts as mapped.
            if (parent != m_root && (!Mapped(parent) || IsProtractor(parent))) window->setTransientParent(m_root);
        }
    }
    return QObject::eventFilter(watched, event);
}
