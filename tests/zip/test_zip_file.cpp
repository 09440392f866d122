/*
 * Exercises TZipFile reading whole archives from a file or any QIODevice, and DecodeZipMemberName,
 * against archives written by the external zip tool and against ones built by the fixture helpers.
 * Most tests load bytes through LoadBytes, look members up by raw name with IndexOf, and compare
 * Uncompressed output or the EZipFileError message. Damaged inputs come either from editing the
 * bytes of a good archive or from changing one field of a TFakeMember before BuildZip writes it.
 * Errors are checked by message fragments through ExpectZipError, so several tests require the
 * offending member's name in quotes.
 */
#include "support/ZipFixtures.h"

#include "zip/ZipFile.h"
#include "zip/ZipMemberName.h"

#include <QBuffer>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

// The loop runs until the text reaches at least the requested size, and truncate then cuts the
// last line, so the length is exact. For example, with bytes = 10 the first line "AngleA=0\n"
// gives 9 bytes and the second gives 18, which is cut to 10. The counter taken modulo 97 makes the
// lines repeat, so deflate shrinks the text well.
QByteArray CompressibleText(int bytes)
{
    QByteArray text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "AngleA=" + QByteArray::number(i % 97) + "\n";
    text.truncate(bytes);
    return text;
}

// Pseudo-random bytes that no compressor can shrink, so zip stores them.
QByteArray NoiseBytes(int bytes)
{
    QByteArray noise(bytes, '\0');
    // The fixed seed makes the noise identical on every run, so archives and failures reproduce.
    std::mt19937 generator(12345);
    for (char& c : noise)
        c = static_cast<char>(generator() & 0xFF);
    return noise;
}

// Any EZipFileError from LoadFromStream propagates to the caller, and the truncation and refusal
// tests rely on that. The buffer lives only for the load, so later Uncompressed calls on the
// returned object must not need it.
TZipFile LoadBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TZipFile zip;
    zip.LoadFromStream(buffer);
    return zip;
}

// Compares raw name bytes and returns the first match, or -1 when no member has that name. Callers
// therefore assert the result is at least 0 before indexing.
int IndexOf(const TZipFile& zip, const QByteArray& name)
{
    for (int i = 0; i < zip.Count(); ++i) {
        if (zip.MemberName(i) == name) return i;
    }
    return -1;
}

// Expects `action` to raise EZipFileError (or a subclass) whose message
// contains every one of `fragments`.
void ExpectZipError(const std::function<void()>& action, const QStringList& fragments)
{
    // Only EZipFileError and its subclasses are caught; any other exception escapes and fails the
    // test. A normal return records a non-fatal failure.
    try {
        action();
        ADD_FAILURE() << "no error raised";
    } catch (const EZipFileError& e) {
        for (const QString& fragment : fragments)
            EXPECT_TRUE(e.Message().contains(fragment))
                << e.Message().toStdString() << " lacks " << fragment.toStdString();
    }
}

// The parameter is the zip tool's level option: "-9" deflates and "-0" stores.
class ZipToolArchive : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        contents = {
            {"d/empty.txt", QByteArray()},
            {"d/small.ini", QByteArray("[Skin]\nName=x\n")},
            {"d/text.txt", CompressibleText(100000)},
            {"d/noise.bin", NoiseBytes(50000)},
        };
        // The files go under the folder d, so "zip -r a.zip d" records d/ plus the four files,
        // which gives the count of five the tests expect.
        for (const auto& [name, content] : contents)
            ASSERT_TRUE(WriteTestFile(dir.filePath(QString::fromUtf8(name)), content));
        ASSERT_TRUE(RunZipTool(
            dir.path(),
            {QString::fromLatin1(GetParam()), QStringLiteral("-r"), QStringLiteral("a.zip"), QStringLiteral("d")}));
        zipPath = dir.filePath(QStringLiteral("a.zip"));
    }

    // The directory and all of its files are removed when the fixture is destroyed.
    QTemporaryDir dir;
    // Each pair holds the raw member name expected in the archive and the exact bytes that member
    // must unpack to.
    QList<std::pair<QByteArray, QByteArray>> contents;
    QString zipPath;
};

