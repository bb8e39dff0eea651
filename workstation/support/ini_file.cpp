#include "ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <limits>

#include "number_format.h"
#include "text_codec.h"

namespace ws {

namespace {

// A settings or project file is a few kilobytes; anything far beyond that is
// not ours, and reading it whole would only waste memory.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

bool SameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString OneLine(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    }
    return out;
}

}  // namespace

IniFile::IniFile(const QString& fileName) : fileName_(fileName) {
    if (fileName_.isEmpty()) return;
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly)) return;
    SetContent(file.read(kMaxFileBytes));
}

void IniFile::SetContent(const QByteArray& bytes) {
    preamble_.clear();
    sections_.clear();
    index_.clear();
    // The content is held as it will be written: a character of a UTF-8
    // file that Windows-1251 lacks reads as the "?" it will be written as. Otherwise two names that
    // differ only there would be two sections here and one in the written
    // file, and the file would not read back as it was written.
    const QString text = FromCp1251(EncodeFileText(DecodeFileText(bytes)));
    Section* current = nullptr;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\n') &&
               text[end] != QLatin1Char('\r'))
            ++end;
        const QString raw = text.mid(start, end - start);
        // CRLF, LF and a lone CR all end a line.
        if (end < text.size() && text[end] == QLatin1Char('\r') && end + 1 < text.size() &&
            text[end + 1] == QLatin1Char('\n')) {
            ++end;
        }
        start = end + 1;

        const QString trimmed = raw.trimmed();
        if (trimmed.isEmpty()) continue;
        if (trimmed.size() >= 2 && trimmed.front() == QLatin1Char('[') &&
            trimmed.back() == QLatin1Char(']')) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            // A section that appears twice is merged into its first
            // appearance, so that its keys can still be read.
            current = FindSection(name);
            if (current == nullptr) current = &AddSection(name);
            continue;
        }
        Line line;
        const qsizetype eq =
            trimmed.startsWith(QLatin1Char(';')) ? -1 : raw.indexOf(QLatin1Char('='));
        if (eq > 0 && !raw.left(eq).trimmed().isEmpty()) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1);
        } else {
            line.opaque = true;
            line.value = trimmed;
        }
        if (current != nullptr) {
            current->lines.push_back(line);
        } else {
            preamble_.push_back(line.opaque ? line.value
                                            : line.key + QLatin1Char('=') + line.value);
        }
    }
}

QByteArray IniFile::Content() const {
    QString text;
    for (const QString& line : preamble_) text += line + QStringLiteral("\r\n");
    if (!preamble_.empty()) text += QStringLiteral("\r\n");
    for (const Section& section : sections_) {
        text += QLatin1Char('[') + section.name + QStringLiteral("]\r\n");
        for (const Line& line : section.lines) {
            if (line.opaque) {
                text += line.value;
            } else {
                text += line.key + QLatin1Char('=') + line.value;
            }
            text += QStringLiteral("\r\n");
        }
        text += QStringLiteral("\r\n");
    }
    QByteArray bytes = EncodeFileText(text);
    // Text that starts with "п»ї" encodes to the bytes of a UTF-8 byte-order
    // mark, and would read back as UTF-8 without them; an empty first line
    // (which reading skips) keeps the file Windows-1251.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.prepend("\r\n");
    return bytes;
}

bool IsReadOnlyFile(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists()) return false;
    return !info.isWritable() || !(info.permissions() & QFile::WriteOwner);
}

bool IniFile::UpdateFile() const {
    if (fileName_.isEmpty()) return false;
    // QSaveFile replaces the file by renaming, which would overwrite a
    // read-only file; such a file is left alone, as the operator intended.
    if (IsReadOnlyFile(fileName_)) return false;
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = Content();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A project holds a thousand point sections; names are found through an
// index by their case-folded form rather than by a walk over all of them.
const IniFile::Section* IniFile::FindSection(const QString& name) const {
    const auto it = index_.constFind(name.toCaseFolded());
    return it != index_.constEnd() ? &sections_[*it] : nullptr;
}

IniFile::Section* IniFile::FindSection(const QString& name) {
    const auto it = index_.constFind(name.toCaseFolded());
    return it != index_.constEnd() ? &sections_[*it] : nullptr;
}

IniFile::Section& IniFile::AddSection(const QString& name) {
    index_.insert(name.toCaseFolded(), sections_.size());
    sections_.push_back(Section{name, {}});
    return sections_.back();
}

const IniFile::Line* IniFile::FindLine(const QString& section, const QString& key) const {
    const Section* s = FindSection(section);
    if (s == nullptr || key.isEmpty()) return nullptr;
    for (const Line& line : s->lines) {
        if (!line.opaque && SameName(line.key, key)) return &line;
    }
    return nullptr;
}

bool IniFile::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    return FindLine(section, key) != nullptr;
}

QStringList IniFile::Sections() const {
    QStringList names;
    for (const Section& section : sections_) names << section.name;
    return names;
}

QStringList IniFile::Keys(const QString& section) const {
    QStringList keys;
    if (const Section* s = FindSection(section)) {
        for (const Line& line : s->lines) {
            if (!line.opaque) keys << line.key;
        }
    }
    return keys;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const Line* line = FindLine(section, key);
    return line != nullptr ? line->value : def;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    const Line* line = FindLine(section, key);
    if (line == nullptr) return def;
    const QString text = line->value.trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        value = text.mid(2).toInt(&ok, 16);
    } else {
        value = text.toInt(&ok, 10);
    }
    return ok ? value : def;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const {
    const Line* line = FindLine(section, key);
    if (line == nullptr) return def;
    return ParseDecimal(line->value).value_or(def);
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    if (key.trimmed().isEmpty()) return;
    Section* s = FindSection(section);
    if (s == nullptr) s = &AddSection(section);
    for (Line& line : s->lines) {
        if (!line.opaque && SameName(line.key, key)) {
            line.value = OneLine(value);
            return;
        }
    }
    s->lines.push_back(Line{key.trimmed(), OneLine(value), false});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString& section, const QString& key, float value) {
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    WriteString(section, key, QString::fromLatin1(buffer, r.ptr - buffer));
}

void IniFile::WriteDouble(const QString& section, const QString& key, double value) {
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    WriteString(section, key, QString::fromLatin1(buffer, r.ptr - buffer));
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    Section* s = FindSection(section);
    if (s == nullptr) return;
    std::erase_if(s->lines,
                  [&key](const Line& line) { return !line.opaque && SameName(line.key, key); });
}

void IniFile::EraseSection(const QString& section) {
    std::erase_if(sections_, [&section](const Section& s) { return SameName(s.name, section); });
    index_.clear();
    for (size_t i = 0; i < sections_.size(); ++i)
        index_.insert(sections_[i].name.toCaseFolded(), i);
}

}  // namespace ws
