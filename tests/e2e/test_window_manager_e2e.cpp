// The program on a desktop whose window manager announces what it supports:
// one that cannot keep the protractor on top is named to the user once, in
// a message box; one that can is left alone.

#include "ProgramDesktop.h"
#include "Pointer.h"
#include "ProgramFolder.h"
#include "ProgramRun.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const QSize kScreen(1280, 800);

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// What a window manager writes on the root to announce itself and the
// states it supports (there is no manager: nothing else changes).
void Announce(const TXSession& session, const std::vector<const char*>& supported)
{
    xcb_connection_t* connection = session.connection();
    const xcb_window_t root = session.root();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"),
                        XCB_ATOM_WINDOW, 32, 1, &root);
    std::vector<xcb_atom_t> atoms;
    for (const char* name : supported)
        atoms.push_back(Atom(connection, name));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.data());
    xcb_flush(connection);
}

// Visible windows named exactly after the program and smaller than the
// desktop (message boxes), within `ms`.
int MessageBoxes(const TXSession& session, int ms)
{
    QElapsedTimer timer;
    timer.start();
    int count = 0;
    do {
        QString error;
        const auto found = session.runTool("xdotool", {"search", "--onlyvisible", "--name", "^Gyrolan$"}, &error, 3000);
        count = 0;
        if (found)
            for (const QByteArray& id : found->trimmed().split('\n'))
                if (!id.isEmpty()) ++count;
        if (count > 0) break;
        QThread::msleep(100);
    } while (timer.elapsed() < ms);
    return count;
}

class ProgramUnderAWindowManager : public TProgramDesktop<> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDesktop(kScreen));
        FreshStores(programFolder);
    }
};

TEST_F(ProgramUnderAWindowManager, OneThatCannotKeepItOnTopIsNamedOnce)
{
    Announce(session, {"_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_ACTIVE_WINDOW"});
    ASSERT_TRUE(StartProgram(program, session, dir, programFolder));
    ASSERT_FALSE(WaitForMeasurementTitle(session, program).isEmpty());
    EXPECT_EQ(MessageBoxes(session, 5000), 1);
}

TEST_F(ProgramUnderAWindowManager, OneThatKeepsItOnTopIsLeftAlone)
{
    Announce(session, {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_ACTIVE_WINDOW"});
    ASSERT_TRUE(StartProgram(program, session, dir, programFolder));
    ASSERT_FALSE(WaitForMeasurementTitle(session, program).isEmpty());
    EXPECT_EQ(MessageBoxes(session, 2500), 0);
}

} // namespace
