/*
 * Tests InstallSkinPackage, which unpacks a zip package into a folder named after the package file
 * under the program's skins folder and records one descriptor as the current skin in the program's
 * options file. Packages are made either by the external zip tool or by BuildZip from fake members
 * whose CRC, method, flags and declared size can be tampered with. The successful tests check the
 * bytes written, how member folders are flattened and names decoded, and which descriptor becomes
 * current. RefusedPackage tests check that each rejection throws the expected exception type with
 * a message fragment and leaves everything outside the downloads folder as it was. TWriteLimit and
 * TFullDisk cover writes failing part way through.
 */
#include "support/ZipFixtures.h"
#include "support/FullDisk.h"
#include "support/PictureBytes.h"

#include "settings/DexelOptions.h"
#include "skins/SkinList.h"
#include "skins/SkinPackage.h"
#include "zip/ZipFile.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// A descriptor naming its image; note tells installs apart.
QByteArray SkinIni(const QByteArray& note, const QByteArray& image = "skin.png")
{
    // Lines end in CRLF. Tests compare descriptors byte for byte, so a different note is enough to
    // tell one install from another.
    return "[Note]\r\nText=" + note + "\r\n[Horizontal]\r\nImage=" + image + "\r\n";
}

// A program folder with its "skins" folder, and a place outside it for the
// packages, as a user's download folder would be.
class SkinPackageInstall : public ::testing::Test {
protected:
    // The program folder and the downloads folder are siblings under the temporary root, so
    // packages never sit inside the tree that EverythingOutsideDownloads snapshots.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(ProgramFolder() + QStringLiteral("/skins")));
        ASSERT_TRUE(QDir().mkpath(Downloads()));
    }

    QString ProgramFolder() const { return root.filePath(QStringLiteral("program")); }
    QString Downloads() const { return root.filePath(QStringLiteral("downloads")); }
    QString SkinsFolder() const { return ProgramFolder() + QStringLiteral("/skins"); }
    QString IniPath() const { return ProgramFolder() + QStringLiteral("/Gyrolan.ini"); }
    // The options file is read anew on each call, so each check sees what the last install wrote.
    QString CurrentSkin() const { return TDexelOptions(IniPath()).skinPath; }

    // Zips the files under Downloads()/<folder> with the zip tool into a package.
    QString ZipPackage(const QString& packageName, const QString& folder, const QString& level = QStringLiteral("-9"))
    {
        const QString path = Downloads() + QLatin1Char('/') + packageName;
        // zip adds to an archive that already exists, so any old package is removed first.
        QFile::remove(path);
        EXPECT_TRUE(RunZipTool(Downloads(), {level, QStringLiteral("-r"), packageName, folder}));
        return path;
    }

    QString WritePackage(const QString& packageName, const QByteArray& bytes)
    {
        const QString path = Downloads() + QLatin1Char('/') + packageName;
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }

    // Every file and folder below the root other than the packages themselves.
    QStringList EverythingOutsideDownloads() const
    {
        QStringList found;
        // Hidden and system entries are included, so a leftover dotfile or temporary file would
        // still show up in the snapshot.
        QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Paths are made relative to the root and sorted, so before and after snapshots
            // compare equal whatever order the iterator yields.
            if (!path.startsWith(Downloads())) found.append(QDir(root.path()).relativeFilePath(path));
        }
        found.sort();
        return found;
    }

    QTemporaryDir root;
};

