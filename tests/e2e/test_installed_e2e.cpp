// The program as `cmake --install` lays it out, run by a user whose home is a
// temporary folder: the installed tree stays untouched, the user's files go
// to the user's folders, and whatever names the program names the installed
// one, never the staging folder it was installed into.

#include "Pointer.h"
#include "ScreenWaits.h"
#include "XSession.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Only named: the program is installed into a staging folder (DESTDIR) and
// must speak of itself as if it lived here.
const QString kPrefix = QStringLiteral("/opt/gyrolan-e2e");
const QSize kScreen(1280, 800);
// Where the first start puts the base image and the protractor's centre.
const QPoint kBase(280, 350);

struct TRun {
    int ExitCode = -1;
    QString Output;
};

TRun RunTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

QString ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every entry under root with its size and modification time.
QStringList Snapshot(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries << QStringLiteral("%1 %2 %3")
                       .arg(info.filePath())
                       .arg(info.isDir() ? -1 : info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

class InstalledProgram : public ::testing::Test {
protected:
    static std::unique_ptr<QTemporaryDir> s_stage;
    static QString s_installError;
    // The build tree's packaging folder before and after the install.
    static QStringList s_buildTreeBefore;
    static QStringList s_buildTreeAfter;

    static void SetUpTestSuite()
    {
        s_stage = std::make_unique<QTemporaryDir>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), s_stage->path());
        s_buildTreeBefore = Snapshot(QStringLiteral(GYROLAN_BINARY_DIR "/packaging"));
        const TRun install = RunTool(QStringLiteral(GYROLAN_CMAKE_COMMAND),
                                     {"--install", QStringLiteral(GYROLAN_BINARY_DIR), "--prefix", kPrefix}, env);
        if (install.ExitCode != 0) s_installError = install.Output;
        s_buildTreeAfter = Snapshot(QStringLiteral(GYROLAN_BINARY_DIR "/packaging"));
        // Read-only, as under /usr; for root this is no barrier, which is
        // why the tests compare the tree before and after as well.
        RunTool(QStringLiteral("chmod"), {"-R", "a-w", s_stage->path()}, env);
    }

    static void TearDownTestSuite()
    {
        RunTool(QStringLiteral("chmod"), {"-R", "u+w", s_stage->path()}, QProcessEnvironment::systemEnvironment());
        s_stage.reset();
    }

    static QString Installed(const QString& relative)
    {
        return s_stage->path() + kPrefix + QLatin1Char('/') + relative;
    }

    void SetUp() override { ASSERT_TRUE(s_installError.isEmpty()) << s_installError.toStdString(); }

    // A user with nothing but a home folder, and no session bus.
    QProcessEnvironment UserEnvironment(QProcessEnvironment env) const
    {
        env.insert(QStringLiteral("HOME"), home.path());
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + home.filePath("no-bus"));
        return env;
    }

    QProcessEnvironment NoDisplay() const
    {
        QProcessEnvironment env = UserEnvironment(QProcessEnvironment::systemEnvironment());
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        return env;
    }

    QString HomeFile(const QString& relative) const { return home.filePath(relative); }

    QTemporaryDir home;
};

std::unique_ptr<QTemporaryDir> InstalledProgram::s_stage;
QString InstalledProgram::s_installError;
QStringList InstalledProgram::s_buildTreeBefore;
QStringList InstalledProgram::s_buildTreeAfter;

// The desktop menus' main categories (freedesktop.org): an entry listed under two
// shows twice in menus.
const QStringList kMainCategories = {"AudioVideo", "Audio",    "Video",    "Development", "Education", "Game",
                                     "Graphics",   "Network",  "Office",   "Science",     "Settings",  "System",
                                     "Utility"};

} // namespace