TEST_P(ZipToolArchive, EveryMemberUnpacksToItsContent)
{
    TZipFile zip;
    zip.LoadFromFile(zipPath);
    ASSERT_EQ(zip.Count(), 5); // the four files and the folder "d/"
    EXPECT_EQ(zip.CentralRecords.size(), 5);
    EXPECT_TRUE(zip.HasEndRecord);
    EXPECT_EQ(zip.EndRecord.TotalEntries, 5);
    for (const auto& [name, content] : contents) {
        const int i = IndexOf(zip, name);
        ASSERT_GE(i, 0) << name.constData();
        EXPECT_EQ(zip.Uncompressed(i), content) << name.constData();
    }
}

TEST_P(ZipToolArchive, UsesTheMethodTheToolWasAskedFor)
{
    TZipFile zip;
    zip.LoadFromFile(zipPath);
    // text.txt is 100000 bytes of repeating lines, so at "-9" it is deflated (method 8), while
    // "-0" stores it (method 0).
    const int text = IndexOf(zip, "d/text.txt");
    ASSERT_GE(text, 0);
    const bool stored = QByteArray(GetParam()) == "-0";
    EXPECT_EQ(zip.Entries[text].Fields.CompressionMethod, stored ? 0 : 8);
    // Whatever it was asked, zip stores what does not shrink.
    EXPECT_EQ(zip.Entries[IndexOf(zip, "d/small.ini")].Fields.CompressionMethod, 0);
}

TEST_P(ZipToolArchive, FolderMemberIsEmptyAndEndsInSlash)
{
    TZipFile zip;
    zip.LoadFromFile(zipPath);
    const int folder = IndexOf(zip, "d/");
    ASSERT_GE(folder, 0);
    EXPECT_TRUE(zip.Uncompressed(folder).isEmpty());
}

TEST_P(ZipToolArchive, FlippedByteInDataRaisesCrcErrorNamingTheMember)
{
    QByteArray bytes = ReadTestFile(zipPath);
    const TZipFile intact = LoadBytes(bytes);
    const int text = IndexOf(intact, "d/text.txt");
    ASSERT_GE(text, 0);
    // Find the member's data in the file and damage its last byte; for
    // deflate data that keeps the stream valid often enough, and otherwise
    // the error is the inflate one, so the stored case carries the check.
    const qsizetype at = bytes.indexOf(intact.Entries[text].CompressedData);
    ASSERT_GT(at, 0);
    // For example, data found at offset 100 with size 1000 gives a last byte at 1099.
    const qsizetype last = at + intact.Entries[text].CompressedData.size() - 1;
    // Flipping the lowest bit changes the data but leaves every header and size intact.
    bytes[last] = static_cast<char>(bytes[last] ^ 0x01);
    const TZipFile damaged = LoadBytes(bytes);
    if (intact.Entries[text].Fields.CompressionMethod == 0) {
        try {
            damaged.Uncompressed(text);
            FAIL() << "no CRC error";
        } catch (const EZipFileCRCError& e) {
            // The message quotes the member name, and what() must give the same text.
            EXPECT_EQ(e.Message(), QStringLiteral("CRC Error in \"d/text.txt\"."));
            EXPECT_STREQ(e.what(), "CRC Error in \"d/text.txt\".");
        }
    } else {
        EXPECT_THROW(damaged.Uncompressed(text), EZipFileError);
    }
}

TEST_P(ZipToolArchive, EveryTruncationIsRefusedCleanly)
{
    const QByteArray bytes = ReadTestFile(zipPath);
    // Prefixes of length 4, 11, 18 and so on, each shorter than the whole file, so every one lacks
    // at least the end of the archive. Each must throw rather than load part of the archive or
    // crash.
    for (qsizetype length = 4; length < bytes.size(); length += 7)
        EXPECT_THROW(LoadBytes(bytes.left(length)), EZipFileError) << "cut at " << length;
}

