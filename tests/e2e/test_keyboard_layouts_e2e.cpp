// The turning keys "<" and ">" under two keyboard layouts: one where "<" is
// Shift+comma, one where it has an unshifted key of its own and ">" is that
// key shifted. The keys go through the X server's keymap, as a person's do.

#include "ProgramDesktop.h"
#include "Pointer.h"
#include "ProgramFolder.h"
#include "ProgramRun.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QSize kScreen(1280, 800);
// The shipped skin's centre on a first start; its base left of the centre
// takes the click that gives the protractor the keyboard.
const QPoint kBase(280, 350);

struct TLayoutCase {
    const char* layout;
    // xdotool's names of the keys pressed together for the character.
    const char* less;
    const char* greater;
};

class KeyboardLayouts : public TProgramDesktop<::testing::TestWithParam<TLayoutCase>> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDesktop(kScreen));
        QString error;
        ASSERT_TRUE(session.runTool("setxkbmap", {GetParam().layout}, &error)) << error.toStdString();
        FreshStores(programFolder);
    }

    void press(const QString& keys)
    {
        QString error;
        ASSERT_TRUE(session.runTool("xdotool", {"key", keys}, &error)) << error.toStdString();
    }
};

// Arm A turns anticlockwise with "<", so the angle it measures to arm B
// grows; Alt turns arm B instead and Ctrl takes steps of 10.
TEST_P(KeyboardLayouts, LessAndGreaterTurnTheArms)
{
    ASSERT_TRUE(StartProgram(program, session, dir, programFolder));
    ASSERT_EQ(WaitForMeasurementTitle(session, program), QString::fromUtf8("Gyrolan 10 度"));
    QString error;
    ASSERT_TRUE(Pointer::PressAt(session, kBase, {"click", "1"}, &error)) << error.toStdString();

    const QString less = QString::fromLatin1(GetParam().less);
    const QString greater = QString::fromLatin1(GetParam().greater);
    const struct {
        QString keys;
        const char* title;
    } steps[] = {
        {less, "Gyrolan 11 度"},           {greater, "Gyrolan 10 度"},          {"alt+" + less, "Gyrolan 9 度"},
        {"ctrl+" + less, "Gyrolan 19 度"}, {"ctrl+" + greater, "Gyrolan 9 度"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys.toStdString());
        press(step.keys);
        const QString expected = QString::fromUtf8(step.title);
        EXPECT_EQ(WaitForTitle(session, expected), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(UsAndGerman, KeyboardLayouts,
                         ::testing::Values(TLayoutCase{"us", "shift+comma", "shift+period"},
                                           TLayoutCase{"de", "less", "shift+less"}),
                         [](const auto& layoutCase) { return std::string(layoutCase.param.layout); });

} // namespace