TEST_F(InstalledProgram, LaysOutADesktopApplication)
{
    for (const QString& file :
         {QStringLiteral("bin/gyrolan"), QStringLiteral("share/gyrolan/default/default.ini"),
          QStringLiteral("share/gyrolan/angles.ini"), QStringLiteral("share/gyrolan/img/pointer.ani"),
          QStringLiteral("share/gyrolan/AppTray.ico"), QStringLiteral("share/gyrolan/help/help.html"),
          QStringLiteral("share/gyrolan/help/en/help.html"), QStringLiteral("share/gyrolan/translations/gyrolan_en.qm"),
          QStringLiteral("share/man/man1/gyrolan.1.gz"), QStringLiteral("share/doc/gyrolan/copyright"),
          QStringLiteral("share/doc/gyrolan/changelog.gz"),
          QStringLiteral("share/icons/hicolor/scalable/apps/com.kelvaro.Gyrolan.svg")})
        EXPECT_TRUE(QFileInfo(Installed(file)).isFile()) << file.toStdString();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(
            QFileInfo(Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/com.kelvaro.Gyrolan.png").arg(size)))
                .isFile())
            << size;
    EXPECT_FALSE(QFileInfo::exists(Installed("share/gyrolan/icons")));

    // The activation file starts the installed program, not the staged copy.
    const QString service = ReadFile(Installed("share/dbus-1/services/com.kelvaro.Gyrolan.service"));
    EXPECT_TRUE(service.contains("Name=com.kelvaro.Gyrolan\n")) << service.toStdString();
    EXPECT_TRUE(service.contains(kPrefix + "/bin/gyrolan")) << service.toStdString();
    EXPECT_FALSE(service.contains(s_stage->path())) << service.toStdString();

    // Listed once in menus; started by the desktop through the bus, so
    // that a menu start and the bus never start a copy each.
    const QString entry = ReadFile(Installed("share/applications/com.kelvaro.Gyrolan.desktop"));
    QStringList categories;
    for (const QString& line : entry.split('\n'))
        if (line.startsWith("Categories=")) categories = line.mid(11).split(';', Qt::SkipEmptyParts);
    int mainCategories = 0;
    for (const QString& category : categories)
        mainCategories += kMainCategories.contains(category);
    EXPECT_EQ(mainCategories, 1) << categories.join(';').toStdString();
    EXPECT_TRUE(entry.contains("\nDBusActivatable=true\n")) << entry.toStdString();

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const TRun desktop = RunTool("desktop-file-validate", {Installed("share/applications/com.kelvaro.Gyrolan.desktop")},
                                 env);
    EXPECT_EQ(desktop.ExitCode, 0) << desktop.Output.toStdString();
    EXPECT_FALSE(desktop.Output.contains("error")) << desktop.Output.toStdString();
    const TRun metainfo = RunTool(
        "appstreamcli", {"validate", "--no-net", Installed("share/metainfo/com.kelvaro.Gyrolan.metainfo.xml")}, env);
    EXPECT_EQ(metainfo.ExitCode, 0) << metainfo.Output.toStdString();
}

// One who may not write the build tree can still install from it: the
// install writes only to where it installs (and CMake's own list of what it
// installed).
TEST_F(InstalledProgram, InstallingWritesNothingIntoTheBuildTree)
{
    EXPECT_EQ(s_buildTreeAfter, s_buildTreeBefore);
}

TEST_F(InstalledProgram, AnswersItsSwitchesWithoutADisplay)
{
    const QStringList before = Snapshot(s_stage->path());
    const QString program = Installed("bin/gyrolan");

    const TRun version = RunTool(program, {"--version"}, NoDisplay());
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Output, "Gyrolan 4.0\n");

    const TRun help = RunTool(program, {"--help"}, NoDisplay());
    EXPECT_EQ(help.ExitCode, 0);
    for (const QString& word : {QStringLiteral("/m"), QStringLiteral(".gyrolanskin"), QStringLiteral("/REGSERVER"),
                                QStringLiteral("/UNREGSERVER"), QStringLiteral("com.kelvaro.Gyrolan"),
                                HomeFile(".config/Kelvaro/Gyrolan.ini"), Installed("share/gyrolan/skins")})
        EXPECT_TRUE(help.Output.contains(word)) << word.toStdString() << "\n" << help.Output.toStdString();

    const QString activation = HomeFile(".local/share/dbus-1/services/com.kelvaro.Gyrolan.service");
    const TRun reg = RunTool(program, {"/REGSERVER"}, NoDisplay());
    EXPECT_EQ(reg.ExitCode, 0) << reg.Output.toStdString();
    const QString text = ReadFile(activation);
    EXPECT_TRUE(text.contains(kPrefix + "/bin/gyrolan")) << text.toStdString();
    EXPECT_FALSE(text.contains(s_stage->path())) << text.toStdString();

    const TRun unreg = RunTool(program, {"/UNREGSERVER"}, NoDisplay());
    EXPECT_EQ(unreg.ExitCode, 0) << unreg.Output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(activation));
    EXPECT_EQ(Snapshot(s_stage->path()), before);
}