INSTANTIATE_TEST_SUITE_P(DeflatedAndStored, ZipToolArchive, ::testing::Values("-9", "-0"));

TEST(ZipFile, FileThatCannotBeOpenedRaises)
{
    QTemporaryDir dir;
    // The message must carry both the reason and the file's name.
    ExpectZipError([&] { TZipFile().LoadFromFile(dir.filePath(QStringLiteral("missing.zip"))); },
                   {QStringLiteral("Cannot open file"), QStringLiteral("missing.zip")});
}

TEST(ZipFile, IndexOutsideTheEntriesRaises)
{
    const TZipFile zip = LoadBytes(BuildZip({StoredMember("a.txt", "abc")}));
    // Covers a negative index, one past the only member, and an index far beyond it.
    for (int i : {-1, 1, 100}) {
        try {
            zip.Uncompressed(i);
            ADD_FAILURE() << "index " << i;
        } catch (const EZipFileError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Index out of range."));
        }
    }
}

TEST(ZipFile, DataWithoutAnySignatureHasNoEntries)
{
    // Changing every "PK" to "pk" leaves the length at 1001 but removes any chance of a signature,
    // so the reader must find nothing rather than fail.
    const TZipFile zip = LoadBytes(NoiseBytes(1001).replace("PK", "pk"));
    EXPECT_EQ(zip.Count(), 0);
    EXPECT_FALSE(zip.HasZipData());
}

TEST(ZipFile, ArchiveWithoutMembersHasOnlyItsEndRecord)
{
    // An archive with no members is still zip data, unlike the noise above, because its end record
    // is present.
    const TZipFile zip = LoadBytes(BuildZip({}));
    EXPECT_EQ(zip.Count(), 0);
    EXPECT_TRUE(zip.HasEndRecord);
    EXPECT_TRUE(zip.HasZipData());
}

TEST(ZipFile, LeadingBytesInFourByteStepsArePassedOver)
{
    // Eight junk bytes are two four-byte steps in front of the first signature.
    const TZipFile zip = LoadBytes(QByteArray(8, 'x') + BuildZip({DeflatedMember("a.txt", "hello hello hello")}));
    ASSERT_EQ(zip.Count(), 1);
    EXPECT_EQ(zip.Uncompressed(0), QByteArray("hello hello hello"));
}

