/*
 * Feeds InstallSkinPackage zip packages whose skin cannot be drawn, or whose image reaches outside
 * the package. Each must be refused with an ESkinPackageError that carries a message, while every
 * file under the test folder, the options file included, stays exactly as it was. BuildZip and the
 * member helpers build each package in memory from a list of members. BmpClaiming and
 * WithClaimedPngSize forge image headers whose stated size differs from the data. A final test
 * installs a good skin as PNG and as BMP, and checks that the options file then names the
 * installed descriptor.
 */
#include "support/PictureBytes.h"
#include "support/ZipFixtures.h"

#include "settings/DexelOptions.h"
#include "skins/SkinPackage.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The headers of a 24-bit bitmap claiming the given size, with a few pixels.
QByteArray BmpClaiming(quint32 w, quint32 h)
{
    // Builds the 14-byte file header and the 40-byte info header of an uncompressed bitmap. put
    // appends the low n bytes of v, least significant first, so put(70, 4) adds 46 00 00 00.
    QByteArray bytes("BM");
    const auto put = [&](quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            bytes += char((v >> (8 * i)) & 0xFF);
    };
    // The total file size is both headers plus 16 bytes of pixels. Then come the two reserved
    // 16-bit fields as one zero, and the offset 54 where the pixels begin.
    put(14 + 40 + 16, 4);
    put(0, 4);
    put(54, 4);
    // The info header starts with its own size, then the claimed width and height, which need not
    // match the 16 bytes that follow.
    put(40, 4);
    put(w, 4);
    put(h, 4);
    // One plane, 24 bits per pixel, no compression, and 16 bytes of image data.
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(16, 4);
    // Horizontal and vertical resolution, then both palette counts as zero.
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    return bytes + QByteArray(16, '\x7f');
}

QByteArray Descriptor(const QByteArray& image)
{
    // A minimal descriptor that names the image under [Horizontal], with a 4 x 4 base rectangle.
    return "[Horizontal]\r\nImage=" + image + "\r\nBaseRect=0, 0, 4, 4\r\n";
}

struct BrokenCase {
    const char* name;
    // The member list is built on demand, so each case makes it fresh when the test runs.
    std::function<QList<TFakeMember>()> members;
};

// A package whose skin could not be drawn: it must be refused whole, with
// the options file and the skins as they were, so no start is ever blocked.
class BrokenSkinPackage : public ::testing::TestWithParam<BrokenCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(skins()));
        // A picture next to the package folder, for an image name that climbs out to it.
        ASSERT_TRUE(WriteTestFile(skins() + "/outside.png", PngBytes(4, 4)));
        // A skin path set beforehand, so the test can tell that a refused install did not rewrite
        // it.
        ASSERT_TRUE(WriteTestFile(options(), "[Options]\nskinPath=/somewhere/old.ini\n"));
    }
    QString skins() const { return root.filePath("skins"); }
    QString options() const { return root.filePath("Gyrolan.ini"); }
    QStringList everything() const
    {
        QStringList found;
        // Hidden and system entries are included and the list is sorted. Any file left behind,
        // however it is named, changes the result, and the order of iteration does not.
        QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        found.sort();
        return found;
    }
    QTemporaryDir root;
};

