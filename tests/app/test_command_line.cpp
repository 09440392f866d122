/*
 * Tests ScanCommandLine's handling of switches and skin package paths, the DisplayChoice rules
 * that pick a display platform and word a fallback notice, and the usage text. Cases are tables of
 * inputs and expected results, and each failure message prints the input that produced it.
 */
#include "app/CommandLine.h"
#include "app/DisplayChoice.h"
#include "app/Usage.h"

#include <gtest/gtest.h>

TEST(CommandLine, MinimisedSwitch)
{
    // Only an exact "/m" or "/M" sets the flag: another prefix, a longer word, a leading space or
    // a bare "m" does not, and a later argument does not cancel it.
    const struct {
        QStringList args;
        bool minimised;
    } cases[] = {
        {{"/m"}, true}, {{"/M"}, true},   {{"-m"}, false},     {{"/min"}, false},
        {{"m"}, false}, {{" /m"}, false}, {{"/m", "m"}, true}, {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanCommandLine(c.args).StartMinimised, c.minimised) << c.args.join(' ').toStdString();
}

TEST(CommandLine, SkinPackagesInOrderWhateverTheCase)
{
    // An argument is kept as a package only when it ends in ".gyrolanskin" in any letter case, so
    // "x.gyrolanskin.zip" and a bare "gyrolanskin" are dropped while "..gyrolanskin" is kept; the
    // order of the kept paths is preserved.
    const TStartArguments r = ScanCommandLine({"/m", "/tmp/b.gyrolanskin", "notes.txt", "C:\\Skins\\A.GYROLANSKIN",
                                               "x.gyrolanskin.zip", "gyrolanskin", "/tmp/皮肤 一.GyrolanSkin",
                                               "..gyrolanskin"});
    EXPECT_TRUE(r.StartMinimised);
    EXPECT_EQ(
        r.SkinPackages,
        (QStringList{"/tmp/b.gyrolanskin", "C:\\Skins\\A.GYROLANSKIN", "/tmp/皮肤 一.GyrolanSkin", "..gyrolanskin"}));
}

TEST(CommandLine, HelpAndVersionSwitches)
{
    // These switches match case-sensitively, "/?" counts as help but "help" does not, and help and
    // version can both be set by one command line.
    const struct {
        QStringList args;
        bool help;
        bool version;
    } cases[] = {
        {{"--help"}, true, false},    {{"-h"}, true, false},      {{"/?"}, true, false},
        {{"--version"}, false, true}, {{"-v"}, false, true},      {{"/m", "--version", "--help"}, true, true},
        {{"help"}, false, false},     {{"--HELP"}, false, false}, {{}, false, false},
    };
    for (const auto& c : cases) {
        const TStartArguments r = ScanCommandLine(c.args);
        EXPECT_EQ(r.ShowHelp, c.help) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.ShowVersion, c.version) << c.args.join(' ').toStdString();
    }
}

