// The interface's language: which one the user gets, and that the English
// translation holds every text the program shows.

#include "app/CommandLine.h"
#include "app/FrmHelp.h"
#include "app/InterfaceLanguage.h"
#include "protractor/KeyboardCommands.h"
#include "protractor/MouseInteraction.h"
#include "settings/DexelOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <optional>

namespace {

using L = TInterfaceLanguage;

// LanguageOfName turns a locale-style name into a language, or into none. The cases pin down that
// only the leading language code counts, whatever follows it ("_", "-", "." or "@") and whatever
// its case: "EN-gb" and "zh_TW.UTF-8" are recognised, while "eng", "C" and the empty name are not.
TEST(InterfaceLanguage, NamesOfTheTwoLanguages)
{
    // nullopt marks a name that must not be taken as either language.
    const struct {
        const char* name;
        std::optional<L> language;
    } cases[] = {
        {"zh_CN", L::Chinese},       {"zh", L::Chinese},        {"zh_TW.UTF-8", L::Chinese}, {"en", L::English},
        {"en_US.UTF-8", L::English}, {"EN-gb", L::English},     {"en@quot", L::English},     {"de_DE", std::nullopt},
        {"C", std::nullopt},         {"C.UTF-8", std::nullopt}, {"", std::nullopt},          {"eng", std::nullopt},
    };
    for (const auto& c : cases) {
        // The trace adds the current name to any failure, since all the cases share one test.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LanguageOfName(QString::fromLatin1(c.name)), c.language);
    }
}

// The environment is passed in as a value, so each case builds its own without touching the test
// process's. Chinese is the fallback. Among the locale variables, LC_ALL beats LC_MESSAGES, which
// beats LANG: LC_MESSAGES en_GB over LANG zh_CN gives English, and LC_ALL zh_CN over both gives
// Chinese.
TEST(InterfaceLanguage, TheEnvironmentAsksForEnglishOrGetsChinese)
{
    const struct {
        // The variables are listed in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG; an empty
        // string stands for a variable that is not set.
        const char *language, *lcAll, *lcMessages, *lang;
        L expected;
    } cases[] = {
        {"", "", "", "", L::Chinese},
        {"", "", "", "C.UTF-8", L::Chinese},
        {"", "", "", "en_US.UTF-8", L::English},
        {"", "", "", "de_DE.UTF-8", L::Chinese},
        {"", "", "", "zh_CN.UTF-8", L::Chinese},
        {"", "", "en_GB.UTF-8", "zh_CN.UTF-8", L::English},
        {"", "zh_CN.UTF-8", "en_GB.UTF-8", "en_GB.UTF-8", L::Chinese},
        {"", "en_US.UTF-8", "zh_CN.UTF-8", "", L::English},
        // LANGUAGE's first language the program speaks wins...
        {"de:en", "", "", "de_DE.UTF-8", L::English},
        {"zh_CN:en", "", "", "en_US.UTF-8", L::Chinese},
        {"en", "", "", "zh_CN.UTF-8", L::English},
        {"fr:de", "", "", "en_US.UTF-8", L::English},
        // ...except in the C locale, where gettext does not read it.
        {"en", "", "", "C", L::Chinese},
        {"en", "", "", "", L::English},
        {"en", "", "", "C.UTF-8", L::English},
    };
    for (const auto& c : cases) {
        // Joins the four values with " | " so that a failing row can be found in the table.
        SCOPED_TRACE(testing::Message() << c.language << " | " << c.lcAll << " | " << c.lcMessages << " | " << c.lang);
        QProcessEnvironment env;
        const auto set = [&env](const char* name, const char* value) {
            // Only non-empty values are inserted, so "" means the variable is absent. This is what
            // separates LANGUAGE "en" with LANG unset (English) from the same with LANG "C"
            // (Chinese).
            if (*value) env.insert(QLatin1String(name), QLatin1String(value));
        };
        set("LANGUAGE", c.language);
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(LanguageFromEnvironment(env), c.expected);
    }
}

TEST(InterfaceLanguage, LangOnTheCommandLine)
{
    // Both "--lang en" and "--lang=zh_CN" are accepted, and other switches such as "/m" still take
    // effect next to them.
    EXPECT_EQ(ScanCommandLine({"--lang", "en"}).Language, "en");
    EXPECT_EQ(ScanCommandLine({"--lang=zh_CN", "/m"}).Language, "zh_CN");
    EXPECT_TRUE(ScanCommandLine({"--lang=zh_CN", "/m"}).StartMinimised);
    EXPECT_EQ(ScanCommandLine({"/m"}).Language, "");
    // The value is not read as anything else.
    EXPECT_TRUE(ScanCommandLine({"--lang", "x.gyrolanskin"}).SkinPackages.isEmpty());
    // A trailing "--lang" with no value leaves a Language that names no language.
    EXPECT_FALSE(LanguageOfName(ScanCommandLine({"--lang"}).Language).has_value());
}

// Removes the translators InstallInterfaceLanguage left with the application.
void RemoveTranslators()
{
    // Only direct children of the application are taken. Each is uninstalled before it is freed,
    // so the application no longer consults it.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

// The install runs three times in one application. RemoveTranslators between the runs stops an
// English translator from still translating the Chinese source texts in the later checks.
TEST(InterfaceLanguage, EnglishTranslatesAndChineseStaysAsWritten)
{
    const QString program = QStringLiteral(GYROLAN_PROGRAM_DIR);
    // The translation file only exists when the build had Linguist tools; without it, English
    // cannot load, so the test is skipped rather than failed.
    if (!QFileInfo::exists(TranslationFile(program))) GTEST_SKIP() << "built without Qt's Linguist tools";
    QTemporaryDir dir;
    // The options come from a temporary folder, so the tooltip does not depend on any real
    // settings file.
    TDexelOptions options(dir.filePath("Gyrolan.ini"));

    EXPECT_TRUE(InstallInterfaceLanguage(*QCoreApplication::instance(), L::English, program));
    EXPECT_EQ(EntryErrorText("4,5"), QStringLiteral("\"4,5\" is not a valid number"));
    EXPECT_EQ(ControlTooltip(TSkinControl::MenuRect, options), QStringLiteral("Show the menu (right click)"));
    // The help has pages of its own in English.
    for (const QString& page : {TAboutBox::QuickStartFile(), TAboutBox::FullHelpFile()}) {
        // English help pages must sit under help/en/ and must also exist in the source tree's data
        // folder.
        EXPECT_TRUE(page.startsWith("help/en/")) << page.toStdString();
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(GYROLAN_SOURCE_DIR "/data/") + page)) << page.toStdString();
    }
    RemoveTranslators();

