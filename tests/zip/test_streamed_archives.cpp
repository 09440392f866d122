#include "support/ZipFixtures.h"

#include "zip/ZipFile.h"

#include <QBuffer>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// Archives whose writers could not seek back: every local header has zeros
// for the CRC and sizes, which follow each member's data instead.
struct StreamedCase {
    const char* name;
    const char* file;
};

class StreamedArchive : public ::testing::TestWithParam<StreamedCase> {
protected:
    static QString fixture(const char* file)
    {
        return QStringLiteral(GYROLAN_SOURCE_DIR "/tests/zip/fixtures/") + QString::fromLatin1(file);
    }
};

QByteArray ExpectedText()
{
    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text += "AngleA=" + QByteArray::number(i % 97) + "\n";
    return text;
}

TEST_P(StreamedArchive, EveryMemberIsReadThroughTheDirectory)
{
    TZipFile zip;
    zip.LoadFromFile(fixture(GetParam().file));
    QMap<QByteArray, QByteArray> contents;
    for (int i = 0; i < zip.Count(); ++i) {
        EXPECT_TRUE(zip.Entries[i].Fields.Flags & ZipFlag::DataDescriptor || zip.MemberName(i).endsWith('/'))
            << zip.MemberName(i).constData();
        contents[zip.MemberName(i)] = zip.Uncompressed(i);
    }
    EXPECT_EQ(contents.value("d/skin.ini"), QByteArray("[Skin]\nName=streamed\n"));
    EXPECT_EQ(contents.value("d/text.txt"), ExpectedText());
    ASSERT_TRUE(contents.contains("d/empty.txt"));
    EXPECT_TRUE(contents.value("d/empty.txt").isEmpty());
}

TEST_P(StreamedArchive, SizesAfterTheDataThatDisagreeWithTheDirectoryAreRefused)
{
    QByteArray bytes = ReadTestFile(fixture(GetParam().file));
    ASSERT_FALSE(bytes.isEmpty());
    // The first data descriptor's compressed size, one larger.
    const qsizetype descriptor = bytes.indexOf(QByteArray("PK\x07\x08", 4));
    ASSERT_GT(descriptor, 0);
    bytes[descriptor + 8] = char(bytes[descriptor + 8] + 1);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TZipFile zip;
    EXPECT_THROW(zip.LoadFromStream(buffer), EZipFileError);
}

INSTANTIATE_TEST_SUITE_P(Writers, StreamedArchive,
                         ::testing::Values(StreamedCase{"ZipToAPipe", "streamed-by-zip.zip"},
                                           StreamedCase{"PythonToAStream", "streamed-by-python.zip"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ZipFile, TheDirectorysNameIsTheMembersName)
{
    // Readers list what the directory says; a local header naming something
    // else must not slip another name past the package checks.
    QByteArray bytes = BuildZip({StoredMember("skin.png", "picture")});
    const qsizetype local = bytes.indexOf("skin.png");
    ASSERT_GE(local, 0);
    bytes.replace(local, 8, "evil.ini");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TZipFile zip;
    zip.LoadFromStream(buffer);
    ASSERT_EQ(zip.Count(), 1);
    EXPECT_EQ(zip.MemberName(0), QByteArray("skin.png"));
}

} // namespace
