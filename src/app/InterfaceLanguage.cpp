/*
 * Picks the interface language from locale names and environment variables, then installs the
 * matching Qt translators. LanguageOfName reduces a name to its language part.
 * LanguageFromEnvironment tries the entries of LANGUAGE first, then the first non-empty of LC_ALL,
 * LC_MESSAGES and LANG. InstallInterfaceLanguage loads the English file, or falls back to Qt's
 * Chinese texts for the standard buttons.
 */
#include "app/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

std::optional<TInterfaceLanguage> LanguageOfName(const QString& name)
{
    // "en_US.UTF-8@euro" -> "en_us"
    QString code = name.trimmed().toLower();
    // The modifier is cut before the codeset. Lower-casing first makes "EN-us" and "en_US" end up
    // alike.
    if (const qsizetype at = code.indexOf(u'@'); at >= 0) code.truncate(at);
    if (const qsizetype dot = code.indexOf(u'.'); dot >= 0) code.truncate(dot);
    code.replace(u'-', u'_');
    // With no underscore, indexOf gives -1 and left(-1) returns the whole string, so "zh" stays
    // "zh".
    const QString language = code.left(code.indexOf(u'_'));
    if (language == u"zh") return TInterfaceLanguage::Chinese;
    if (language == u"en") return TInterfaceLanguage::English;
    return std::nullopt;
}

TInterfaceLanguage LanguageFromEnvironment(const QProcessEnvironment& environment)
{
    const QString locale = [&] {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const QString value = environment.value(QLatin1String(name));
            // An empty value counts as unset, so an empty LC_ALL falls through to LC_MESSAGES.
            if (!value.isEmpty()) return value;
        }
        return QString();
    }();
    // gettext leaves LANGUAGE aside in the "C" locale; so do we.
    if (locale != u"C" && locale != u"POSIX") {
        // Entries are tried in order: "fr:en:zh" gives English because fr is skipped.
        const QStringList preferred = environment.value(QStringLiteral("LANGUAGE")).split(u':', Qt::SkipEmptyParts);
        for (const QString& entry : preferred)
            if (const auto language = LanguageOfName(entry)) return *language;
    }
    // When no variable is set, the name is empty; LanguageOfName rejects it, so the result is
    // Chinese.
    return LanguageOfName(locale).value_or(TInterfaceLanguage::Chinese);
}

QString TranslationFile(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("translations/gyrolan_en.qm"));
}

bool InstallInterfaceLanguage(QCoreApplication& application, TInterfaceLanguage language, const QString& dataFolder)
{
    if (language == TInterfaceLanguage::English) {
        auto* translator = new QTranslator(&application);
        if (translator->load(TranslationFile(dataFolder))) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        // A failed English load falls through to installing Qt's Chinese texts, and the function
        // then returns false.
        delete translator;
    }
    // Qt's own buttons (OK, Cancel, Yes, No) in Chinese with the rest.
    auto* qt = new QTranslator(&application);
    if (qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // True only for Chinese or for a loaded English translation; whether Qt's own translator
    // loaded does not affect it.
    return language == TInterfaceLanguage::Chinese;
}
