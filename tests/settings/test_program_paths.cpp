/*
 * Checks how the settings code works out where the program, its shipped data and the user's
 * settings live. TBaseFolders::From turns configured config and data folders plus a home folder
 * into two base folders. TProgramPaths::Resolve takes the program's path and those base folders,
 * picks a portable or installed layout, and derives every other path from that choice.
 * TProgramPaths::LocateProgram finds the running program from a self link and argv[0]. Each
 * fixture test first builds a small tree in a temporary folder, because Resolve decides by what
 * exists there and what can be written.
 */
#include "settings/ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the parent folders first, so one call can stand for a whole tree such as
// portable/default/default.ini, and then writes the given bytes. An empty array leaves an empty
// file, which is enough where only existence counts.
void touch(const QString& path, const QByteArray& bytes = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class ProgramPaths : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Config and data values are empty and home is /home/ann, so every test expects settings under
    // /home/ann/.config and user data under /home/ann/.local/share, as the first BaseFolders case
    // shows.
    TBaseFolders base = TBaseFolders::From(QString(), QString(), QStringLiteral("/home/ann"));

    // The path is cleaned so that expected paths carry no doubled or trailing separators and
    // compare equal, as strings, to the resolved ones.
    QString at(const QString& relative) const { return QDir::cleanPath(dir.filePath(relative)); }
};

} // namespace

TEST(BaseFolders, FollowTheBaseDirectoryRules)
{
    const struct {
        const char* config;
        const char* data;
        const char* expectedConfig;
        const char* expectedData;
    } cases[] = {
        {"", "", "/home/ann/.config", "/home/ann/.local/share"},
        {"/x/conf", "/y/data/", "/x/conf", "/y/data"},
        {"relative/conf", "data", "/home/ann/.config", "/home/ann/.local/share"},
    };
    // An empty value falls back to a folder under home. An absolute value is kept with its
    // trailing separator dropped, so /y/data/ gives /y/data. A relative value is ignored just as
    // an empty one is.
    for (const auto& c : cases) {
        const TBaseFolders base = TBaseFolders::From(QString::fromUtf8(c.config), QString::fromUtf8(c.data),
                                                     QStringLiteral("/home/ann"));
        EXPECT_EQ(base.ConfigHome, QString::fromUtf8(c.expectedConfig)) << c.config;
        EXPECT_EQ(base.DataHome, QString::fromUtf8(c.expectedData)) << c.data;
    }
}

TEST_F(ProgramPaths, AWritableFolderWithTheDefaultSkinIsPortable)
{
    // Only the default skin is created and the program file itself is never written. Resolve still
    // counts the folder as portable because it holds default/default.ini and can be written.
    touch(at("portable/default/default.ini"));
    const TProgramPaths paths = TProgramPaths::Resolve(at("portable/Gyrolan"), base);
    EXPECT_EQ(paths.Layout(), TProgramPaths::TLayout::Portable);
    EXPECT_EQ(paths.ProgramFile(), at("portable/Gyrolan"));
    EXPECT_EQ(paths.DataFolder(), at("portable"));
    // The options file is named after the program's base name and sits beside it. The user's units
    // file stays under the config home even in this layout.
    EXPECT_EQ(paths.OptionsFile(), at("portable/Gyrolan.ini"));
    EXPECT_EQ(paths.ShippedUnitsFile(), at("portable/angles.ini"));
    EXPECT_EQ(paths.UserUnitsFile(), QStringLiteral("/home/ann/.config/Kelvaro/config/angles.ini"));
    EXPECT_EQ(paths.DefaultSkinFile(), at("portable/default/default.ini"));
    EXPECT_EQ(paths.SkinFolders(), QStringList{at("portable/skins")});
    EXPECT_EQ(paths.PackageSkinsFolder(), at("portable/skins"));
    // The probe for writing leaves nothing behind.
    EXPECT_EQ(QDir(at("portable")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"default"});
}

TEST_F(ProgramPaths, AProgramBesideAShareFolderIsInstalled)
{
    touch(at("usr/share/gyrolan/default/default.ini"));
    touch(at("usr/bin/gyrolan"));
    // The share folder usr/share/gyrolan beside usr/bin holds the default skin, and the test
    // expects that to mark the layout as installed.
    const TProgramPaths paths = TProgramPaths::Resolve(at("usr/bin/gyrolan"), base);
    EXPECT_EQ(paths.Layout(), TProgramPaths::TLayout::Installed);
    EXPECT_EQ(paths.ProgramFile(), at("usr/bin/gyrolan"));
    EXPECT_EQ(paths.DataFolder(), at("usr/share/gyrolan"));
    EXPECT_EQ(paths.SettingsFolder(), QStringLiteral("/home/ann/.config/Kelvaro"));
    EXPECT_EQ(paths.OptionsFile(), QStringLiteral("/home/ann/.config/Kelvaro/Gyrolan.ini"));
    EXPECT_EQ(paths.ShippedUnitsFile(), at("usr/share/gyrolan/angles.ini"));
    EXPECT_EQ(paths.UserUnitsFile(), QStringLiteral("/home/ann/.config/Kelvaro/config/angles.ini"));
    EXPECT_EQ(paths.DefaultSkinFile(), at("usr/share/gyrolan/default/default.ini"));
    EXPECT_EQ(paths.PackageSkinsFolder(), QStringLiteral("/home/ann/.local/share/gyrolan/skins"));
    // Shipped skins come first and the user's package skins folder second, so the order of this
    // list is part of what is checked.
    EXPECT_EQ(paths.SkinFolders(),
              (QStringList{at("usr/share/gyrolan/skins"), QStringLiteral("/home/ann/.local/share/gyrolan/skins")}));
    // The icon theme folder is a sibling of the data folder: usr/share/icons/hicolor.
    EXPECT_EQ(paths.IconThemeFolder(), at("usr/share/icons/hicolor"));
}