TEST_P(BrokenSkinPackage, IsRefusedAndLeavesNothing)
{
    const QString package = root.filePath("broken.gyrolanskin");
    ASSERT_TRUE(WriteTestFile(package, BuildZip(GetParam().members())));
    // The snapshots are taken after the package is written, so the package file itself is part of
    // the expected state.
    const QStringList before = everything();
    const QByteArray optionsBefore = ReadTestFile(options());
    try {
        InstallSkinPackage(package, skins(), options());
        // This line is reached only if the install returned, which counts as a failure for every
        // case here.
        ADD_FAILURE() << "installed";
    } catch (const ESkinPackageError& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(ReadTestFile(options()), optionsBefore);
}

TFakeMember Image(const QByteArray& bytes, const QByteArray& name = "skin.png")
{
    return StoredMember(name, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSkinPackage,
    ::testing::Values(
        BrokenCase{"MissingImage", [] { return QList{StoredMember("skin.ini", Descriptor("skin.png"))}; }},
        BrokenCase{"TruncatedPng",
                   [] {
                       // Keeps only the first 60 bytes: a valid signature with the image data cut
                       // off.
                       return QList{StoredMember("skin.ini", Descriptor("skin.png")),
                                    Image(PngBytes(64, 64).left(60))};
                   }},
        BrokenCase{"PngOfManyDesktops",
                   [] {
                       // A 4 x 4 picture whose header claims 16384 x 16384.
                       return QList{StoredMember("skin.ini", Descriptor("skin.png")),
                                    Image(WithClaimedPngSize(PngBytes(4, 4), 16384, 16384))};
                   }},
        BrokenCase{"PngHeaderLies",
                   [] {
                       // The header claims 300 x 200, a size that would otherwise be plausible,
                       // while the data is for 4 x 4.
                       return QList{StoredMember("skin.ini", Descriptor("skin.png")),
                                    Image(WithClaimedPngSize(PngBytes(4, 4), 300, 200))};
                   }},
        BrokenCase{"BmpOfHugeSize",
                   [] {
                       return QList{StoredMember("skin.ini", Descriptor("skin.bmp")),
                                    Image(BmpClaiming(50000, 50000), "skin.bmp")};
                   }},
        BrokenCase{"BmpOfTwoToTheThirtyOne",
                   [] {
                       // Each side is 2^31, which does not fit in a signed 32-bit int.
                       return QList{StoredMember("skin.ini", Descriptor("skin.bmp")),
                                    Image(BmpClaiming(0x80000000u, 0x80000000u), "skin.bmp")};
                   }},
        BrokenCase{"ImageOutsideThePackage",
                   [] {
                       // The name climbs out of the package to the outside.png written in SetUp,
                       // even though a picture of the same name is present inside the package.
                       return QList{StoredMember("skin.ini", Descriptor("../outside.png")),
                                    Image(PngBytes(4, 4))};
                   }},
        BrokenCase{"ImageClimbingToTheSystem",
                   [] { return QList{StoredMember("skin.ini", Descriptor("../../../../../../etc/hostname.png"))}; }},
        BrokenCase{"ImageIsADevice", [] { return QList{StoredMember("skin.ini", Descriptor("/dev/zero"))}; }},
        BrokenCase{"LaterMemberReplacesTheImageWithJunk",
                   [] {
                       // A valid skin.png is followed by junk under another folder with the same
                       // file name, and the package must still be refused.
                       return QList{StoredMember("skin.ini", Descriptor("skin.png")), Image(PngBytes(4, 4)),
                                    StoredMember("other/skin.png", "junk junk junk")};
                   }},
        BrokenCase{"ImageIsALinkEntry",
                   [] {
                       // What a link entry holds is the text of its target.
                       return QList{StoredMember("skin.ini", Descriptor("skin.png")),
                                    StoredMember("skin.png", "/etc/hostname")};
                   }},
        BrokenCase{"DescriptorTooLarge",
                   [] {
                       // Two MiB of spaces, which the test expects to be too large for a
                       // descriptor.
                       return QList{StoredMember("skin.ini", QByteArray(2 * 1024 * 1024, ' ')),
                                    Image(PngBytes(4, 4))};
                   }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SkinPackageCheck, AWellMadeSkinInAnyImageKindInstalls)
{
    // Each format gets its own temporary root, so the two installs cannot see each other's files.
    for (const char* format : {"PNG", "BMP"}) {
        QTemporaryDir root;
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(0xff102030u);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format));
        const QByteArray name = QByteArray("skin.") + QByteArray(format).toLower();
        const QString package = root.filePath("good.gyrolanskin");
        // The picture lies under pictures/ and is deflated, while the descriptor names it without
        // a folder; the install is still expected to succeed.
        ASSERT_TRUE(WriteTestFile(package, BuildZip({StoredMember("skin.ini", Descriptor(name)),
                                                     DeflatedMember("pictures/" + name, bytes)})));
        const QString descriptor = InstallSkinPackage(package, root.filePath("skins"), root.filePath("Gyrolan.ini"));
        // The installed descriptor lands in a folder named after the package's base name, and its
        // path is written as skinPath into the options file.
        EXPECT_EQ(descriptor, root.filePath("skins/good/skin.ini")) << format;
        EXPECT_EQ(TDexelOptions(root.filePath("Gyrolan.ini")).skinPath, descriptor) << format;
    }
}

} // namespace
