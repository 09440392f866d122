#include "settings/IniFile.h"

#include "settings/AtomicFile.h"
#include "settings/Gb18030.h"

#include <QFile>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr qsizetype kMaxValueLength = 2047;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray trimBlanks(const QByteArray& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

bool namesMatch(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(const QString& path)
    : m_path(path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        *this = fromBytes(f.readAll(), path);
}

IniFile IniFile::fromBytes(const QByteArray& bytes, const QString& path)
{
    IniFile ini;
    ini.m_path = path;
    const qsizetype firstLf = bytes.indexOf('\n');
    if (firstLf > 0 && bytes[firstLf - 1] == '\r')
        ini.m_eol = "\r\n";
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        QByteArray raw = bytes.mid(start, end - start);
        if (raw.endsWith('\r')) raw.chop(1);
        ini.m_lines.append({raw});
        start = end + 1;
    }
    return ini;
}

QString IniFile::decode(const QByteArray& bytes) { return gb18030::decode(bytes); }
QByteArray IniFile::encode(const QString& text) { return gb18030::encode(text); }

std::optional<QString> IniFile::sectionName(const QByteArray& raw)
{
    const QByteArray t = trimBlanks(raw);
    if (!t.startsWith('[')) return std::nullopt;
    const qsizetype close = t.indexOf(']');
    const QByteArray name = close < 0 ? t.mid(1) : t.mid(1, close - 1);
    return decode(trimBlanks(name));
}

std::optional<QString> IniFile::keyName(const QByteArray& raw)
{
    const qsizetype eq = raw.indexOf('=');
    if (eq < 0) return std::nullopt;
    const QByteArray name = trimBlanks(raw.left(eq));
    if (name.isEmpty() || name.startsWith('[')) return std::nullopt;
    return decode(name);
}

int IniFile::findSection(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(m_lines[i].raw);
        if (name && namesMatch(*name, section)) return i;
    }
    return -1;
}

int IniFile::sectionEnd(int headerLine) const
{
    int i = headerLine + 1;
    while (i < m_lines.size() && !sectionName(m_lines[i].raw)) ++i;
    return i;
}

int IniFile::findKey(int headerLine, const QString& key) const
{
    const int end = sectionEnd(headerLine);
    for (int i = headerLine + 1; i < end; ++i) {
        const auto name = keyName(m_lines[i].raw);
        if (name && namesMatch(*name, key)) return i;
    }
    return -1;
}

bool IniFile::hasSection(const QString& section) const { return findSection(section) >= 0; }

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return value(section, key).has_value();
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const int header = findSection(section);
    if (header < 0) return std::nullopt;
    const int line = findKey(header, key);
    if (line < 0) return std::nullopt;
    const QByteArray& raw = m_lines[line].raw;
    QByteArray v = trimBlanks(raw.mid(raw.indexOf('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    QString text = decode(v);
    if (text.size() > kMaxValueLength) {
        // Never cut a surrogate pair in half.
        qsizetype cut = kMaxValueLength;
        if (text.at(cut - 1).isHighSurrogate()) --cut;
        text.truncate(cut);
    }
    return text;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    return value(section, key).value_or(def);
}

std::optional<qint64> IniFile::parseInteger(const QString& text)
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
        if (v > (qint64(1) << 40)) return std::nullopt;   // far beyond any value we store
    }
    return negative ? -v : v;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const auto v = value(section, key);
    if (!v) return def;
    const auto n = parseInteger(*v);
    // A hexadecimal value may spell a negative 32-bit number ($FFFFFFFF is -1).
    if (!n) return def;
    if (*n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max())
        return int(*n);
    if (*n > 0 && *n <= 0xFFFFFFFFLL && (v->contains(u'$') || v->contains(u'x') || v->contains(u'X')))
        return int(quint32(*n));
    return def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    const auto v = value(section, key);
    if (!v) return def;
    const auto n = parseInteger(*v);
    return n ? *n != 0 : def;
}

std::optional<double> IniFile::parseFloat(const QString& text)
{
    QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty()) return std::nullopt;
    // Files written under a locale with a decimal comma stay readable.
    t.replace(',', '.');
    for (char c : t) {
        const bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!ok) return std::nullopt;   // rejects "nan", "inf", hex floats and junk
    }
    char* end = nullptr;
    const double v = std::strtod(t.constData(), &end);
    if (end == t.constData() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const
{
    const auto v = value(section, key);
    if (!v) return def;
    return parseFloat(*v).value_or(def);
}

QString IniFile::formatFloat(double value)
{
    if (!std::isfinite(value)) return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    QString s = QString::fromLatin1(buf);
    // snprintf follows the C locale here (Qt never changes LC_NUMERIC for us),
    // but be safe against a process that did.
    s.replace(u',', u'.');
    return s;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& rawValue)
{
    // A line break inside a value would start new lines of its own (a unit
    // name could inject "[Options]" into the store); it becomes a blank.
    QString value = rawValue;
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    const QByteArray line = encode(key) + '=' + encode(value);
    int header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !trimBlanks(m_lines.back().raw).isEmpty())
            m_lines.append({QByteArray()});
        m_lines.append({'[' + encode(section) + ']'});
        m_lines.append({line});
        return;
    }
    const int existing = findKey(header, key);
    if (existing >= 0) {
        // Keep the key's spelling as the file has it.
        const QByteArray& raw = m_lines[existing].raw;
        m_lines[existing].raw = trimBlanks(raw.left(raw.indexOf('='))) + '=' + encode(value);
        return;
    }
    // After the section's last non-blank line, so blank separators stay between sections.
    int insertAt = sectionEnd(header);
    while (insertAt > header + 1 && trimBlanks(m_lines[insertAt - 1].raw).isEmpty()) --insertAt;
    m_lines.insert(insertAt, {line});
}

void IniFile::writeInteger(const QString& section, const QString& key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    writeString(section, key, formatFloat(value));
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    for (const Line& l : m_lines) {
        out += l.raw;
        out += m_eol;
    }
    return out;
}

bool IniFile::save() const { return saveAs(m_path); }

bool IniFile::saveAs(const QString& path) const
{
    if (path.isEmpty()) return false;
    return writeFileAtomically(path, toBytes());
}
