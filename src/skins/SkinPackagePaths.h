#pragma once

#include <QString>

#include <stdexcept>

// A skin package that cannot be installed; the message names the package or
// the member at fault. what() gives the same text in UTF-8.
class ESkinPackageError : public std::runtime_error {
public:
    explicit ESkinPackageError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }

    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// The name of the folder a package unpacks into: the package's file name
// without its last extension ("my skin.gyrolanskin" gives "my skin").
// Raises ESkinPackageError when that name would not be a folder of its own
// inside "skins" (empty, "." or "..", only dots, separators, control
// characters).
QString PackageFolderName(const QString& packagePath);

// The bare file name a member unpacks to: all members land directly in the
// package folder, whatever folders their names hold, so "a/b/c.png" and
// "a\\b\\c.png" give "c.png". A folder member ("a/") gives the empty text.
// A name that tries to leave the package folder (a ".." part, an absolute
// path, a drive letter or any ":", control characters) raises
// ESkinPackageError: such a package is refused whole, since a package that
// carries one hostile name cannot be trusted for the rest.
QString BareMemberFileName(const QString& memberName);
