#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

class QCoreApplication;

// The language of the program's texts. Chinese is the language the texts
// are written in; English comes from a translation shipped beside the data.
enum class TInterfaceLanguage { Chinese, English };

// "zh_CN", "zh", "en", "en_GB" and the like (any case, "-" or "_", with or
// without ".UTF-8" or "@modifier"); nothing for other languages and for "C".
std::optional<TInterfaceLanguage> LanguageOfName(const QString& name);

// What the user's environment asks for, as gettext reads it: the first
// language of LANGUAGE that the program speaks, else LC_ALL, LC_MESSAGES
// or LANG, the first of them that is set; Chinese when none asks for
// English.
TInterfaceLanguage LanguageFromEnvironment(const QProcessEnvironment& environment);

// The English translation in the data folder.
QString TranslationFile(const QString& dataFolder);

// Loads and installs the translations for `language`: the program's own
// for English, Qt's Chinese for the standard buttons otherwise. The
// translators live as long as the application. Returns false, leaving the
// Chinese texts, when the English translation cannot be read.
bool InstallInterfaceLanguage(QCoreApplication& application, TInterfaceLanguage language, const QString& dataFolder);