TEST_F(SkinPackageInstall, UnpacksIntoItsOwnFolderAndMakesItsDescriptorCurrent)
{
    const QByteArray ini = SkinIni("My skin");
    const QByteArray png = PngBytes();
    ASSERT_TRUE(WriteTestFile(Downloads() + QStringLiteral("/my/skin.ini"), ini));
    ASSERT_TRUE(WriteTestFile(Downloads() + QStringLiteral("/my/skin.png"), png));

    // The package is named my.gyrolanskin, so the target folder is skins/my. The descriptor path
    // returned and the one saved in the options must be the same string.
    const QString descriptor = InstallSkinPackage(ZipPackage(QStringLiteral("my.gyrolanskin"), QStringLiteral("my")),
                                                  ProgramFolder());

    EXPECT_EQ(descriptor, SkinsFolder() + QStringLiteral("/my/skin.ini"));
    EXPECT_EQ(ReadTestFile(SkinsFolder() + QStringLiteral("/my/skin.ini")), ini);
    EXPECT_EQ(ReadTestFile(SkinsFolder() + QStringLiteral("/my/skin.png")), png);
    EXPECT_EQ(CurrentSkin(), descriptor);
    // The folder member "my/" is skipped, not made into a file or folder.
    EXPECT_EQ(
        QDir(SkinsFolder() + QStringLiteral("/my")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        (QStringList{QStringLiteral("skin.ini"), QStringLiteral("skin.png")}));
}

TEST_F(SkinPackageInstall, StoredMembersInstallLikeDeflatedOnes)
{
    ASSERT_TRUE(WriteTestFile(Downloads() + QStringLiteral("/s/skin.ini"), SkinIni("s")));
    ASSERT_TRUE(WriteTestFile(Downloads() + QStringLiteral("/s/skin.png"), PngBytes()));
    ASSERT_TRUE(WriteTestFile(Downloads() + QStringLiteral("/s/empty.png"), QByteArray()));
    // -0 stores every member, including a zero-byte one, which must become an empty file rather
    // than be skipped.
    InstallSkinPackage(ZipPackage(QStringLiteral("s.gyrolanskin"), QStringLiteral("s"), QStringLiteral("-0")),
                       ProgramFolder());
    EXPECT_EQ(ReadTestFile(SkinsFolder() + QStringLiteral("/s/skin.ini")), SkinIni("s"));
    const QFileInfo empty(SkinsFolder() + QStringLiteral("/s/empty.png"));
    EXPECT_TRUE(empty.isFile());
    EXPECT_EQ(empty.size(), 0);
}

TEST_F(SkinPackageInstall, FoldersInsideThePackageAreFlattened)
{
    // Slash-separated, backslash-separated and "./" member paths must all land directly in
    // skins/flat; only the last name part is kept.
    const QString package = WritePackage(
        QStringLiteral("flat.gyrolanskin"),
        BuildZip({DeflatedMember("a/b/c.png", PngBytes()), StoredMember("x\\y\\skin.ini", SkinIni("f", "c.png")),
                  StoredMember("./top.txt", "t")}));
    InstallSkinPackage(package, ProgramFolder());
    const QString folder = SkinsFolder() + QStringLiteral("/flat/");
    EXPECT_EQ(ReadTestFile(folder + QStringLiteral("c.png")), PngBytes());
    EXPECT_EQ(ReadTestFile(folder + QStringLiteral("skin.ini")), SkinIni("f", "c.png"));
    EXPECT_EQ(ReadTestFile(folder + QStringLiteral("top.txt")), QByteArray("t"));
    EXPECT_EQ(CurrentSkin(), folder + QStringLiteral("skin.ini"));
}

TEST_F(SkinPackageInstall, GbkNamesFromWindowsToolsAreDecoded)
{
    QStringEncoder gbk("GBK");
    // The member name is GBK bytes with a backslash separator, as Windows tools write it. Decoding
    // them as GBK gives the Chinese file name expected below.
    const QByteArray name = gbk.encode(QStringLiteral("皮肤\\中文.ini"));
    const QString package = WritePackage(QStringLiteral("中文皮肤.gyrolanskin"),
                                         BuildZip({StoredMember(name, SkinIni("gbk")), StoredMember("skin.png", PngBytes())}));
    InstallSkinPackage(package, ProgramFolder());
    const QString expected = SkinsFolder() + QStringLiteral("/中文皮肤/中文.ini");
    EXPECT_EQ(ReadTestFile(expected), SkinIni("gbk"));
    EXPECT_EQ(CurrentSkin(), expected);
}

TEST_F(SkinPackageInstall, OfSeveralDescriptorsTheOneTheSkinListTakesBecomesCurrent)
{
    // Archive order would make "b.ini" current; the list takes the first by name.
    const QString package = WritePackage(
        QStringLiteral("two.gyrolanskin"),
        BuildZip({StoredMember("c.ini", SkinIni("c")), StoredMember("A.INI", SkinIni("a")),
                  StoredMember("b.ini", SkinIni("b")), StoredMember("skin.png", PngBytes())}));
    const QString expected = SkinsFolder() + QStringLiteral("/two/A.INI");
    EXPECT_EQ(InstallSkinPackage(package, ProgramFolder()), expected);
    EXPECT_EQ(CurrentSkin(), expected);
    // The returned path, the options file and the skin list's own descriptor search must all agree
    // on A.INI.
    EXPECT_EQ(TSkinList::FindSkinDescriptors(SkinsFolder()), QStringList{expected});
}

TEST_F(SkinPackageInstall, SameBareNameTwiceKeepsTheLaterMember)
{
    // Both members flatten to skin.png, and the one later in the archive overwrites the earlier.
    const QString package = WritePackage(
        QStringLiteral("dup.gyrolanskin"),
        BuildZip({StoredMember("a/skin.png", "first"), StoredMember("b/skin.png", "second")}));
    InstallSkinPackage(package, ProgramFolder());
    EXPECT_EQ(ReadTestFile(SkinsFolder() + QStringLiteral("/dup/skin.png")), QByteArray("second"));
}

TEST_F(SkinPackageInstall, InstallingAgainOverwritesAndKeepsOtherOptions)
{
    // Options and a section the installer does not use are seeded first. After two installs,
    // StayOnTop, X and the other section must still be there.
    ASSERT_TRUE(WriteTestFile(IniPath(), "[Options]\nStayOnTop=0\nX=7\n[Other]\nKeep=me\n"));
    const QString package = Downloads() + QStringLiteral("/again.gyrolanskin");
    ASSERT_TRUE(WriteTestFile(package, BuildZip({StoredMember("skin.ini", SkinIni("old")),
                                                 StoredMember("skin.png", PngBytes())})));
    InstallSkinPackage(package, ProgramFolder());
    // The second package deflates a longer descriptor over the stored one; the check reads back
    // the new bytes.
    ASSERT_TRUE(WriteTestFile(package, BuildZip({DeflatedMember("skin.ini", SkinIni("new new new")),
                                                 StoredMember("skin.png", PngBytes())})));
    InstallSkinPackage(package, ProgramFolder());

    EXPECT_EQ(ReadTestFile(SkinsFolder() + QStringLiteral("/again/skin.ini")), SkinIni("new new new"));
    const TDexelOptions options(IniPath());
    EXPECT_FALSE(options.StayOnTop);
    EXPECT_EQ(options.X, 7);
    EXPECT_TRUE(ReadTestFile(IniPath()).contains("Keep=me"));
}

TEST_F(SkinPackageInstall, PackageWithoutDescriptorLeavesTheCurrentSkinAlone)
{
    const QString package = WritePackage(QStringLiteral("img.gyrolanskin"), BuildZip({StoredMember("skin.png", "p")}));
    // An empty result means no descriptor was found. The image is still installed, but no options
    // file is created.
    EXPECT_TRUE(InstallSkinPackage(package, ProgramFolder()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(SkinsFolder() + QStringLiteral("/img/skin.png")));
    EXPECT_FALSE(QFileInfo::exists(IniPath()));
}

TEST_F(SkinPackageInstall, ArchiveWithoutMembersCreatesNothing)
{
    const QString package = WritePackage(QStringLiteral("none.gyrolanskin"), BuildZip({}));
    EXPECT_TRUE(InstallSkinPackage(package, ProgramFolder()).isEmpty());
    // Only the two folders made by SetUp remain, so no empty package folder is left behind.
    EXPECT_EQ(EverythingOutsideDownloads(), (QStringList{QStringLiteral("program"), QStringLiteral("program/skins")}));
}

TEST_F(SkinPackageInstall, MissingSkinsFolderIsCreated)
{
    // The skins folder is removed, and the install is expected to create it again.
    ASSERT_TRUE(QDir(SkinsFolder()).removeRecursively());
    const QString package = WritePackage(QStringLiteral("fresh.gyrolanskin"),
                                         BuildZip({StoredMember("skin.ini", SkinIni("x")),
                                                   StoredMember("skin.png", PngBytes())}));
    InstallSkinPackage(package, ProgramFolder());
    EXPECT_EQ(ReadTestFile(SkinsFolder() + QStringLiteral("/fresh/skin.ini")), SkinIni("x"));
}

TEST_F(SkinPackageInstall, PackageNamesWithSpacesAndChineseStayInsideSkins)
{
    // Taking off the extension gives folders "my skin", a Chinese name with a space, "v1.2" and
    // "noextension". Each must be a direct child of the skins folder.
    for (const QString& name : {QStringLiteral("my skin.gyrolanskin"), QStringLiteral("中文 皮肤.gyrolanskin"),
                                QStringLiteral("v1.2.gyrolanskin"), QStringLiteral("noextension")}) {
        const QString package = WritePackage(
            name, BuildZip({StoredMember("skin.ini", SkinIni("x")), StoredMember("skin.png", PngBytes())}));
        const QString descriptor = InstallSkinPackage(package, ProgramFolder());
        const QString folder = QFileInfo(descriptor).absolutePath();
        EXPECT_EQ(QFileInfo(folder).absolutePath(), SkinsFolder()) << name.toStdString();
        EXPECT_EQ(ReadTestFile(descriptor), SkinIni("x")) << name.toStdString();
    }
    // Only the final ".gyrolanskin" is taken off, so "v1.2" keeps its inner dot.
    EXPECT_TRUE(QFileInfo(SkinsFolder() + QStringLiteral("/v1.2")).isDir());
}

// Whatever fails, nothing of the package may reach the disk and the options
// file must not point anywhere new.
class RefusedPackage : public SkinPackageInstall {
protected:
    // Any other exception type escapes the catch and fails the test. A package that installs is a
    // failure too. Either way the snapshot must match the one taken before.
    template <typename Error> void ExpectRefused(const QString& package, const QString& fragment)
    {
        const QStringList before = EverythingOutsideDownloads();
        try {
            InstallSkinPackage(package, ProgramFolder());
            ADD_FAILURE() << "installed " << package.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().contains(fragment)) << e.Message().toStdString();
        }
        EXPECT_EQ(EverythingOutsideDownloads(), before) << package.toStdString();
    }
};

TEST_F(RefusedPackage, MemberNamesThatReachOutsideThePackageFolder)
{
    // Parent steps, absolute and drive paths in both separator styles, a bare "..", a trailing
    // ".", a control character, and an embedded NUL. The NUL name is built with an explicit length
    // of 9, since a plain literal would end at the NUL.
    const QList<QByteArray> hostileNames = {
        "../evil.ini",
        "a/../../evil.ini",
        "/tmp/evil.ini",
        "\\evil.ini",
        "..\\..\\evil.ini",
        "a\\..\\evil.ini",
        "C:evil.ini",
        "C:\\evil.ini",
        "c:/evil.ini",
        "..",
        "a/.",
        "evil\x01.ini",
        QByteArray("evil\0.ini", 9),
    };
    for (const QByteArray& name : hostileNames) {
        // A good member first: a refused package must not leave it behind.
        const QString package = WritePackage(QStringLiteral("hostile.gyrolanskin"),
                                             BuildZip({StoredMember("skin.ini", "good"), StoredMember(name, "evil")}));
        // Every name must be refused with the member-name message, and the good skin.ini before it
        // must not remain.
        ExpectRefused<ESkinPackageError>(package, QStringLiteral("皮肤包成员"));
    }
}

TEST_F(RefusedPackage, PackageFileNamesThatAreNotAFolderOfTheirOwn)
{
    // Taking off the extension leaves ".", "..", an empty name, a single space, and a backslash
    // path climbing out. None of these can serve as a folder of its own, and the message must name
    // the package.
    for (const QString& name :
         {QStringLiteral("..gyrolanskin"), QStringLiteral("...gyrolanskin"), QStringLiteral(".gyrolanskin"),
          QStringLiteral(" .gyrolanskin"), QStringLiteral("a\\..\\..\\b.gyrolanskin")}) {
        const QString package = WritePackage(name, BuildZip({StoredMember("skin.ini", "x")}));
        ExpectRefused<ESkinPackageError>(package, name);
    }
}

TEST_F(RefusedPackage, DamagedMemberAfterAGoodOneLeavesNothingBehind)
{
    TFakeMember damaged = DeflatedMember("skin.png", "pixels pixels pixels");
    // Flipping one CRC bit after a good member must throw the CRC error naming the member, and the
    // earlier good file must not remain.
    damaged.Crc ^= 1;
    const QString package = WritePackage(QStringLiteral("crc.gyrolanskin"),
                                         BuildZip({StoredMember("skin.ini", "good"), damaged}));
    ExpectRefused<EZipFileCRCError>(package, QStringLiteral("CRC Error in \"skin.png\"."));
}

TEST_F(RefusedPackage, TruncatedPackage)
{
    const QByteArray whole = BuildZip(
        {StoredMember("skin.ini", "good"), DeflatedMember("skin.png", QByteArray(5000, 'p'))});
    // Keeping the first half of the archive cuts off its end, and the refusal message must mention
    // truncation.
    const QString package = WritePackage(QStringLiteral("cut.gyrolanskin"), whole.left(whole.size() / 2));
    ExpectRefused<EZipFileError>(package, QStringLiteral("truncated"));
}

TEST_F(RefusedPackage, UnsupportedAndEncryptedMembers)
{
    TFakeMember bzip2 = StoredMember("skin.png", "data");
    // Method 12 is bzip2 in the zip format, which the reader is expected to refuse by number.
    bzip2.Method = 12;
    ExpectRefused<EZipFileError>(
        WritePackage(QStringLiteral("m.gyrolanskin"), BuildZip({StoredMember("skin.ini", "x"), bzip2})),
        QStringLiteral("method 12"));
    TFakeMember secret = StoredMember("skin.png", "data");
    // Flag bit 0 marks a member as encrypted in the zip format.
    secret.Flags = 1;
    ExpectRefused<EZipFileError>(
        WritePackage(QStringLiteral("e.gyrolanskin"), BuildZip({StoredMember("skin.ini", "x"), secret})),
        QStringLiteral("encrypted"));
}

TEST_F(RefusedPackage, MembersDeclaringMoreThanThePackageLimitTogether)
{
    QList<TFakeMember> members;
    for (int i = 0; i < 5; ++i) {
        TFakeMember m = DeflatedMember("part" + QByteArray::number(i) + ".png", "small");
        // Each member claims 60 MiB while holding five bytes. No single member passes 256 MiB, but
        // together they claim 300 MiB, so the declared sizes are summed before anything is
        // inflated.
        m.UncompressedSize = 60u * 1024 * 1024;
        members.append(m);
    }
    ExpectRefused<ESkinPackageError>(WritePackage(QStringLiteral("big.gyrolanskin"), BuildZip(members)),
                                     QStringLiteral("超过 256 MiB"));
}

TEST_F(RefusedPackage, FileThatIsNotAZipArchive)
{
    // Plain text has no zip structure, so the package error says it is not a skin package.
    ExpectRefused<ESkinPackageError>(
        WritePackage(QStringLiteral("text.gyrolanskin"), "just some text, not an archive\n"),
        QStringLiteral("不是皮肤包"));
}

TEST_F(RefusedPackage, MissingPackageFile)
{
    // No file is written here, so the zip reader itself fails to open the missing path.
    ExpectRefused<EZipFileError>(Downloads() + QStringLiteral("/missing.gyrolanskin"),
                                 QStringLiteral("Cannot open file"));
}

TEST_F(SkinPackageInstall, WriteFailureInAnExistingFolderKeepsThatFolder)
{
    // A folder where the package wants a file cannot be overwritten.
    ASSERT_TRUE(QDir().mkpath(SkinsFolder() + QStringLiteral("/blocked/skin.png")));
    const QString package = WritePackage(QStringLiteral("blocked.gyrolanskin"),
                                         BuildZip({StoredMember("skin.ini", "x"), StoredMember("skin.png", "p")}));
    EXPECT_THROW(InstallSkinPackage(package, ProgramFolder()), ESkinPackageError);
    // The existing package folder and its contents stay in place, and no options file is created.
    EXPECT_TRUE(QFileInfo(SkinsFolder() + QStringLiteral("/blocked/skin.png")).isDir());
    EXPECT_FALSE(QFileInfo::exists(IniPath()));
}

} // namespace

