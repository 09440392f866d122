#include "app/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, MinimisedSwitch)
{
    const struct {
        QStringList args;
        bool minimised;
    } cases[] = {
        {{"/m"}, true}, {{"/M"}, true}, {{"-m"}, false}, {{"/min"}, false}, {{"m"}, false},
        {{" /m"}, false}, {{"/m", "m"}, true}, {{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ScanCommandLine(c.args).StartMinimised, c.minimised) << c.args.join(' ').toStdString();
}

TEST(CommandLine, SkinPackagesInOrderWhateverTheCase)
{
    const TStartArguments r = ScanCommandLine(
        {"/m", "/tmp/b.gyrolanskin", "notes.txt", "C:\\Skins\\A.GYROLANSKIN", "x.gyrolanskin.zip",
         "gyrolanskin", "/tmp/皮肤 一.GyrolanSkin", "..gyrolanskin"});
    EXPECT_TRUE(r.StartMinimised);
    EXPECT_EQ(r.SkinPackages, (QStringList{"/tmp/b.gyrolanskin", "C:\\Skins\\A.GYROLANSKIN",
                                           "/tmp/皮肤 一.GyrolanSkin", "..gyrolanskin"}));
}

TEST(CommandLine, HelpAndVersionSwitches)
{
    const struct {
        QStringList args;
        bool help;
        bool version;
    } cases[] = {
        {{"--help"}, true, false}, {{"-h"}, true, false}, {{"/?"}, true, false}, {{"--version"}, false, true},
        {{"-v"}, false, true}, {{"/m", "--version", "--help"}, true, true}, {{"help"}, false, false},
        {{"--HELP"}, false, false}, {{}, false, false},
    };
    for (const auto& c : cases) {
        const TStartArguments r = ScanCommandLine(c.args);
        EXPECT_EQ(r.ShowHelp, c.help) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.ShowVersion, c.version) << c.args.join(' ').toStdString();
    }
}
