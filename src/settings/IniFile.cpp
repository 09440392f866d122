#include "settings/IniFile.h"

#include "settings/AtomicFile.h"
#include "settings/FloatText.h"
#include "settings/Gb18030.h"

#include "settings/SaveFailures.h"
#include "settings/SettingsFileRead.h"

#include <QCoreApplication>
#include <QFile>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr qsizetype kMaxValueLength = 2047;
constexpr qsizetype kMaxLines = 64 * 1024;
constexpr qsizetype kMaxSections = 4 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimBlanks(const QByteArray& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// Section and key names match without regard to case.
QString folded(const QString& name)
{
    return name.toCaseFolded();
}

// A text as one line: a line break would start lines of its own (a unit name
// could otherwise inject "[Options]" into the store).
QString oneLine(QString text)
{
    return text.replace(u'\r', u' ').replace(u'\n', u' ');
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}
bool isBlankChar(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Reading strips surrounding blanks and one pair of quotes; a value they would
// change goes inside a pair of double quotes, so it reads back as it was.
QString quotedIfNeeded(const QString& value)
{
    if (value.isEmpty()) return value;
    const QChar first = value.front(), last = value.back();
    if (isBlankChar(first) || isBlankChar(last) || isQuote(first) || isQuote(last))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

const QByteArray LF = "\n";
const QByteArray CRLF = "\r\n";
const QByteArray CR = "\r";

} // namespace

IniFile::IniFile(const QString& path)
    : m_path(path)
{
    QByteArray bytes;
    if (ReadSettingsFile(path, bytes) == TSettingsRead::Read) *this = FromBytes(bytes, path);
}

IniFile IniFile::FromBytes(const QByteArray& bytes, const QString& path)
{
    IniFile ini;
    ini.m_path = path;
    qsizetype lfCount = 0, crlfCount = 0, crCount = 0;
    const qsizetype size = bytes.size();
    const char* data = bytes.constData();
    // Editors that save as UTF-8 may put a byte-order mark in front; it is
    // not part of the first line (which would hide a first section header).
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype lineCount = 0;
    while (start < size) {
        // Each line and section costs memory well beyond its bytes; no real
        // settings file comes near these, so the rest of a larger one is not read.
        if (++lineCount > kMaxLines || ini.m_sections.size() > kMaxSections) {
            std::fprintf(stderr, "%s\n",
                         QCoreApplication::translate("Settings", "Gyrolan: “%1”的行数或节数过多，其余部分未读取。")
                             .arg(path)
                             .toLocal8Bit()
                             .constData());
            break;
        }
        qsizetype end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        QByteArray eol;
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') {
            eol = CRLF;
            ++crlfCount;
        } else if (end < size && data[end] == '\r') {
            eol = CR;
            ++crCount;
        } else if (end < size) {
            eol = LF;
            ++lfCount;
        }
        const qsizetype next = end + eol.size() + (eol.isEmpty() ? 1 : 0);
        QByteArray raw = bytes.mid(start, end - start);
        if (const auto name = ini.SectionName(raw)) {
            ini.m_sections.append(Section{});
            const QString key = folded(*name);
            if (!ini.m_sectionIndex.contains(key)) // the first of several wins
                ini.m_sectionIndex.insert(key, int(ini.m_sections.size() - 1));
        }
        ini.AddLine(ini.m_sections.back(), std::move(raw), std::move(eol));
        start = next;
    }
    // New lines follow the majority, so one stray CR cannot flip the whole file.
    if (crlfCount > lfCount && crlfCount >= crCount)
        ini.m_eol = CRLF;
    else if (crCount > lfCount && crCount > crlfCount)
        ini.m_eol = CR;
    return ini;
}

void IniFile::AddLine(Section& section, QByteArray raw, QByteArray eol)
{
    // Keys before the first section belong to no section and are never found.
    if (&section != &m_sections.front()) {
        if (const auto name = KeyName(raw)) {
            const QString key = folded(*name);
            if (!section.keys.contains(key)) section.keys.insert(key, int(section.lines.size()));
        }
    }
    section.lines.append({std::move(raw), std::move(eol)});
}

QString IniFile::Decode(const QByteArray& bytes)
{
    return gb18030::decode(bytes);
}
QByteArray IniFile::Encode(const QString& text)
{
    return gb18030::encode(text);
}

std::optional<QString> IniFile::SectionName(const QByteArray& raw) const
{
    const QByteArray t = trimBlanks(raw);
    if (!t.startsWith('[')) return std::nullopt;
    const qsizetype close = t.indexOf(']');
    const QByteArray name = close < 0 ? t.mid(1) : t.mid(1, close - 1);
    return m_codec.Decode(trimBlanks(name));
}

std::optional<QString> IniFile::KeyName(const QByteArray& raw) const
{
    const qsizetype eq = raw.indexOf('=');
    if (eq < 0) return std::nullopt;
    const QByteArray name = trimBlanks(raw.left(eq));
    if (name.isEmpty() || name.startsWith('[')) return std::nullopt;
    return m_codec.Decode(name);
}

const IniFile::Line* IniFile::FindLine(const QString& section, const QString& key) const
{
    const auto found = m_sectionIndex.constFind(folded(section));
    if (found == m_sectionIndex.constEnd()) return nullptr;
    const Section& s = m_sections[*found];
    const auto line = s.keys.constFind(folded(key));
    return line == s.keys.constEnd() ? nullptr : &s.lines[*line];
}

bool IniFile::HasSection(const QString& section) const
{
    return m_sectionIndex.contains(folded(section));
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    return FindLine(section, key) != nullptr;
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const
{
    const Line* line = FindLine(section, key);
    if (!line) return std::nullopt;
    const QByteArray& raw = line->raw;
    QByteArray v = trimBlanks(raw.mid(raw.indexOf('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
    QString text = m_codec.Decode(v);
    if (text.size() > kMaxValueLength) {
        // Never cut a surrogate pair in half.
        qsizetype cut = kMaxValueLength;
        if (text.at(cut - 1).isHighSurrogate()) --cut;
        text.truncate(cut);
    }
    return text;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    return Value(section, key).value_or(def);
}

std::optional<qint64> IniFile::ParseInteger(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size()) return std::nullopt;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const int d = t[i].isDigit() && t[i].unicode() < 128 ? t[i].unicode() - '0'
            : (base == 16 && t[i].unicode() < 128 && std::isxdigit(t[i].unicode()))
            ? (std::tolower(t[i].unicode()) - 'a' + 10)
            : -1;
        if (d < 0) return std::nullopt;
        v = v * base + d;
        if (v > (qint64(1) << 40)) return std::nullopt; // far beyond any value we store
    }
    return negative ? -v : v;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const auto v = Value(section, key);
    if (!v) return def;
    const auto n = ParseInteger(*v);
    // A hexadecimal value may spell a negative 32-bit number ($FFFFFFFF is -1).
    if (!n) return def;
    if (*n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max()) return int(*n);
    if (*n > 0 && *n <= 0xFFFFFFFFLL && (v->contains(u'$') || v->contains(u'x') || v->contains(u'X')))
        return int(quint32(*n));
    return def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    const auto v = Value(section, key);
    if (!v) return def;
    const auto n = ParseInteger(*v);
    return n ? *n != 0 : def;
}

std::optional<double> IniFile::ParseFloat(const QString& text)
{
    QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty()) return std::nullopt;
    // Files written under a locale with a decimal comma stay readable.
    t.replace(',', '.');
    for (char c : t) {
        const bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!ok) return std::nullopt; // rejects "nan", "inf", hex floats and junk
    }
    char* end = nullptr;
    const double v = std::strtod(t.constData(), &end);
    if (end == t.constData() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    const auto v = Value(section, key);
    if (!v) return def;
    return ParseFloat(*v).value_or(def);
}

void IniFile::WriteString(const QString& rawSection, const QString& rawKey, const QString& rawValue)
{
    const QString section = oneLine(rawSection);
    const QString key = oneLine(rawKey);
    const QByteArray value = m_codec.Encode(quotedIfNeeded(oneLine(rawValue)));
    const auto found = m_sectionIndex.constFind(folded(section));
    if (found == m_sectionIndex.constEnd()) {
        Section& last = m_sections.back();
        if (!last.lines.isEmpty() && !trimBlanks(last.lines.back().raw).isEmpty()) AddLine(last, QByteArray(), m_eol);
        m_sections.append(Section{});
        m_sectionIndex.insert(folded(section), int(m_sections.size() - 1));
        AddLine(m_sections.back(), '[' + m_codec.Encode(section) + ']', m_eol);
        AddLine(m_sections.back(), m_codec.Encode(key) + '=' + value, m_eol);
        return;
    }
    Section& s = m_sections[*found];
    const auto existing = s.keys.constFind(folded(key));
    if (existing != s.keys.constEnd()) {
        // Keep the key's spelling as the file has it.
        QByteArray& raw = s.lines[*existing].raw;
        raw = trimBlanks(raw.left(raw.indexOf('='))) + '=' + value;
        return;
    }
    // After the section's last non-blank line, so blank separators stay
    // between sections; only blank lines move, so no key's line number changes.
    int insertAt = int(s.lines.size());
    while (insertAt > 1 && trimBlanks(s.lines[insertAt - 1].raw).isEmpty())
        --insertAt;
    s.lines.insert(insertAt, {m_codec.Encode(key) + '=' + value, m_eol});
    s.keys.insert(folded(key), insertAt);
}

void IniFile::WriteInteger(const QString& section, const QString& key, qint64 value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FloatText(value));
}

QByteArray IniFile::ToBytes() const
{
    qsizetype size = 0;
    for (const Section& s : m_sections)
        for (const Line& l : s.lines)
            size += l.raw.size() + 2;
    QByteArray out;
    out.reserve(size);
    for (const Section& s : m_sections) {
        for (const Line& l : s.lines) {
            out += l.raw;
            // Only the file's last line may end without a line break; a line
            // that had none gets one once something follows it.
            out += l.eol.isEmpty() ? m_eol : l.eol;
        }
    }
    if (!m_sections.back().lines.isEmpty() && m_sections.back().lines.back().eol.isEmpty()) out.chop(m_eol.size());
    return out;
}

bool IniFile::Save(TSaveFailures* failures) const
{
    return SaveAs(m_path, failures);
}

bool IniFile::SaveAs(const QString& path, TSaveFailures* failures) const
{
    if (path.isEmpty()) return false;
    QString reason;
    if (!writeFileAtomically(path, ToBytes(), &reason)) {
        ReportSaveFailure(failures, path, reason);
        return false;
    }
    NoteSaveSucceeded(failures, path);
    return true;
}