// Test names from the cases' descriptions.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& caseInfo)
{
    // Turns a description into a legal gtest name by replacing each non-alphanumeric character, so
    // "huge declared size" becomes "huge_declared_size".
    std::string name = caseInfo.param.what;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// member is a function, so each case builds a fresh fake member when its test runs. fragments
// lists the texts that must all appear in the error message.
struct HostileCase {
    const char* what;
    std::function<TFakeMember()> member;
    QStringList fragments;
};

class HostileMember : public ::testing::TestWithParam<HostileCase> { };

TEST_P(HostileMember, IsRefusedWithAnErrorNamingIt)
{
    // Loading must succeed with one member; these faults are expected only when the data is
    // unpacked.
    const TZipFile zip = LoadBytes(BuildZip({GetParam().member()}));
    ASSERT_EQ(zip.Count(), 1);
    ExpectZipError([&] { zip.Uncompressed(0); }, GetParam().fragments);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileMember,
    ::testing::Values(HostileCase{"unsupported method",
                                  [] {
                                      TFakeMember m = StoredMember("skin.png", "data");
                                      // The method number is neither stored nor deflate, and the
                                      // error must quote it.
                                      m.Method = 12;
                                      return m;
                                  },
                                  {QStringLiteral("\"skin.png\""), QStringLiteral("method 12")}},
                      HostileCase{"encrypted",
                                  [] {
                                      TFakeMember m = DeflatedMember("skin.ini", "secret secret");
                                      // Bit 0 of the general-purpose flags marks an encrypted
                                      // member.
                                      m.Flags = 1;
                                      return m;
                                  },
                                  {QStringLiteral("\"skin.ini\""), QStringLiteral("encrypted")}},
                      HostileCase{"huge declared size",
                                  [] {
                                      TFakeMember m = DeflatedMember("big.png", "small");
                                      // Close to 4 GiB declared, far over the 64 MiB limit in the
                                      // message, although the real content is five bytes.
                                      m.UncompressedSize = 0xFFFFFFF0u;
                                      return m;
                                  },
                                  {QStringLiteral("\"big.png\""), QStringLiteral("larger than 64 MiB")}},
                      HostileCase{"expands beyond its declared size",
                                  [] {
                                      // 4 MiB of zeros deflate to a short stream, but the declared
                                      // size is only 1000, so inflating must stop at that bound.
                                      TFakeMember m = DeflatedMember("bomb.png", QByteArray(4 * 1024 * 1024, '\0'));
                                      m.UncompressedSize = 1000;
                                      return m;
                                  },
                                  {QStringLiteral("\"bomb.png\""), QStringLiteral("expands beyond the 1000 bytes")}},
                      HostileCase{"shorter than declared",
                                  [] {
                                      // The real content is 100 bytes while the header claims 200;
                                      // the message gives both numbers.
                                      TFakeMember m = DeflatedMember("short.png", QByteArray(100, 'a'));
                                      m.UncompressedSize = 200;
                                      return m;
                                  },
                                  {QStringLiteral("\"short.png\""), QStringLiteral("100 bytes instead of the 200")}},
                      HostileCase{"not deflate data",
                                  [] {
                                      TFakeMember m = StoredMember("junk.png", QByteArray(64, '\xFF'));
                                      // Sixty-four 0xFF bytes labelled as deflate cannot be
                                      // inflated.
                                      m.Method = 8;
                                      return m;
                                  },
                                  {QStringLiteral("\"junk.png\""), QStringLiteral("damaged")}},
                      HostileCase{"deflate data cut short",
                                  [] {
                                      // Noise barely compresses, so its stream is about 5000
                                      // bytes. Dropping the last 100 and updating CompressedSize
                                      // keeps the header consistent, so only the inflater notices
                                      // the early end.
                                      TFakeMember m = DeflatedMember("cut.png", NoiseBytes(5000));
                                      m.Data.chop(100);
                                      m.CompressedSize = static_cast<quint32>(m.Data.size());
                                      return m;
                                  },
                                  {QStringLiteral("\"cut.png\""), QStringLiteral("cut short")}},
                      HostileCase{"deflated content with a wrong crc",
                                  [] {
                                      TFakeMember m = DeflatedMember("x.png", CompressibleText(3000));
                                      // Flips the top bit of the CRC; the content inflates
                                      // correctly, and only the check fails.
                                      m.Crc ^= 0x80000000u;
                                      return m;
                                  },
                                  {QStringLiteral("CRC Error in \"x.png\".")}},
                      HostileCase{"stored sizes disagree",
                                  [] {
                                      TFakeMember m = StoredMember("odd.png", "abcdef");
                                      // A stored member must have equal sizes; here six data bytes
                                      // are declared as three.
                                      m.UncompressedSize = 3;
                                      return m;
                                  },
                                  {QStringLiteral("\"odd.png\""), QStringLiteral("sizes differ")}}),
    CaseName<HostileCase>);

TEST(ZipFile, DataSizeBeyondTheFileEndIsRefusedAtLoad)
{
    TFakeMember m = StoredMember("skin.png", "abc");
    // This size is far beyond the few bytes of the archive, so the load itself must refuse the
    // member.
    m.CompressedSize = 0x7FFFFFFF;
    ExpectZipError([&] { LoadBytes(BuildZip({m})); }, {QStringLiteral("\"skin.png\""), QStringLiteral("runs past")});
}

TEST(ZipFile, MemberWithSizesOnlyAfterItsDataIsRefused)
{
    TFakeMember m = DeflatedMember("skin.ini", "content content");
    // Bit 3 says the CRC and sizes follow the data; with all three zero in the header, the load
    // must fail and name the member.
    m.Flags = 0x0008;
    m.Crc = 0;
    m.CompressedSize = 0;
    m.UncompressedSize = 0;
    ExpectZipError([&] { LoadBytes(BuildZip({m})); }, {QStringLiteral("\"skin.ini\"")});
}

TEST(ZipFile, UnreadableDataBetweenMembersIsNotSilentlyDropped)
{
    const QByteArray first = BuildZip({StoredMember("a.ini", "a")});
    const qsizetype central = first.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    // Eight stray bytes between the member's data and the central directory; the error must name
    // the member they follow.
    const QByteArray bytes = first.left(central) + "garbage!" + first.mid(central);
    ExpectZipError([&] { LoadBytes(bytes); }, {QStringLiteral("\"a.ini\"")});
}

TEST(ZipFile, ArchiveLargerThanTheLimitIsRefused)
{
    // A sequential device that never ends and returns zeros on every read, so the reader cannot
    // learn a size and must stop at its own limit and throw.
    class TEndlessZeros : public QIODevice {
    public:
        TEndlessZeros() { open(QIODevice::ReadOnly); }
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char* data, qint64 maxSize) override
        {
            std::fill_n(data, maxSize, '\0');
            return maxSize;
        }
        qint64 writeData(const char*, qint64) override { return -1; }
    } endless;
    TZipFile zip;
    EXPECT_THROW(zip.LoadFromStream(endless), EZipFileError);
}

