// An INI file held in memory, compatible with the settings and project files
// operators already have: Windows-1251 text, "[section]" lines and
// "key=value" lines, section and key names compared without regard to case
// (as Windows does). Reading a file takes it whole into memory; writing
// changes only the keys written and keeps every other section, key, comment
// and their order; nothing reaches the disk until UpdateFile().
//
// Damaged input never fails the load: whatever parses as a section or a
// key=value line is kept, the rest is carried along as opaque lines, and the
// readers fall back to their defaults.
#ifndef WS_SUPPORT_INI_FILE_H
#define WS_SUPPORT_INI_FILE_H

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace ws {

// True when the file exists and is read-only: this user may not write it,
// or its owner has taken away his own write permission. The owner's write
// bit is what marking a file read-only clears (chmod u-w, a file manager's
// "read only" for the owner), the counterpart of the Windows read-only
// attribute, which holds even for administrators: root, whom no permission
// stops, and the members of a group still allowed to write (files are made
// group-writable under the usual umask 002) leave such a file alone too.
// The one rule for every file the workstation writes: settings, projects,
// methods.
bool IsReadOnlyFile(const QString& fileName);

class IniFile {
  public:
    // Reads the whole file; a missing or unreadable file reads as empty.
    explicit IniFile(const QString& fileName = QString());

    const QString& FileName() const { return fileName_; }

    // Parses raw file content (Windows-1251, or UTF-8 when it starts with a
    // byte-order mark); replaces the current content. A character that
    // Windows-1251 lacks reads as "?", as it will be written.
    void SetContent(const QByteArray& bytes);
    // The content as it would be written: Windows-1251, CRLF line ends.
    QByteArray Content() const;

    // Writes the content back as a whole, replacing the file atomically.
    // Refuses (returns false, writes nothing) when the file exists and is
    // read-only or when there is no file name.
    bool UpdateFile() const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal integer (or "0x" hexadecimal, as Windows accepts); any other
    // text, an out-of-range number included, gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Any non-zero integer is true; a text that is not an integer gives def.
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    // Decimal number with "." as separator; anything else gives def.
    double ReadFloat(const QString& section, const QString& key, double def) const;

    // Line breaks inside a value cannot be stored in this format; they are
    // written as spaces.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    // General decimal form, "." as separator: the shortest text that reads
    // back the same single-precision value (0.1f is written "0.1").
    void WriteFloat(const QString& section, const QString& key, float value);
    // The same for a double-precision value.
    void WriteDouble(const QString& section, const QString& key, double value);

    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

  private:
    // One line of a section: a key=value pair, or an opaque line (comment or
    // garbage) that is kept only to be written back.
    struct Line {
        QString key;    // empty for an opaque line
        QString value;  // the value, or the whole opaque line
        bool opaque = false;
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };

    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    const Line* FindLine(const QString& section, const QString& key) const;
    Section& AddSection(const QString& name);

    QString fileName_;
    std::vector<QString> preamble_;  // lines before the first section
    std::vector<Section> sections_;
    QHash<QString, size_t> index_;  // case-folded name -> position in sections_
};

}  // namespace ws

#endif
