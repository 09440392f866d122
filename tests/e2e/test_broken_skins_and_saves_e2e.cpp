// What a broken skin or a save that cannot be written does to a real start
// and a real end of the program.
#include "ProgramDesktop.h"
#include "Pointer.h"
#include "ProgramFolder.h"
#include "ProgramRun.h"
#include "XSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QSize kScreen(1024, 768);

// The fixture gets program, session, dir and programFolder from TProgramDesktop and adds helpers
// that find and answer the program's message boxes through xdotool.
class BrokenThingsOnDesktop : public TProgramDesktop<> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDesktop(kScreen)); }

    // An installed skin whose image is gone, chosen in the options file.
    void chooseABrokenSkin()
    {
        const QString descriptor = QDir(programFolder).filePath("skins/broken/skin.ini");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(descriptor).path()));
        QFile ini(descriptor);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The skin names gone.png, which is never created, so loading this skin's image fails.
        ini.write("[Horizontal]\r\nImage=gone.png\r\n");
        ini.close();
        // The stores are written before the program starts, so this must run before StartProgram
        // to take effect.
        FreshStores(programFolder, "skinPath=" + descriptor.toUtf8() + "\n");
    }

    // Whether a message box of the program is on the screen.
    bool messageBoxShown()
    {
        QString error;
        // The anchored pattern matches only a window titled exactly "Gyrolan"; a title with
        // anything after the name does not count.
        const auto found = session.runTool("xdotool", {"search", "--onlyvisible", "--name", "^Gyrolan$"}, &error, 3000);
        // A failed xdotool run counts as no box, as does empty output.
        return found && !found->trimmed().isEmpty();
    }

    bool waitForMessageBox(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        // The wait also stops as soon as the program has ended, so a program that exits early
        // gives false without using the whole timeout.
        while (timer.elapsed() < milliseconds && program.state() == QProcess::Running) {
            if (messageBoxShown()) return true;
            QThread::msleep(200);
        }
        return false;
    }

    void answerMessageBox()
    {
        QString error;
        // "%@" sends Return to every window the search found; with no box on screen the key goes
        // nowhere and the result is ignored.
        session.runTool("xdotool",
                        {"search", "--onlyvisible", "--name", "^Gyrolan$", "key", "--window", "%@", "Return"}, &error,
                        3000);
    }
};

TEST_F(BrokenThingsOnDesktop, ABrokenChosenSkinIsToldOnceAndTheDefaultSkinStarts)
{
    chooseABrokenSkin();
    ASSERT_TRUE(StartProgram(program, session, dir, programFolder));
    ASSERT_TRUE(waitForMessageBox(20000)) << "no message about the broken skin";
    answerMessageBox();
    EXPECT_FALSE(WaitForMeasurementTitle(session, program).isEmpty());
    EXPECT_EQ(program.state(), QProcess::Running);
    // Once answered, no second box follows, so the broken skin is reported only once.
    EXPECT_FALSE(messageBoxShown());
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(BrokenThingsOnDesktop, ATerminationWhileAStartUpBoxIsOpenEndsTheProgram)
{
    chooseABrokenSkin();
    ASSERT_TRUE(StartProgram(program, session, dir, programFolder));
    ASSERT_TRUE(waitForMessageBox(20000));
    // The termination request arrives while the start-up box is still open, and the test expects a
    // normal exit with code 0.
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(15000)) << "the signal was lost";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(BrokenThingsOnDesktop, AnOptionsFileThatCannotBeWrittenIsToldBeforeTheEnd)
{
    FreshStores(programFolder);
    ASSERT_TRUE(StartProgram(program, session, dir, programFolder));
    ASSERT_FALSE(WaitForMeasurementTitle(session, program).isEmpty());
    // A folder takes the options file's place while the program runs.
    const QString options = QDir(programFolder).filePath("Gyrolan.ini");
    ASSERT_TRUE(QFile::remove(options));
    ASSERT_TRUE(QDir().mkpath(options));
    program.terminate();
    // The box must come after the termination and before the process ends, which is why the wait
    // checks that the program is still running.
    ASSERT_TRUE(waitForMessageBox(15000)) << "the failed save was not told";
    answerMessageBox();
    ASSERT_TRUE(program.waitForFinished(15000));
    // The program left the folder in place rather than replacing it with a file.
    EXPECT_TRUE(QFileInfo(options).isDir());
}

} // namespace
