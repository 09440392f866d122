#pragma once

#include <QString>

#include <stdexcept>

// Errors of the zip reader. The message is the text shown to the user;
// what() gives the same text in UTF-8.
class EZipFileError : public std::runtime_error {
public:
    explicit EZipFileError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }

    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// A member whose content does not match its stored CRC-32.
class EZipFileCRCError : public EZipFileError {
public:
    using EZipFileError::EZipFileError;
};