TEST_F(ProgramPaths, AFolderWithTheDefaultSkinThatCannotBeWrittenKeepsItsFilesButNotTheSettings)
{
    touch(at("readonly/default/default.ini"));
    // Drops the folder's write bit so that the write probe in Resolve fails while the default skin
    // can still be read.
    QFile::setPermissions(at("readonly"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const TProgramPaths paths = TProgramPaths::Resolve(at("readonly/Gyrolan"), base);
    // Write permission is restored straight after resolving, before any assertion can end the
    // test, so the temporary folder can still be removed.
    QFile::setPermissions(at("readonly"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A user whom permission bits do not restrict, such as root, can still write and gets the
    // portable layout, so the test has nothing to show and is skipped.
    if (paths.Layout() == TProgramPaths::TLayout::Portable) GTEST_SKIP() << "permission bits do not bind this user";
    EXPECT_EQ(paths.Layout(), TProgramPaths::TLayout::Installed);
    // Shipped files are still taken from the program's own folder; only the settings move to the
    // config home.
    EXPECT_EQ(paths.DataFolder(), at("readonly"));
    EXPECT_EQ(paths.OptionsFile(), QStringLiteral("/home/ann/.config/Kelvaro/Gyrolan.ini"));
}

TEST_F(ProgramPaths, AStagedCopyNamesTheProgramItWasInstalledAs)
{
    const struct {
        const char* recorded; // the share folder's "program-path", or null for none
        const char* expected; // relative to the test folder when it starts without "/"
    } cases[] = {
        {nullptr, "stage/usr/bin/gyrolan"},
        {"/usr/bin/gyrolan\n", "/usr/bin/gyrolan"},
        // Moved after installing: the record no longer describes it.
        {"/opt/gyrolan/bin/gyrolan\n", "stage/usr/bin/gyrolan"},
        {"relative/bin/gyrolan\n", "stage/usr/bin/gyrolan"},
    };
    for (const auto& c : cases) {
        // The stage is cleared each round so that a program-path record from an earlier case
        // cannot carry over into the next one.
        QDir(at("stage")).removeRecursively();
        touch(at("stage/usr/share/gyrolan/default/default.ini"));
        // The test expects the record /usr/bin/gyrolan to be honoured with its trailing newline
        // dropped. A record naming another place, or a relative path, is ignored in favour of the
        // staged file that was found.
        if (c.recorded) touch(at("stage/usr/share/gyrolan/program-path"), c.recorded);
        const TProgramPaths paths = TProgramPaths::Resolve(at("stage/usr/bin/gyrolan"), base);
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(paths.ProgramFile(), expected.startsWith('/') ? expected : at(expected)) << c.expected;
    }
}

TEST_F(ProgramPaths, TheRunningProgramIsFoundWithoutTheSystemsLinkToo)
{
    touch(at("bin/gyrolan"));
    // With only read and execute bits set, the file counts as a runnable program when PATH is
    // searched.
    QFile::setPermissions(at("bin/gyrolan"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // PATH is saved here and put back at the end, because the cases below depend on PATH holding
    // only the test's bin folder and /usr/bin.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(at("bin")) + ":/usr/bin");
    const struct {
        const char* selfLink;
        QString argv0;
        QString expected;
    } cases[] = {
        // Started through PATH, as a launcher does: not the current folder's.
        {"/no/such/link", QStringLiteral("gyrolan"), at("bin/gyrolan")},
        {"", at("bin/gyrolan"), at("bin/gyrolan")},
        {"", QStringLiteral("not-on-the-path-at-all"), QDir::current().absoluteFilePath("not-on-the-path-at-all")},
        {"/proc/self/exe", QStringLiteral("gyrolan"), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()},
    };
    // The cases run in this order. A self link that does not exist falls back to searching PATH
    // for a bare name. An absolute argv[0] is taken as given. A name found nowhere is resolved
    // against the current folder. A working self link wins over PATH and gives its canonical
    // target, which is the test program itself.
    for (const auto& c : cases)
        EXPECT_EQ(TProgramPaths::LocateProgram(QString::fromUtf8(c.selfLink), c.argv0), c.expected)
            << c.selfLink << " " << c.argv0.toStdString();
    // Restores PATH so that later tests in the same process see the original value.
    qputenv("PATH", path);
}
