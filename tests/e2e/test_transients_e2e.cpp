// Which windows the program's windows say they belong to (WM_TRANSIENT_FOR).
// Some window managers take a window that is transient for one never
// mapped as a broken client, and one (a Wayland compositor's X window
// manager) went down with the whole session over it. So at every step
// (the start with its splash, the menu, the units dialog, a message box)
// each of the program's windows is either transient for nothing, for the
// root (the whole group), or for a window that is mapped.

#include "ProgramDesktop.h"
#include "Pointer.h"
#include "ProgramFolder.h"
#include "ProgramRun.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

const QSize kScreen(1280, 800);
// The shipped skin's centre on a first start (see test_program_e2e.cpp).
const QPoint kCentre(400, 350);

std::vector<xcb_window_t> TopLevels(const TXSession& session)
{
    std::vector<xcb_window_t> windows;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(session.connection(),
                                                        xcb_query_tree(session.connection(), session.root()), nullptr);
    if (!tree) return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    windows.assign(children, children + xcb_query_tree_children_length(tree));
    std::free(tree);
    return windows;
}

bool Viewable(const TXSession& session, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        session.connection(), xcb_get_window_attributes(session.connection(), window), nullptr);
    if (!attributes) return false;
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

// The window `window` is transient for, or nullopt when it says none.
std::optional<xcb_window_t> TransientFor(const TXSession& session, xcb_window_t window)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        session.connection(),
        xcb_get_property(session.connection(), 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!reply) return std::nullopt;
    std::optional<xcb_window_t> owner;
    if (reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        owner = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return owner;
}

// The protractor's window (its title carries the measurement), or 0.
xcb_window_t Protractor(const TXSession& session)
{
    QString error;
    const auto out = session.runTool("xdotool", {"search", "--name", "^Gyrolan "}, &error, 3000);
    return out ? QString::fromUtf8(out->trimmed()).section('\n', 0, 0).toUInt() : 0;
}

// The mapped windows that are transient for a window not mapped, or for
// the protractor's own window (a whole-desktop frameless window above the
// others, which one compositor's shell could not take as a parent), as
// text for the failure message; empty when there are none.
std::string TransientsForUnmapped(const TXSession& session)
{
    std::string found;
    const xcb_window_t protractor = Protractor(session);
    for (xcb_window_t window : TopLevels(session)) {
        if (!Viewable(session, window)) continue;
        const auto owner = TransientFor(session, window);
        if (!owner || *owner == XCB_WINDOW_NONE || *owner == session.root()) continue;
        if (!Viewable(session, *owner))
            found += "window " + std::to_string(window) + " is transient for unmapped " + std::to_string(*owner) + "\n";
        else if (*owner == protractor)
            found += "window " + std::to_string(window) + " is transient for the protractor\n";
    }
    return found;
}

int ViewableCount(const TXSession& session)
{
    int count = 0;
    for (xcb_window_t window : TopLevels(session))
        if (Viewable(session, window)) ++count;
    return count;
}

// Waits until more than `count` windows are mapped (a few seconds).
bool WaitForMoreWindows(const TXSession& session, int count)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        if (ViewableCount(session) > count) return true;
        QThread::msleep(100);
    }
    return false;
}

class TransientsOnDesktop : public TProgramDesktop<> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDesktop(kScreen));
        FreshStores(programFolder);
    }

    void key(const QString& name)
    {
        QString error;
        ASSERT_TRUE(session.runTool("xdotool", {"key", name}, &error)) << error.toStdString();
        QThread::msleep(300);
    }
};

TEST_F(TransientsOnDesktop, TheProtractorAndTheSplashBelongToNoUnmappedWindow)
{
    QFile file(QDir(programFolder).filePath("Gyrolan.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Options]\nHideSplash=0\n");
    file.close();
    ASSERT_TRUE(StartProgram(program, session, dir, programFolder));
    ASSERT_FALSE(WaitForMeasurementTitle(session, program).isEmpty());
    EXPECT_EQ(TransientsForUnmapped(session), "");
}

TEST_F(TransientsOnDesktop, TheMenuTheUnitsDialogAndAMessageBoxBelongToNoUnmappedWindow)
{
    ASSERT_TRUE(StartProgram(program, session, dir, programFolder));
    ASSERT_FALSE(WaitForMeasurementTitle(session, program).isEmpty());
    const int before = ViewableCount(session);
    QString error;
    ASSERT_TRUE(Pointer::PressAt(session, kCentre + QPoint(-120, 0), {"click", "3"}, &error)) << error.toStdString();
    ASSERT_TRUE(WaitForMoreWindows(session, before)) << "no menu";
    EXPECT_EQ(TransientsForUnmapped(session), "") << "with the menu open";
    // The units submenu comes first and the calibration first in it.
    key("Down");
    key("Right");
    key("Return");
    QThread::msleep(500);
    ASSERT_TRUE(WaitForMoreWindows(session, before)) << "no units dialog";
    EXPECT_EQ(TransientsForUnmapped(session), "") << "with the units dialog open";
    key("Escape");
    QElapsedTimer timer;
    timer.start();
    while (ViewableCount(session) > before && timer.elapsed() < 5000)
        QThread::msleep(100);
    ASSERT_EQ(ViewableCount(session), before) << "the units dialog stays";

    // A wrong entry brings a message box without a parent window.
    ASSERT_TRUE(Pointer::PressAt(session, kCentre + QPoint(-120, 0), {"click", "1"}, &error)) << error.toStdString();
    ASSERT_TRUE(session.runTool("xdotool", {"type", "--delay", "30", "+."}, &error)) << error.toStdString();
    key("Return");
    ASSERT_TRUE(WaitForMoreWindows(session, before)) << "no message box";
    EXPECT_EQ(TransientsForUnmapped(session), "") << "with a message box open";
}

} // namespace
