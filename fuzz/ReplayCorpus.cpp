// Runs one fuzz target over every file of its corpus folder (the seeds and
// every reproducer found so far) as an ordinary test: a fault that once
// crashed it would crash this test.
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(FuzzReplay, EveryCorpusFileRunsClean)
{
    const QString folder = QStringLiteral(GYROLAN_FUZZ_CORPUS);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray bytes = file.readAll();
        SCOPED_TRACE(file.fileName().toStdString());
        EXPECT_EQ(
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), std::size_t(bytes.size())), 0);
        ++files;
    }
    EXPECT_GT(files, 0) << "no corpus in " << folder.toStdString();
}
