// Installing a skin package: whatever the archive holds, the install either
// succeeds inside skins/<package>/ or fails leaving nothing behind.
#include "FuzzSupport.h"
#include "skins/SkinError.h"
#include "skins/SkinPackage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString root = fuzz::Scratch().filePath(QStringLiteral("install"));
    // Each run starts from an empty tree, so leftovers from an earlier input cannot pass for this
    // install's output.
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/program/skins"));
    const QString package = root + QStringLiteral("/fuzz.gyrolanskin");
    QFile file(package);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    bool installed = false;
    // Only a std::runtime_error counts as a refusal; any other exception type escapes this catch
    // and ends the run as a crash.
    try {
        InstallSkinPackage(package, root + QStringLiteral("/program"));
        installed = true;
    } catch (const std::runtime_error&) { }
    QDirIterator it(root + QStringLiteral("/program"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString found = it.next();
        // After a refusal the only entry allowed under program is the skins folder made above;
        // after success anything inside skins must have a path starting with skins/fuzz.
        fuzz::Check(installed || found == root + QStringLiteral("/program/skins"));
        fuzz::Check(!found.startsWith(root + QStringLiteral("/program/skins/"))
                    || found.startsWith(root + QStringLiteral("/program/skins/fuzz")));
    }
    return 0;
}
