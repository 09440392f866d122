// The artwork under data/ is the output of our generators in tools/ and is
// committed. Each generator must give its files back: text byte for byte,
// pictures (also those inside icons and animated cursors) to within a level
// of rounding. Changing the art means changing the generator.

#include "platform/AniCursor.h"
#include "support/ImageCompare.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Root of the source tree's data folder; each shipped path in the table is joined onto it.
const QString kDataDir = QStringLiteral(GYROLAN_SOURCE_DIR "/data");

// Files a generator owns: those matching `names` under `made` in its output
// folder, which ship under `shipped` in data/ (both searched with subfolders).
struct TOwnedFiles {
    // Empty in the table rows whose files lie at the top of the generator's output folder.
    QString made;
    QString shipped;
    QStringList names;
};

// One parameter of the suite: a display name, the generator's executable, and the file sets it
// must reproduce.
struct TGenerator {
    const char* name;
    QString program; // empty where the generator is not part of this build
    std::vector<TOwnedFiles> files;
};

// Lets gtest print a parameter as its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const TGenerator& generator)
{
    return out << generator.name;
}

// Paths come back relative to folder and sorted, so a generated tree and a shipped tree can be
// compared as plain lists. A folder that does not exist yields an empty list.
QStringList FilesUnder(const QString& folder, const QStringList& names)
{
    QStringList files;
    QDirIterator it(folder, names, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // Sorted because QDirIterator's order depends on the file system.
    files.sort();
    return files;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty; callers treat that as a difference.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every picture a file holds, decoded (an .ico holds several).
std::vector<QImage> Pictures(const QString& path)
{
    // Reads until a picture fails to decode or no next picture exists, so a single-image file
    // yields one entry and an unreadable file none. Converting to ARGB32 keeps comparisons
    // independent of the stored format.
    std::vector<QImage> pictures;
    QImageReader reader(path);
    do {
        const QImage image = reader.read();
        if (image.isNull()) break;
        pictures.push_back(image.convertToFormat(QImage::Format_ARGB32));
    } while (reader.jumpToNextImage());
    return pictures;
}

QString DescribeCursorDifference(const QByteArray& made, const QByteArray& shipped)
{
    // The same error string serves both reads; each failure returns at once, so the message
    // belongs to the cursor that failed.
    QString error;
    const auto a = ReadAniCursor(made, &error);
    if (!a) return QStringLiteral("the generated cursor does not read: ") + error;
    const auto b = ReadAniCursor(shipped, &error);
    if (!b) return QStringLiteral("the shipped cursor does not read: ") + error;
    if (a->sequence != b->sequence) return QStringLiteral("the frame sequences differ");
    if (a->durationsMs != b->durationsMs) return QStringLiteral("the frame durations differ");
    // Checked before the loop so that indexing both frame lists by i stays in range.
    if (a->frames.size() != b->frames.size()) return QStringLiteral("the frame counts differ");
    for (size_t i = 0; i < a->frames.size(); ++i) {
        if (a->frames[i].hotspot != b->frames[i].hotspot) return QStringLiteral("frame %1: the hotspots differ").arg(i);
        const QString difference = testsupport::DescribeImageDifference(a->frames[i].image, b->frames[i].image);
        if (!difference.isEmpty()) return QStringLiteral("frame %1: ").arg(i) + difference;
    }
    return {};
}

QString DescribeIconDifference(const QString& made, const QString& shipped)
{
    // A missing shipped icon decodes to no pictures and is reported as such. A generated icon that
    // fails to decode shows up as a count mismatch.
    const std::vector<QImage> a = Pictures(made), b = Pictures(shipped);
    if (b.empty()) return QStringLiteral("the shipped icon holds no picture");
    if (a.size() != b.size()) return QStringLiteral("%1 pictures against %2 shipped").arg(a.size()).arg(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const QString difference = testsupport::DescribeImageDifference(a[i], b[i]);
        if (!difference.isEmpty()) return QStringLiteral("picture %1: ").arg(i) + difference;
    }
    return {};
}

// Empty when the generated file matches the shipped one.
QString DescribeArtDifference(const QString& made, const QString& shipped)
{
    // Takes the text after the last dot, in lower case, so upper-case suffixes are decoded too. A
    // name without a dot falls through to the plain comparison.
    const QString suffix = made.section(QLatin1Char('.'), -1).toLower();
    if (suffix == QLatin1String("ani")) return DescribeCursorDifference(ReadAll(made), ReadAll(shipped));
    if (suffix == QLatin1String("ico")) return DescribeIconDifference(made, shipped);
    const QByteArray bytes = ReadAll(made);
    // Rejected first because a missing shipped file also reads as empty, and the two must not
    // count as a match.
    if (bytes.isEmpty()) return QStringLiteral("the generated file is empty");
    return testsupport::DescribeFileDifference(made, bytes, ReadAll(shipped));
}

#ifndef GYROLAN_SKINGEN_PATH
// The build may leave any generator path undefined; an empty path keeps the table compiling and
// makes that generator's test skip.
#define GYROLAN_SKINGEN_PATH ""
#endif
#ifndef GYROLAN_CURSORGEN_PATH
#define GYROLAN_CURSORGEN_PATH ""
#endif
#ifndef GYROLAN_APPICONS_PATH
#define GYROLAN_APPICONS_PATH ""
#endif
#ifndef GYROLAN_SPLASHGEN_PATH
#define GYROLAN_SPLASHGEN_PATH ""
#endif

// Each row is checked set by set, so one output folder can be split across several patterns, and a
// pattern of "*" claims every file under its folder. Both splash entries search the top of the
// output and ship under img.
const TGenerator kGenerators[] = {
    {"Skins",
     QStringLiteral(GYROLAN_SKINGEN_PATH),
     {{"default", "default", {"*"}}, {"skins/ring", "skins/ring", {"*"}}}},
    {"Cursors", QStringLiteral(GYROLAN_CURSORGEN_PATH), {{"img", "img", {"*.ani"}}}},
    {"ApplicationIcons",
     QStringLiteral(GYROLAN_APPICONS_PATH),
     {{"", "", {"AppTray*.ico"}}, {"icons", "icons", {"*"}}}},
    {"SplashPictures",
     QStringLiteral(GYROLAN_SPLASHGEN_PATH),
     {{"", "img", {"splash.png"}}, {"", "img", {"aboutSkin.jpg"}}}},
};

// Empty fixture, needed only so the test can take a TGenerator parameter.
class GeneratedArt : public ::testing::TestWithParam<TGenerator> { };

TEST_P(GeneratedArt, GeneratorGivesBackTheCommittedFiles)
{
    const TGenerator& generator = GetParam();
    if (generator.program.isEmpty()) GTEST_SKIP() << "the generator is not part of this build";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess run;
    // The generator receives the temporary output folder as its only argument.
    run.start(generator.program, {out.path()});
    // Waits up to 120000 ms, that is two minutes. waitForFinished also returns false when the
    // program fails to start.
    ASSERT_TRUE(run.waitForFinished(120000));
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
    // On a non-zero exit, the generator's standard error becomes the failure message.
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    for (const TOwnedFiles& owned : generator.files) {
        const QString madeFolder = QDir(out.path()).filePath(owned.made);
        const QString shippedFolder = QDir(kDataDir).filePath(owned.shipped);
        const QStringList made = FilesUnder(madeFolder, owned.names);
        // A pattern that matches nothing in the output fails here, so the comparisons below cannot
        // pass vacuously.
        EXPECT_FALSE(made.isEmpty()) << owned.names.join(u' ').toStdString();
        // Equal sorted lists catch files the generator no longer makes, as well as new outputs
        // that were never committed. The loop below walks only the generated list.
        EXPECT_EQ(made, FilesUnder(shippedFolder, owned.names)) << owned.shipped.toStdString();
        for (const QString& file : made) {
            const QString difference = DescribeArtDifference(QDir(madeFolder).filePath(file),
                                                             QDir(shippedFolder).filePath(file));
            EXPECT_TRUE(difference.isEmpty())
                << QDir(owned.shipped).filePath(file).toStdString() << " differs from the generator's output ("
                << difference.toStdString() << "); run the generator on data/ and commit the result";
        }
    }
}

// Each instance is named after its generator, such as
// Shipped/GeneratedArt.GeneratorGivesBackTheCommittedFiles/Skins, so the names in the table must
// be valid test-name characters.
INSTANTIATE_TEST_SUITE_P(Shipped, GeneratedArt, ::testing::ValuesIn(kGenerators),
                         [](const ::testing::TestParamInfo<TGenerator>& generator) {
                             return std::string(generator.param.name);
                         });

} // namespace