TEST_F(InstalledProgram, KeepsTheUsersFilesUnderTheHomeFolder)
{
    TXSession session;
    QString error;
    ASSERT_TRUE(session.start(kScreen, TXSession::TCompositor::Any, &error)) << error.toStdString();
    const QStringList before = Snapshot(s_stage->path());

    QProcess program;
    program.setProcessEnvironment(UserEnvironment(session.environment()));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(Installed("bin/gyrolan"), {});
    ASSERT_TRUE(program.waitForStarted(5000));

    const auto title = [&] {
        const auto out = session.runTool("xdotool", {"search", "--name", "^Gyrolan ", "getwindowname", "%@"}, &error,
                                         3000);
        return out ? QString::fromUtf8(out->trimmed()) : QString();
    };
    const auto waitForTitle = [&](auto accept) {
        QElapsedTimer timer;
        timer.start();
        QString seen;
        while (timer.elapsed() < 20000 && program.state() == QProcess::Running && !accept(seen = title()))
            QThread::msleep(200);
        return seen;
    };
    const auto click = [&](const char* button) { Pointer::PressAt(session, kBase, {"click", button}, &error); };
    const auto keys = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            session.runTool("xdotool", {"key", QLatin1String(name)}, &error);
            QThread::msleep(300);
        }
    };
    const auto fileSays = [&](const QString& relative, const QString& text) {
        return [&, relative, text] { return ReadFile(HomeFile(relative)).contains(text); };
    };
    // A busy machine may show a menu later than the keys arrive: each step is
    // tried until its effect shows, a few times at the most.
    const auto tryUntil = [&](auto step, auto done) {
        for (int attempt = 0; attempt < 4 && program.state() == QProcess::Running; ++attempt) {
            step();
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 4000) {
                if (done()) return true;
                QThread::msleep(200);
            }
            keys({"Escape", "Escape"});
        }
        return done();
    };

    const QString degrees = QString::fromUtf8("Gyrolan 10 度");
    ASSERT_EQ(waitForTitle([&](const QString& t) { return t == degrees; }), degrees);
    // The first start's splash closes by itself.
    EXPECT_TRUE(WaitUntil([&] { return !SplashShown(session); }, 20000, 200));

    // An option from the keyboard: S turns the snapping off.
    EXPECT_TRUE(tryUntil(
        [&] {
            click("1");
            keys({"s"});
        },
        fileSays(".config/Kelvaro/Gyrolan.ini", "StickyAngle=0")));
    // A unit from the menu: the first submenu lists two commands, then the
    // units, degrees first; radians follow.
    const QString radians = QString::fromUtf8("Gyrolan 0.1745 弧度");
    EXPECT_TRUE(tryUntil(
        [&] {
            click("3");
            WaitUntil([&] { return PopupMenuShown(session); }, 4000);
            keys({"Down", "Right", "Down", "Down", "Down", "Return"});
        },
        [&] { return title() == radians; }));
    // Run at start-up: the options submenu's fourth item.
    EXPECT_TRUE(tryUntil(
        [&] {
            click("3");
            WaitUntil([&] { return PopupMenuShown(session); }, 4000);
            keys({"Down", "Down", "Down", "Right", "Down", "Down", "Down", "Return"});
        },
        fileSays(".config/autostart/gyrolan.desktop", "Exec=")));

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);

    const QString options = ReadFile(HomeFile(".config/Kelvaro/Gyrolan.ini"));
    EXPECT_TRUE(options.contains("StickyAngle=0")) << options.toStdString();
    EXPECT_TRUE(options.contains("RunAtStart=1")) << options.toStdString();
    EXPECT_TRUE(options.contains("skinPath=" + Installed("share/gyrolan/default/default.ini")))
        << options.toStdString();
    const QString units = ReadFile(HomeFile(".config/Kelvaro/config/angles.ini"));
    EXPECT_TRUE(units.contains("SelectedUnit=1")) << units.toStdString();

    // An installed copy leaves activation to its package's file: one in the
    // user's folder would shadow it and outlive the package.
    EXPECT_FALSE(QFileInfo::exists(HomeFile(".local/share/dbus-1/services/com.kelvaro.Gyrolan.service")));
    // What names the program names the installed one.
    const QString autostart = ReadFile(HomeFile(".config/autostart/gyrolan.desktop"));
    EXPECT_TRUE(autostart.contains("Exec=" + kPrefix + "/bin/gyrolan /m m\n")) << autostart.toStdString();
    const QSettings record(HomeFile(".config/Kelvaro/Gyrolan.conf"), QSettings::IniFormat);
    EXPECT_EQ(record.value("InstalPath").toString(), kPrefix + "/bin/gyrolan");

    EXPECT_EQ(Snapshot(s_stage->path()), before);
}