// raw is the name's bytes as stored, flags the general-purpose flags (0x0800 marks a UTF-8 name),
// extra the extra-field bytes, and expected the text the decoder must give.
struct NameCase {
    const char* what;
    QByteArray raw;
    quint16 flags;
    QByteArray extra;
    QString expected;
};

QByteArray Gbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// Builds a Unicode Path extra field: a two-byte id 0x7075 stored low byte first, a two-byte data
// size, version 1, the CRC of the raw header name, then the UTF-8 name. For "其他.ini", the UTF-8
// name is 10 bytes, so the size is 5 + 10 = 15.
QByteArray UnicodePathExtra(const QByteArray& rawName, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    // The CRC ties the field to the raw name, so the decoder can ignore a field left over after
    // the name changed, as in the stale case below.
    const quint32 crc = ZipCrc(rawName);
    const auto size = static_cast<quint16>(5 + utf8.size());
    QByteArray extra;
    extra += char(0x75);
    extra += char(0x70);
    extra += char(size & 0xFF);
    extra += char(size >> 8);
    extra += char(1);
    for (int shift = 0; shift < 32; shift += 8)
        extra += char((crc >> shift) & 0xFF);
    return extra + utf8;
}

class MemberNameDecoding : public ::testing::TestWithParam<NameCase> { };

TEST_P(MemberNameDecoding, GivesTheIntendedText)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(DecodeZipMemberName(c.raw, c.flags, c.extra), c.expected);
}

const QString kChineseName = QStringLiteral("皮肤/中文.ini");

// Unflagged UTF-8 and GBK must both decode, and backslashes are kept as they are. A matching
// Unicode Path field overrides the raw name, while a stale one is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemberNameDecoding,
    ::testing::Values(
        NameCase{"ascii", "skin/a.ini", 0, {}, QStringLiteral("skin/a.ini")},
        NameCase{"utf8 flagged", kChineseName.toUtf8(), 0x0800, {}, kChineseName},
        NameCase{"utf8 unflagged as written on Linux", kChineseName.toUtf8(), 0, {}, kChineseName},
        NameCase{"gbk from Windows tools", Gbk(kChineseName), 0, {}, kChineseName},
        NameCase{
            "gbk with backslashes", Gbk(QStringLiteral("皮肤\\中文.ini")), 0, {}, QStringLiteral("皮肤\\中文.ini")},
        NameCase{"unicode path extra field", Gbk(kChineseName), 0,
                 UnicodePathExtra(Gbk(kChineseName), QStringLiteral("其他.ini")), QStringLiteral("其他.ini")},
        NameCase{"stale unicode path extra field", Gbk(kChineseName), 0,
                 UnicodePathExtra("another name", QStringLiteral("其他.ini")), kChineseName}),
    CaseName<NameCase>);

