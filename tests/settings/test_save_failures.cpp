/*
 * Checks that TSaveFailures, handed to IniFile::SaveAs, reports a failed save through its callback
 * once for each file and reason, and starts reporting again after a save succeeds. SaveFailureText
 * builds the message, and it must name both the file and the reason.
 */
#include "settings/IniFile.h"
#include "settings/SaveFailures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SaveFailureReport : public ::testing::Test {
protected:
    QStringList told;
    // The callback only records each message, so a test can count how often the user would have
    // been told.
    TSaveFailures failures{[this](const QString& text) { told << text; }};
    QTemporaryDir dir;
};

TEST_F(SaveFailureReport, IsToldOncePerKindUntilASaveSucceeds)
{
    const QString path = dir.filePath("Gyrolan.ini");
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be
    IniFile ini;
    ini.WriteInteger("Options", "X", 1);
    EXPECT_FALSE(ini.SaveAs(path, &failures));
    EXPECT_FALSE(ini.SaveAs(path, &failures));
    // Two failures of the same file for the same reason give a single message.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(path)) << told[0].toStdString();

    // Another file, or the same one for another reason, is another kind.
    const QString elsewhere = dir.filePath("no/such/folder/angles.ini");
    EXPECT_FALSE(ini.SaveAs(elsewhere, &failures));
    EXPECT_EQ(told.size(), 2);

    ASSERT_TRUE(QDir(path).removeRecursively());
    // The successful save resets the record, so the same failure afterwards is reported again and
    // the count reaches 3.
    EXPECT_TRUE(ini.SaveAs(path, &failures));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(ini.SaveAs(path, &failures));
    EXPECT_EQ(told.size(), 3);
}

TEST(SaveFailureText, NamesTheFileAndTheReason)
{
    const QString text = SaveFailureText("/home/u/.config/Gyrolan.ini", "No space left on device");
    EXPECT_TRUE(text.contains("/home/u/.config/Gyrolan.ini"));
    EXPECT_TRUE(text.contains("No space left on device"));
}

} // namespace