TEST_F(InstalledProgram, DebianPackageInstallsUnderUsrAndDependsOnItsLibraries)
{
    QTemporaryDir out;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const TRun cpack = RunTool(
        QStringLiteral(GYROLAN_CPACK_COMMAND),
        {"-G", "DEB", "--config", QStringLiteral(GYROLAN_BINARY_DIR "/CPackConfig.cmake"), "-B", out.path()}, env);
    ASSERT_EQ(cpack.ExitCode, 0) << cpack.Output.toStdString();
    const QStringList debs = QDir(out.path()).entryList({"gyrolan_*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << cpack.Output.toStdString();
    const QString deb = QDir(out.path()).filePath(debs.first());

    const TRun control = RunTool("dpkg-deb", {"--field", deb, "Package", "Depends"}, env);
    ASSERT_EQ(control.ExitCode, 0) << control.Output.toStdString();
    EXPECT_TRUE(control.Output.contains("Package: gyrolan\n")) << control.Output.toStdString();
    for (const char* library :
         {"libqt6widgets6", "libqt6dbus6", "libpng16-16", "libjpeg62-turbo", "libxcb-shape0", "libc6"})
        EXPECT_TRUE(control.Output.contains(QLatin1String(library))) << library << "\n" << control.Output.toStdString();

    const TRun contents = RunTool("dpkg-deb", {"--contents", deb}, env);
    for (const char* file : {"./usr/bin/gyrolan", "./usr/share/gyrolan/default/default.ini",
                             "./usr/share/applications/com.kelvaro.Gyrolan.desktop",
                             "./usr/share/metainfo/com.kelvaro.Gyrolan.metainfo.xml",
                             "./usr/share/icons/hicolor/48x48/apps/com.kelvaro.Gyrolan.png",
                             "./usr/share/dbus-1/services/com.kelvaro.Gyrolan.service"})
        EXPECT_TRUE(contents.Output.contains(QLatin1String(file))) << file;

    // The staging folder cpack installs into appears nowhere.
    const QString unpacked = out.filePath("unpacked");
    ASSERT_EQ(RunTool("dpkg-deb", {"--extract", deb, unpacked}, env).ExitCode, 0);
    EXPECT_EQ(ReadFile(unpacked + "/usr/share/gyrolan/program-path"), "/usr/bin/gyrolan\n");
    EXPECT_TRUE(ReadFile(unpacked + "/usr/share/dbus-1/services/com.kelvaro.Gyrolan.service")
                    .contains("Exec='/usr/bin/gyrolan' /AUTOMATION"));
    const TRun kind = RunTool("file", {"-b", unpacked + "/usr/bin/gyrolan"}, env);
    EXPECT_TRUE(kind.Output.contains(", stripped")) << kind.Output.toStdString();

    // What a Debian maintainer would fix, hardening included (those tags are
    // informational); the few that are by design are overridden in the package.
    ASSERT_FALSE(QStandardPaths::findExecutable("lintian").isEmpty())
        << "lintian is missing: install the Debian package \"lintian\"";
    const TRun lintian = RunTool("lintian", {"--display-info", "--fail-on", "error,warning,info", deb}, env);
    EXPECT_EQ(lintian.ExitCode, 0) << lintian.Output.toStdString();
    QStringList tags;
    for (const QString& line : lintian.Output.split('\n'))
        if (QRegularExpression("^[EWI]: ").match(line).hasMatch()) tags << line;
    EXPECT_TRUE(tags.isEmpty()) << tags.join('\n').toStdString();
}
