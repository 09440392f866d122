#include "app/Usage.h"
#include "automation/ClientLifetime.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString ManPage()
{
    QFile file(QStringLiteral(GYROLAN_SOURCE_DIR "/packaging/gyrolan.1"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A start for a client shows the splash like any other and ends after the
// grace period: what the help and the man page say about it must hold.
TEST(Usage, TheHelpAndTheManPageDescribeTheStartForAClientAsItIs)
{
    const QString help = UsageText(TProgramPaths::PortableIn(QStringLiteral("/opt/g"), TBaseFolders{}));
    const QString man = ManPage();
    ASSERT_FALSE(man.isEmpty());
    const QString seconds = QString::number(TClientLifetime::DefaultGraceMs / 1000);
    for (const QString& text : {help, man}) {
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("no\\s+splash"))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b%1\\s+s").arg(seconds))))
            << text.toStdString();
    }
    // The man page's activation file is no longer written at every start.
    EXPECT_FALSE(man.contains(QStringLiteral("written at every start")));
}

} // namespace