TEST(ZipFile, MemberNameTextAndCrcMessageUseTheDecodedName)
{
    TFakeMember m = StoredMember(Gbk(QStringLiteral("中文.png")), "content");
    m.Crc ^= 1;
    const TZipFile zip = LoadBytes(BuildZip({m}));
    // MemberName stays the raw bytes used for lookup, while MemberNameText and the CRC message use
    // the decoded text.
    EXPECT_EQ(zip.MemberName(0), Gbk(QStringLiteral("中文.png")));
    EXPECT_EQ(zip.MemberNameText(0), QStringLiteral("中文.png"));
    try {
        zip.Uncompressed(0);
        FAIL() << "no CRC error";
    } catch (const EZipFileCRCError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("CRC Error in \"中文.png\"."));
    }
}

} // namespace

namespace {

TEST(ZipFile, DataDescriptorAfterAMemberWithKnownSizesIsSteppedOver)
{
    TFakeMember first = DeflatedMember("skin.ini", "first first first");
    first.Flags = 0x0008;
    const QByteArray plain = BuildZip({first, StoredMember("skin.png", "second")});
    // The search starts at offset 4, which skips the first member's own signature at offset 0 and
    // finds the second member's header.
    const qsizetype second = plain.indexOf(QByteArray("PK\x03\x04", 4), 4);
    ASSERT_GT(second, 0);
    QByteArray descriptor("PK\x07\x08", 4);
    // The descriptor holds the signature, then the CRC, compressed size and uncompressed size,
    // each four bytes low byte first: 16 bytes in total.
    for (quint32 value : {first.Crc, first.CompressedSize, first.UncompressedSize}) {
        for (int shift = 0; shift < 32; shift += 8)
            descriptor += char((value >> shift) & 0xFF);
    }
    // The descriptor goes between the first member's data and the second header, and the reader
    // must step over it.
    const TZipFile zip = LoadBytes(plain.left(second) + descriptor + plain.mid(second));
    ASSERT_EQ(zip.Count(), 2);
    EXPECT_EQ(zip.Uncompressed(0), QByteArray("first first first"));
    EXPECT_EQ(zip.Uncompressed(1), QByteArray("second"));
}

TEST(ZipFile, MoreMembersThanTheFormatAllowsAreRefused)
{
    // One member more than the limit, all named "a" with empty content. The message gives 65535,
    // the largest count a 16-bit field can hold.
    QList<TFakeMember> members(TZipFile::MaxMembers + 1, StoredMember("a", ""));
    ExpectZipError([&] { LoadBytes(BuildZip(members)); }, {QStringLiteral("more than 65535 members")});
}

} // namespace

namespace {

// The archive is a few dozen bytes, so the reader's largest single read request must stay at or
// under 1 MiB rather than being sized to its archive limit.
TEST(ZipFile, ReadsWhatTheStreamHoldsNotTheLimit)
{
    // Remembers the largest read asked of it: the reader's buffer is that big.
    class TWatchedBuffer : public QBuffer {
    public:
        qint64 LargestRequest = 0;

    protected:
        qint64 readData(char* data, qint64 maxSize) override
        {
            // Records the largest maxSize requested so far, which shows how big a buffer the
            // reader asked for.
            LargestRequest = std::max(LargestRequest, maxSize);
            return QBuffer::readData(data, maxSize);
        }
    } buffer;
    buffer.setData(BuildZip({StoredMember("a.ini", "a")}));
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TZipFile zip;
    zip.LoadFromStream(buffer);
    EXPECT_EQ(zip.Count(), 1);
    EXPECT_LE(buffer.LargestRequest, 1024 * 1024);
}

} // namespace
