/*
 * Checks how start-up installs skin packages and picks the exit code for a start without a window.
 * InstallSkinPackages takes a list of package paths and either a program folder or resolved
 * TProgramPaths. It reports each failing package through the recorded messages and keeps going
 * with the rest, then returns how many it installed. The tests then read the options file to find
 * the chosen skin. MakePackage builds a real archive by running the external zip tool, so these
 * tests need that tool on the path.
 */
#include "app/StartUp.h"

#include "settings/DexelOptions.h"
#include "settings/ProgramPaths.h"
#include "support/ServiceFakes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A package made with the standard zip tool from one descriptor.
QString MakePackage(const QString& folder, const QString& name, const QByteArray& descriptor)
{
    // The descriptor and image go into a scratch folder, and zip runs with that folder as its
    // working directory. The archive therefore holds skin.ini and x.png at its root, with no
    // folder prefix.
    const QString work = QDir(folder).filePath(name + ".src");
    QDir().mkpath(work);
    QFile ini(QDir(work).filePath("skin.ini"));
    // Every failure here returns an empty string, and each caller checks for that with
    // ASSERT_FALSE(isEmpty()) before using the path.
    if (!ini.open(QIODevice::WriteOnly)) return {};
    ini.write(descriptor);
    ini.close();
    // The image the descriptors name: a package is installed only when its skin loads.
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(0xff204060u);
    if (!image.save(QDir(work).filePath("x.png"))) return {};
    const QString package = QDir(folder).filePath(name + ".gyrolanskin");
    QProcess zip;
    zip.setWorkingDirectory(work);
    // -q keeps zip quiet. start() does not block, so the return waits up to ten seconds and counts
    // a timeout or a non-zero exit as failure.
    zip.start("zip", {"-q", package, "skin.ini", "x.png"});
    return zip.waitForFinished(10000) && zip.exitCode() == 0 ? package : QString();
}

} // namespace

TEST(StartUpPackages, ErrorsNameThePackageAndTheNextOneIsStillInstalled)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("program");
    QDir().mkpath(program);
    // The file has the package extension but holds plain text, so installing it must fail while
    // the archive is read.
    const QString broken = dir.filePath("broken.gyrolanskin");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a zip archive at all");
    f.close();
    // The name has non-ASCII characters and a space, so the skin path checked below shows whether
    // the installed folder keeps the name unchanged.
    const QString good = MakePackage(dir.path(), QString::fromUtf8("蓝色 皮肤"), "[Horizontal]\nImage=x.png\n");
    ASSERT_FALSE(good.isEmpty());

    TRecordedMessages messages;
    // Of three packages only the last installs, so the count is 1. That it installs after two
    // failures shows an error does not stop the loop.
    EXPECT_EQ(InstallSkinPackages({broken, dir.filePath("missing.gyrolanskin"), good}, program, messages), 1);

    // There is one message per refused package, in list order, and each names its own file.
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_TRUE(messages.shown[0].contains("broken.gyrolanskin")) << messages.shown[0].toStdString();
    EXPECT_TRUE(messages.shown[1].contains("missing.gyrolanskin")) << messages.shown[1].toStdString();
    // The good package became the current skin.
    const TDexelOptions options(QDir(program).filePath("Gyrolan.ini"));
    EXPECT_TRUE(options.skinPath.endsWith(QString::fromUtf8("蓝色 皮肤/skin.ini"))) << options.skinPath.toStdString();
    EXPECT_TRUE(QFile::exists(options.skinPath));
}

TEST(StartUpPackages, AnInstalledProgramUnpacksIntoTheUsersFolders)
{
    QTemporaryDir dir;
    const QString share = dir.filePath("usr/share/gyrolan");
    QDir().mkpath(share + "/default");
    const TBaseFolders base = TBaseFolders::From(dir.filePath("config"), dir.filePath("data"), dir.filePath("home"));
    // An executable under usr/bin, next to a usr/share folder that holds default, makes Resolve
    // treat the program as installed. Settings then go under the config base and skins under the
    // data base.
    const TProgramPaths paths = TProgramPaths::Resolve(dir.filePath("usr/bin/gyrolan"), base);
    ASSERT_TRUE(paths.IsInstalled());
    const QString package = MakePackage(dir.path(), "green", "[Horizontal]\nImage=x.png\n");
    ASSERT_FALSE(package.isEmpty());

    TRecordedMessages messages;
    EXPECT_EQ(InstallSkinPackages({package}, paths, messages), 1);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join('\n').toStdString();

    // Neither the settings folder nor the skins folder existed before.
    const QString descriptor = dir.filePath("data/gyrolan/skins/green/skin.ini");
    EXPECT_TRUE(QFile::exists(descriptor));
    EXPECT_EQ(TDexelOptions(dir.filePath("config/Kelvaro/Gyrolan.ini")).skinPath, descriptor);
    // The shared program folder is left alone: it still holds only default after the install.
    EXPECT_EQ(QDir(share).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"default"});
}

TEST(StartUpPackages, AStartWithoutAWindowFailsWhenAPackageIsRefused)
{
    struct Case {
        int asked, installed, server, code;
    } cases[] = {{0, 0, 0, 0}, {2, 2, 0, 0}, {2, 1, 0, 1}, {1, 0, 0, 1}, {1, 1, 3, 3}, {1, 0, 3, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(HeadlessExitCode(c.asked, c.installed, c.server), c.code) << c.asked << " " << c.installed;
}