TEST(CommandLine, DisplayPathSwitches)
{
    const struct {
        QStringList args;
        TDisplayPath path;
    } cases[] = {
        {{}, TDisplayPath::Automatic},
        {{"--wayland"}, TDisplayPath::Wayland},
        {{"--x11"}, TDisplayPath::X11},
        {{"/m", "--x11"}, TDisplayPath::X11},
        // The last one named wins, as with a shell alias overridden later.
        {{"--wayland", "--x11"}, TDisplayPath::X11},
        {{"--x11", "--wayland"}, TDisplayPath::Wayland},
        {{"wayland"}, TDisplayPath::Automatic},
        {{"--WAYLAND"}, TDisplayPath::Automatic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanCommandLine(c.args).DisplayPath, c.path) << c.args.join(' ').toStdString();
}

TEST(DisplayChoice, TheNativePathIsTriedWhenAskedForOrOnAWaylandSession)
{
    // Automatic tries the native path only when the display name passed in is non-empty, an
    // explicit Wayland request tries it even with an empty name, and X11 never tries it.
    const struct {
        TDisplayPath path;
        QByteArray waylandDisplay;
        bool tried;
    } cases[] = {
        {TDisplayPath::Automatic, "wayland-1", true},
        {TDisplayPath::Automatic, "", false},
        {TDisplayPath::Wayland, "", true},
        {TDisplayPath::Wayland, "wayland-1", true},
        {TDisplayPath::X11, "wayland-1", false},
        {TDisplayPath::X11, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TriesNativeDesktop(c.path, c.waylandDisplay), c.tried)
            << int(c.path) << " " << c.waylandDisplay.constData();
}

TEST(DisplayChoice, TheSmallWindowsAreX11WindowsWhateverTheEnvironmentAsksFor)
{
    // Every request, including an empty one, letter-case variants, lists and options, yields
    // "xcb", except that "offscreen" and "minimal" pass through unchanged.
    const struct {
        QByteArray asked;
        QByteArray taken;
    } cases[] = {
        {"", "xcb"},
        {"xcb", "xcb"},
        {"wayland", "xcb"},
        {"wayland-egl", "xcb"},
        {"Wayland", "xcb"},
        {"wayland;xcb", "xcb"},
        {"xcb;wayland", "xcb"},
        {"wayland:display=wayland-1", "xcb"},
        // The test platforms stay what the tests ask for.
        {"offscreen", "offscreen"},
        {"minimal", "minimal"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmallWindowPlatform(c.asked), c.taken) << c.asked.constData();
}

TEST(DisplayChoice, AFallBackFromTheNativePathIsSaidOnceWithItsReason)
{
    // The reason is sample text; a notice that is given must quote it verbatim, mention XWayland
    // and stay on one line.
    const QString reason = QStringLiteral("the Wayland compositor offers no layer shell (zwlr_layer_shell_v1)");
    const struct {
        TDisplayPath path;
        QByteArray waylandDisplay;
        bool said;
    } cases[] = {
        {TDisplayPath::Automatic, "wayland-1", true},
        // Nothing fell back: X11 is the session's or the user's choice;
        // "--wayland" that fails is an error of its own.
        {TDisplayPath::Automatic, "", false},
        {TDisplayPath::X11, "wayland-1", false},
        {TDisplayPath::Wayland, "wayland-1", false},
    };
    for (const auto& c : cases) {
        // An empty notice means nothing is said for that case.
        const QString notice = FallbackNotice(c.path, c.waylandDisplay, reason);
        EXPECT_EQ(!notice.isEmpty(), c.said) << int(c.path) << " " << c.waylandDisplay.constData();
        if (c.said) {
            EXPECT_TRUE(notice.contains(QStringLiteral("XWayland")));
            EXPECT_TRUE(notice.contains(reason));
            EXPECT_FALSE(notice.contains('\n'));
        }
    }
}

TEST(Usage, NamesEachDesktopAndWhatReadsTheScreenThere)
{
    // The text is built for a portable install under /opt/gyrolan, and every word listed must
    // appear somewhere in it.
    const QString text = UsageText(TProgramPaths::PortableIn(QStringLiteral("/opt/gyrolan"), TBaseFolders::FromEnvironment()));
    for (const char* word : {"X11", "sway", "kwin", "mutter", "weston", "layer shell", "XWayland", "portal",
                             "GYROLAN_SCREEN_SOURCE", "QT_QPA_PLATFORM", "standard"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word;
    // The list's lines fit a terminal 80 columns wide.
    const qsizetype from = text.indexOf(QLatin1String("Desktops"));
    const qsizetype to = text.indexOf(QLatin1String("Files"));
    // Only the part from the "Desktops" heading up to "Files" is measured; the assertion stops the
    // test if either heading is missing or they are out of order.
    ASSERT_TRUE(from >= 0 && to > from);
    for (const QString& line : text.mid(from, to - from).split('\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
}