    EXPECT_TRUE(InstallInterfaceLanguage(*QCoreApplication::instance(), L::Chinese, program));
    EXPECT_EQ(EntryErrorText("4,5"), QString::fromUtf8("“4,5”不是有效的数字"));
    EXPECT_EQ(ControlTooltip(TSkinControl::MenuRect, options), QString::fromUtf8("显示菜单 (右键点击)"));
    // Chinese uses the help pages at the top of help/.
    EXPECT_EQ(TAboutBox::QuickStartFile(), QStringLiteral("help/quickStart.html"));
    RemoveTranslators();

    // Without its file English gives way to Chinese.
    EXPECT_FALSE(InstallInterfaceLanguage(*QCoreApplication::instance(), L::English, dir.path()));
    EXPECT_EQ(EntryErrorText("1"), QString::fromUtf8("“1”不是有效的数字"));
    RemoveTranslators();
}

// (context, source) -> translation, or a null string where unfinished.
QMap<QPair<QString, QString>, QString> ReadTs(const QString& path)
{
    QMap<QPair<QString, QString>, QString> messages;
    QFile file(path);
    // An unreadable file gives an empty map; for the scanned file, the later isEmpty assertion
    // catches this.
    if (!file.open(QIODevice::ReadOnly)) return messages;
    QXmlStreamReader xml(&file);
    QString context, source, translation;
    bool unfinished = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        // A context's name element comes before its messages, so every message that follows is
        // keyed under it.
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            // With IncludeChildElements, text inside nested elements is kept instead of ending the
            // read with an error.
            source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == u"translation") {
            const QString type = xml.attributes().value(QStringLiteral("type")).toString();
            // Any type attribute at all counts as not finished, not only "unfinished".
            unfinished = !type.isEmpty();
            translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // The key uses the latest source read, which relies on source coming before
            // translation inside each message. A later entry with the same key replaces an earlier
            // one.
            messages.insert({context, source}, unfinished || translation.isEmpty() ? QString() : translation);
        }
    }
    return messages;
}

