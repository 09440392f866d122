#pragma once

#include "settings/Gb18030.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class TSaveFailures;

// An INI file held whole in memory, read and written with the rules of the
// classic private-profile functions, so that files written by older versions
// of the program (and by hand) read the same:
//  - section and key names match without regard to case; the first match wins;
//  - a value is the text after the first "=", with surrounding blanks and one
//    pair of surrounding quotes (double or single) removed, cut at 2047
//    characters; a key present with an empty value yields the empty text;
//  - integers are decimal, optionally signed, or hexadecimal after "0x" or "$";
//    booleans are integers, non-zero meaning true;
//  - floats are written in the shortest general form with at most 15
//    significant digits and always with "."; "." and "," are both read.
//
// Encoding: the files are GBK on disk. They are decoded and encoded as
// GB18030, which is byte-for-byte GBK for every character GBK has and gives
// every other Unicode character a four-byte code, so no text is ever replaced
// by "?" or lost. Lines the program does not change are kept as the exact
// bytes read, so unknown sections and keys (and even bytes that are not valid
// GBK) survive a save untouched.
//
// Lines end at LF, at CR LF, or at a CR on its own, so no CR is ever part of
// a name or value. Every line keeps the ending it was read with; new lines
// take the ending most of the file's lines have (LF for a new file), and a
// last line without an ending stays without one.
//
// Whatever is written reads back as written: line breaks in a section, key
// or value become blanks, and a value that starts or ends with a blank or a
// quote is written inside one pair of double quotes.
//
// Sections and keys are indexed by name, so reading, writing and saving take
// time in proportion to the file's size, however many sections it holds.
class IniFile {
public:
    IniFile() = default;
    // Loads the file; a missing or unreadable file counts as empty, and so
    // does anything but a regular file of sane size (ReadSettingsFile). A
    // leading UTF-8 byte-order mark is skipped, and a file of absurdly many
    // lines or sections is read only up to a bound.
    explicit IniFile(const QString& path);

    static IniFile FromBytes(const QByteArray& bytes, const QString& path = {});

    const QString& Path() const { return m_path; }

    bool HasKey(const QString& section, const QString& key) const;
    bool HasSection(const QString& section) const;
    // The value as read (quotes and blanks removed), or nothing when the key is missing.
    std::optional<QString> Value(const QString& section, const QString& key) const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    // Non-finite values ("nan", "inf", overflow) read as the default.
    double ReadFloat(const QString& section, const QString& key, double def) const;

    // Sets the key's value, replacing the first matching line, or appending the
    // key after the section's last entry, or appending the section at the end.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, qint64 value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteFloat(const QString& section, const QString& key, double value);

    QByteArray ToBytes() const;
    // Writes the whole image atomically (temporary file beside the target,
    // then rename). Returns false on any failure, leaving the target as it
    // was; the failure is reported to failures (to the error stream when
    // null).
    bool Save(TSaveFailures* failures = nullptr) const;
    bool SaveAs(const QString& path, TSaveFailures* failures = nullptr) const;

    // The value syntaxes, usable on their own.
    static std::optional<qint64> ParseInteger(const QString& text);
    static std::optional<double> ParseFloat(const QString& text);

    // One value converted on its own, as the file's text is.
    static QString Decode(const QByteArray& bytes);
    static QByteArray Encode(const QString& text);

private:
    struct Line {
        QByteArray raw; // exact bytes, without the line ending
        QByteArray eol; // the line's own ending; empty only for a last line without one
    };
    // The lines from one section header (the first line) up to the next; the
    // lines before the first header form a section with no name.
    struct Section {
        QList<Line> lines;
        QHash<QString, int> keys; // case-folded key name -> its first line
    };

    const Line* FindLine(const QString& section, const QString& key) const;
    void AddLine(Section& section, QByteArray raw, QByteArray eol);
    std::optional<QString> SectionName(const QByteArray& raw) const;
    std::optional<QString> KeyName(const QByteArray& raw) const;

    QString m_path;
    QList<Section> m_sections{Section{}};
    QHash<QString, int> m_sectionIndex; // case-folded name -> its first section
    QByteArray m_eol = "\n";
    gb18030::TCodec m_codec; // every name and value of this file goes through it
};
