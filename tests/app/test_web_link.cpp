/*
 * Checks how the web link address is built from the installer's values, and how those values are
 * read from and written to an INI-backed settings store. A table of cases drives one parameterised
 * test through WebLinkAddress, which compares the whole address after a fixed site. Two plain
 * tests round-trip values through QSettings files in a temporary folder and reopen each file, so
 * what is read comes from disk.
 */
#include "app/WebLink.h"
#include "platform/QtKelvaroRegistry.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct LinkCase {
    const char* version; // nullptr: no value
    const char* appid;
    const char* aid;
    const char* action;
    const char* expected; // after the site; "" for no address
};

// The expectations show the rule. The text is trimmed, its whole part becomes ver and its fraction
// times ten becomes minorver, so 4.25 gives 2.5 and -1.5 gives -1 and -5. app is always present,
// while action and aid follow only when non-empty, and values are percent-encoded. A missing,
// empty, non-numeric, partly numeric, infinite, NaN or too large version yields no address.
const LinkCase kLinkCases[] = {
    {"4.0", "7", "", "getskins", "/link.asp?app=7&ver=4&minorver=0&action=getskins"},
    {"4.1", "7", "", "", "/link.asp?app=7&ver=4&minorver=1"},
    {"4", "12", "abc", "", "/link.asp?app=12&ver=4&minorver=0&aid=abc"},
    {"4.25", "7", "9", "getmagnifier", "/link.asp?app=7&ver=4&minorver=2.5&action=getmagnifier&aid=9"},
    {" 3.5 ", "", "", "", "/link.asp?app=&ver=3&minorver=5"},
    {"-1.5", "7", "", "", "/link.asp?app=7&ver=-1&minorver=-5"},
    {"4.0", "a&b", "x#y", "go on", "/link.asp?app=a%26b&ver=4&minorver=0&action=go%20on&aid=x%23y"},
    {nullptr, "7", "", "getskins", ""},
    {"", "7", "", "", ""},
    {"four", "7", "", "", ""},
    {"4.1x", "7", "", "", ""},
    {"inf", "7", "", "", ""},
    {"nan", "7", "", "", ""},
    {"1e300", "7", "", "", ""},
};

class WebLinkTest : public ::testing::TestWithParam<LinkCase> { };

} // namespace

TEST_P(WebLinkTest, Address)
{
    const LinkCase& c = GetParam();
    TWebLinkValues values;
    // Left unset for a null version, so a missing value is tested apart from an empty one.
    if (c.version) values.Version = QString::fromUtf8(c.version);
    values.AppId = QString::fromUtf8(c.appid);
    values.Aid = QString::fromUtf8(c.aid);
    const QString address = WebLinkAddress(QStringLiteral("https://example.test"), values, QString::fromUtf8(c.action));
    const QString expected = *c.expected ? QStringLiteral("https://example.test") + QString::fromUtf8(c.expected)
                                         : QString();
    EXPECT_EQ(address.toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, WebLinkTest, ::testing::ValuesIn(kLinkCases));

TEST(KelvaroRegistry, ReadsTheWebLinkValuesAndTheMagnifierPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // Written in an inner scope and synced, so the file is complete on disk before a second
        // object reads it.
        QSettings key(dir.filePath(QStringLiteral("Gyrolan.conf")), QSettings::IniFormat);
        key.setValue(QStringLiteral("Version"), QStringLiteral("4.1"));
        // Stored as a number, yet the read below still yields the text 7.
        key.setValue(QStringLiteral("appid"), 7);
        key.sync();
    }
    const QSettings key(dir.filePath(QStringLiteral("Gyrolan.conf")), QSettings::IniFormat);
    const TWebLinkValues values = kelvaro::ReadWebLinkValues(key);
    ASSERT_TRUE(values.Version.has_value());
    EXPECT_EQ(*values.Version, QStringLiteral("4.1"));
    EXPECT_EQ(values.AppId, QStringLiteral("7"));
    EXPECT_TRUE(values.Aid.isEmpty());

    const QSettings empty(dir.filePath(QStringLiteral("Missing.conf")), QSettings::IniFormat);
    EXPECT_FALSE(kelvaro::ReadWebLinkValues(empty).Version.has_value());
    EXPECT_TRUE(kelvaro::ReadMagnifierPath(empty).isEmpty());

    {
        // There is no sync here: the object's destruction at the end of the scope writes the file
        // before it is reopened.
        QSettings magnifier(dir.filePath(QStringLiteral("Magnifier.conf")), QSettings::IniFormat);
        magnifier.setValue(QStringLiteral("InstalPath"), QStringLiteral("/opt/magnifier/run"));
    }
    const QSettings magnifier(dir.filePath(QStringLiteral("Magnifier.conf")), QSettings::IniFormat);
    EXPECT_EQ(kelvaro::ReadMagnifierPath(magnifier), QStringLiteral("/opt/magnifier/run"));
}

TEST(KelvaroRegistry, WritesTheInstallPathAndReportsAFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Gyrolan.conf"));
    {
        QSettings key(file, QSettings::IniFormat);
        EXPECT_TRUE(kelvaro::WriteInstallPath(key, QStringLiteral("/opt/gyrolan/Gyrolan")));
    }
    const QSettings key(file, QSettings::IniFormat);
    // WriteInstallPath stores under the same InstalPath key that ReadMagnifierPath reads from a
    // magnifier store.
    EXPECT_EQ(key.value(QStringLiteral("InstalPath")).toString(), QStringLiteral("/opt/gyrolan/Gyrolan"));

    // A store that cannot be written: a folder stands where the file should be.
    const QString blocked = dir.filePath(QStringLiteral("Blocked.conf"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    QSettings bad(blocked, QSettings::IniFormat);
    EXPECT_FALSE(kelvaro::WriteInstallPath(bad, QStringLiteral("/opt/gyrolan/Gyrolan")));
}