namespace {

TEST_F(RefusedPackage, WriteFailureInANewFolderRemovesThatFolder)
{
    // No file system takes a 300-byte file name, so the second write fails.
    const QString package = WritePackage(
        QStringLiteral("long.gyrolanskin"),
        BuildZip({StoredMember("skin.ini", "x"), StoredMember(QByteArray(300, 'a'), "p")}));
    // The snapshot comparison inside ExpectRefused shows that the newly created package folder,
    // with the skin.ini already written to it, is gone.
    ExpectRefused<ESkinPackageError>(package, QStringLiteral("无法写入"));
}

} // namespace

namespace {

TEST_F(RefusedPackage, MoreMembersThanASkinNeeds)
{
    QList<TFakeMember> members;
    // 1001 members is one more than the limit of 1000 named in the message.
    for (int i = 0; i < 1001; ++i)
        members.append(StoredMember("f" + QByteArray::number(i), "x"));
    ExpectRefused<ESkinPackageError>(WritePackage(QStringLiteral("many.gyrolanskin"), BuildZip(members)),
                                     QStringLiteral("超过 1000 个"));
}

} // namespace

namespace {

// A member that needs more room than a failing disk has, yet small enough
// to sit in a write buffer until the very end.
const QByteArray BigMember(100, 'p');

TEST_F(RefusedPackage, AWriteFailingMidwayReportsItAndLeavesNoHalfInstalledFolder)
{
    const QString package = WritePackage(
        QStringLiteral("big.gyrolanskin"),
        BuildZip({StoredMember("skin.ini", "x"), StoredMember("skin.png", BigMember)}));
    TWriteLimit limit(16);
    // The refusal must include the C library's text for EFBIG, so the failed write's own error
    // reaches the message.
    ExpectRefused<ESkinPackageError>(package, QString::fromLocal8Bit(std::strerror(EFBIG)));
}

TEST_F(SkinPackageInstall, AFailedReinstallLeavesTheInstalledFilesAsTheyWere)
{
    const QString first = WritePackage(QStringLiteral("same.gyrolanskin"),
                                       BuildZip({StoredMember("skin.ini", SkinIni("old")),
                                                 StoredMember("skin.png", PngBytes())}));
    InstallSkinPackage(first, ProgramFolder());
    const QString second = WritePackage(
        QStringLiteral("same.gyrolanskin"),
        BuildZip({StoredMember("skin.ini", SkinIni("new")), StoredMember("skin.png", BigMember)}));
    {
        TWriteLimit limit(16);
        EXPECT_THROW(InstallSkinPackage(second, ProgramFolder()), ESkinPackageError);
    }
    EXPECT_EQ(ReadTestFile(SkinsFolder() + QStringLiteral("/same/skin.ini")), SkinIni("old"));
    EXPECT_EQ(ReadTestFile(SkinsFolder() + QStringLiteral("/same/skin.png")), PngBytes());
    // After the failed reinstall, only the original folder remains in the skins folder: nothing
    // temporary is left next to it.
    EXPECT_EQ(FolderEntries(SkinsFolder()), QStringList{QStringLiteral("same")});
}

TEST(SkinPackageOnAFullDisk, ReportsItAndLeavesTheSkinsAndOptionsAlone)
{
    TFullDisk disk;
    // Where no full disk can be set up, the test is skipped rather than failed.
    if (!disk.Available()) GTEST_SKIP() << disk.Reason().toStdString();
    QTemporaryDir downloads;
    const QString package = downloads.filePath(QStringLiteral("big.gyrolanskin"));
    ASSERT_TRUE(WriteTestFile(package, BuildZip({StoredMember("skin.ini", "x"), StoredMember("skin.png", BigMember)})));
    ASSERT_TRUE(QDir().mkpath(disk.FilePath(QStringLiteral("skins"))));
    // skinPath points elsewhere beforehand, so an unchanged file proves the options were not
    // rewritten.
    const QByteArray options = "[Options]\nskinPath=skins/Old/old.ini\n";
    ASSERT_TRUE(WriteTestFile(disk.FilePath(QStringLiteral("Gyrolan.ini")), options));
    disk.Fill();

    try {
        InstallSkinPackage(package, disk.Path());
        ADD_FAILURE() << "installed on a full disk";
    } catch (const ESkinPackageError& e) {
        // The refusal must include the C library's text for ENOSPC, and the skins folder must stay
        // empty.
        EXPECT_TRUE(e.Message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << e.Message().toStdString();
    }
    EXPECT_EQ(FolderEntries(disk.FilePath(QStringLiteral("skins"))), QStringList());
    EXPECT_EQ(ReadTestFile(disk.FilePath(QStringLiteral("Gyrolan.ini"))), options);
}

} // namespace
