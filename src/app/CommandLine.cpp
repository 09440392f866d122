/*
 * Scans the arguments once, left to right, testing each argument against every rule. Later
 * switches therefore override earlier ones: of "--wayland" and "--x11", the last one given wins.
 * Skin package paths are collected in command-line order.
 */
#include "app/CommandLine.h"

bool IsSkinPackagePath(const QString& arg)
{
    // Only the text from the last dot counts, in any case: "a.b.GyrolanSkin" matches, while a name
    // without a dot never does.
    const qsizetype dot = arg.lastIndexOf(u'.');
    return dot >= 0 && arg.mid(dot).toLower() == QStringLiteral(".gyrolanskin");
}

TStartArguments ScanCommandLine(const QStringList& args)
{
    TStartArguments result;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // "--lang" takes the next argument as the language and advances i, so that argument is not
        // scanned for other rules. "--lang=de" gives "de", the text after its seven characters.
        if (arg == QStringLiteral("--lang"))
            result.Language = i + 1 < args.size() ? args[++i] : arg;
        else if (arg.startsWith(QStringLiteral("--lang=")))
            result.Language = arg.mid(7);
        if (arg.toLower() == QStringLiteral("/m")) result.StartMinimised = true;
        if (IsSkinPackagePath(arg)) result.SkinPackages.append(arg);
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h") || arg == QStringLiteral("/?"))
            result.ShowHelp = true;
        if (arg == QStringLiteral("--version") || arg == QStringLiteral("-v")) result.ShowVersion = true;
        if (arg == QStringLiteral("--wayland")) result.DisplayPath = TDisplayPath::Wayland;
        if (arg == QStringLiteral("--x11")) result.DisplayPath = TDisplayPath::X11;
    }
    return result;
}
