// The built program in each language: the help window's caption tells which
// one it speaks, and that the English translation was found beside it.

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

const QSize kScreen(1024, 768);
const QPoint kBase(280, 350);

struct TLanguageCase {
    const char* label;
    // LANGUAGE for the program. LANG stays C.UTF-8: a locale the machine
    // lacks would turn Xlib's locale off, and with it the legacy encoding
    // of Chinese window names that xdotool reads.
    const char* language;
    const char* argument; // --lang's value, or empty
    const char* helpCaption;
};

class InterfaceLanguage : public ::testing::TestWithParam<TLanguageCase> { };

// Whether a window of exactly that name shows within a few seconds.
bool WindowShows(const TXSession& session, const QString& name)
{
    QString error;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 8000) {
        const auto found = session.runTool("xdotool", {"search", "--onlyvisible", "--name", "^" + name + "$"}, &error,
                                           3000);
        if (found && !found->trimmed().isEmpty()) return true;
        QThread::msleep(200);
    }
    return false;
}

TEST_P(InterfaceLanguage, TheHelpWindowSpeaksIt)
{
    const TLanguageCase& c = GetParam();
    TXSession session;
    QString error;
    ASSERT_TRUE(session.start(kScreen, TXSession::TCompositor::Any, &error)) << error.toStdString();
    ASSERT_TRUE(Pointer::Park(session, kScreen, &error)) << error.toStdString();
    QTemporaryDir dir;
    const QString programFolder = dir.filePath("program");
    ASSERT_TRUE(CopyFolder(QStringLiteral(GYROLAN_PROGRAM_DIR), programFolder));
    FreshStores(programFolder);

    QProcess program;
    QProcessEnvironment env = ProgramEnvironment(session, dir);
    env.remove("LANGUAGE");
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.insert("LANG", "C.UTF-8");
    if (*c.language) env.insert("LANGUAGE", QString::fromLatin1(c.language));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments;
    if (*c.argument) arguments << "--lang" << QString::fromLatin1(c.argument);
    program.start(QDir(programFolder).filePath("Gyrolan"), arguments);
    ASSERT_TRUE(program.waitForStarted(5000));
    // The unit names are data: the title stays as angles.ini has it.
    ASSERT_EQ(WaitForMeasurementTitle(session, program), QString::fromUtf8("Gyrolan 10 度"));
    ASSERT_TRUE(Pointer::PressAt(session, kBase, {"click", "1"}, &error)) << error.toStdString();
    ASSERT_TRUE(session.runTool("xdotool", {"key", "F1"}, &error)) << error.toStdString();
    EXPECT_TRUE(WindowShows(session, QString::fromUtf8(c.helpCaption))) << c.helpCaption;
    StopProgram(program);
}

INSTANTIATE_TEST_SUITE_P(Languages, InterfaceLanguage,
                         ::testing::Values(TLanguageCase{"ChineseByDefault", "", "", "Gyrolan帮助"},
                                           TLanguageCase{"EnglishAskedFor", "en_GB:en", "", "Gyrolan Help"},
                                           TLanguageCase{"LangOverridesTheEnvironment", "en", "zh_CN", "Gyrolan帮助"},
                                           TLanguageCase{"LangAsksForEnglish", "", "en", "Gyrolan Help"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