TEST(InterfaceLanguage, EveryTextHasAnEnglishTranslation)
{
#ifndef GYROLAN_LUPDATE
    // GYROLAN_LUPDATE is defined at build time as the path to lupdate; without it there is no way
    // to scan the code.
    GTEST_SKIP() << "lupdate (Qt's Linguist tools) is not installed";
#else
    QTemporaryDir dir;
    const QString scanned = dir.filePath("scanned.ts");
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    // Scans src into a fresh file with Chinese as the source language; "-locations none" leaves
    // out file positions, which the comparison does not need.
    lupdate.start(QStringLiteral(GYROLAN_LUPDATE),
                  {"-silent", "-locations", "none", "-source-language", "zh_CN", "-target-language", "en",
                   QStringLiteral(GYROLAN_SOURCE_DIR "/src"), "-ts", scanned});
    // Waits up to 120000 ms, that is two minutes, for the scan of the whole source folder.
    ASSERT_TRUE(lupdate.waitForFinished(120000)) << lupdate.errorString().toStdString();
    // The channels are merged, so a failure prints lupdate's error output as well.
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();

    const auto texts = ReadTs(scanned);
    const auto english = ReadTs(QStringLiteral(GYROLAN_SOURCE_DIR "/translations/gyrolan_en.ts"));
    ASSERT_FALSE(texts.isEmpty());
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString where = it.key().first + ": " + it.key().second;
        // Each text found in the code must appear in the English file under the same context and
        // source, with a finished, non-empty translation. Entries that exist only in the English
        // file are not flagged.
        EXPECT_TRUE(english.contains(it.key())) << "no English for " << where.toStdString();
        EXPECT_FALSE(english.value(it.key()).isEmpty()) << "unfinished English for " << where.toStdString();
    }
#endif
}

// Chinese texts in the code go through the translation functions. What is
// left are data: names stored in files and keys read from them.
TEST(InterfaceLanguage, ChineseTextsInTheCodeAreTranslatable)
{
    // Files whose Chinese literals are data are skipped by their path relative to the source root.
    const QMap<QString, QString> data = {
        {"src/app/FrmCustomUnits.cpp", "a new unit's name, stored in angles.ini"},
        {"src/units/Measurements.cpp", "a unit's stored name"},
        {"src/units/UnitRecord.cpp", "a unit's stored name"},
        {"src/units/FormatSummary.cpp", "stored unit names read back"},
        {"src/skins/DexelSkin.cpp", "the skin descriptor's keys and defaults"},
        {"src/units/BuiltInUnits.cpp", "the built-in units' stored names"},
    };
    // Matches an opening quote followed by non-quote characters up to a character in the CJK
    // Unified Ideographs block, U+4E00 to U+9FFF.
    const QRegularExpression chineseLiteral(QStringLiteral("\"[^\"]*[\\x{4e00}-\\x{9fff}]"));
    // \b stops a name that merely ends in "tr", such as "xtr(", from counting as a call.
    const QRegularExpression translated(QStringLiteral("\\b(tr|translate|QT_TR_NOOP|QT_TRANSLATE_NOOP)\\("));
    const QDir root(QStringLiteral(GYROLAN_SOURCE_DIR));
    QDirIterator it(root.filePath("src"), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (data.contains(relative)) continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString code = lines[i];
            // Everything from the first "//" onward is dropped, so Chinese in comments is never
            // flagged.
            if (const qsizetype comment = code.indexOf(QStringLiteral("//")); comment >= 0) code.truncate(comment);
            if (!code.contains(chineseLiteral)) continue;
            // The call may open a line or two above its text.
            bool ok = false;
            for (qsizetype j = std::max<qsizetype>(0, i - 2); j <= i && !ok; ++j)
                ok = lines[j].contains(translated);
            // Reports the relative path with a 1-based line number and the trimmed line.
            EXPECT_TRUE(ok) << relative.toStdString() << ":" << i + 1 << ": " << lines[i].trimmed().toStdString();
        }
    }
}

} // namespace
