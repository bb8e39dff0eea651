// Temporary stand-ins for the workstation support library until it is part
// of the build; removed when the real one is linked. Only what the shell and
// the measurement view call, in the shape they call it.
#ifndef ARM_SHELL_SUPPORT_PLACEHOLDERS_H
#define ARM_SHELL_SUPPORT_PLACEHOLDERS_H

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace arm {

inline QString FormatValue(float value, int decimals) {
    if (std::isnan(value) || value < -1e27f || value > 1e27f) return " ";
    return QString::asprintf("%.*f", decimals, static_cast<double>(value));
}

inline QString FormatGeneral(float value) {
    QString text = QString::number(static_cast<double>(value), 'g', 5);
    return text;
}

inline float TextToFloat(const QString& text) {
    float v = 0;
    if (std::sscanf(text.toLatin1().constData(), "%f", &v) != 1) return 0;
    return v;
}

inline float EditToFloat(const QLineEdit* edit) { return edit ? TextToFloat(edit->text()) : 0.0f; }

inline QChar FilterNumberKey(QChar c) {
    if (c.isDigit() || c == QChar(8) || c == '-' || c == '.') return c;
    if (c == ',' || c == '/' || c == QChar(0x0431) || c == QChar(0x0411) || c == QChar(0x044E) ||
        c == QChar(0x042E))
        return '.';
    if (c == 'E' || c == 'e' || c == QChar(0x0443) || c == QChar(0x0423)) return 'e';
    return QChar();
}

inline void EnableTree(QWidget* control, bool enabled) {
    if (!control || control->isEnabled() == enabled) return;
    control->setEnabled(enabled);
}

inline void PanelPressEffect(QWidget* control) {
    auto* frame = qobject_cast<QFrame*>(control);
    if (!frame && control) frame = qobject_cast<QFrame*>(control->parentWidget());
    if (!frame) return;
    frame->setFrameShadow(frame->frameShadow() == QFrame::Sunken ? QFrame::Raised : QFrame::Sunken);
}

inline QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

// In-memory INI file, CP1251 on disk.
class IniFile {
public:
    explicit IniFile(const QString& path) : path_(path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return;
        QStringDecoder dec("windows-1251");
        const QString text = dec(f.readAll());
        QString section;
        for (QString line : text.split('\n')) {
            line = line.trimmed();
            if (line.startsWith('[') && line.endsWith(']')) {
                section = line.mid(1).chopped(1);
                Section(section);
            } else if (qsizetype eq = line.indexOf('='); eq > 0) {
                Section(section).push_back({line.left(eq), line.mid(eq + 1)});
            }
        }
    }
    bool ValueExists(const QString& s, const QString& k) const { return Find(s, k) != nullptr; }
    QString ReadString(const QString& s, const QString& k, const QString& def) const {
        const QString* v = Find(s, k);
        return v ? *v : def;
    }
    int ReadInteger(const QString& s, const QString& k, int def) const {
        bool ok = false;
        const int v = ReadString(s, k, QString()).toInt(&ok);
        return ok ? v : def;
    }
    bool ReadBool(const QString& s, const QString& k, bool def) const {
        return ReadInteger(s, k, def ? 1 : 0) != 0;
    }
    void WriteString(const QString& s, const QString& k, const QString& v) {
        auto& sec = Section(s);
        for (auto& kv : sec)
            if (kv.first.compare(k, Qt::CaseInsensitive) == 0) {
                kv.second = v;
                return;
            }
        sec.push_back({k, v});
    }
    void WriteInteger(const QString& s, const QString& k, int v) { WriteString(s, k, QString::number(v)); }
    void WriteBool(const QString& s, const QString& k, bool v) { WriteString(s, k, v ? "1" : "0"); }
    bool UpdateFile() {
        QString text;
        for (auto& [name, keys] : sections_) {
            text += "[" + name + "]\r\n";
            for (auto& kv : keys) text += kv.first + "=" + kv.second + "\r\n";
            text += "\r\n";
        }
        QFile f(path_);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        QStringEncoder enc("windows-1251");
        f.write(enc(text));
        return true;
    }

private:
    using Keys = std::vector<std::pair<QString, QString>>;
    Keys& Section(const QString& name) {
        for (auto& s : sections_)
            if (s.first.compare(name, Qt::CaseInsensitive) == 0) return s.second;
        sections_.push_back({name, {}});
        return sections_.back().second;
    }
    const QString* Find(const QString& s, const QString& k) const {
        for (auto& sec : sections_)
            if (sec.first.compare(s, Qt::CaseInsensitive) == 0)
                for (auto& kv : sec.second)
                    if (kv.first.compare(k, Qt::CaseInsensitive) == 0) return &kv.second;
        return nullptr;
    }
    QString path_;
    std::vector<std::pair<QString, Keys>> sections_;
};

inline QString ComponentSection(const QObject* o) {
    QStringList names;
    for (QObject* p = o->parent(); p; p = p->parent()) names.prepend(p->objectName());
    if (names.isEmpty()) return QString();
    return "_" + names.join('_') + "_";
}

// direction 1 saves, 0 loads.
inline void SaveLoadComponent(IniFile& ini, int direction, QObject* component) {
    if (!component) return;
    for (QObject* child : component->children()) SaveLoadComponent(ini, direction, child);
    const QString section = ComponentSection(component);
    const QString key = component->objectName();
    if (key.isEmpty()) return;
    if (auto* edit = qobject_cast<QLineEdit*>(component)) {
        if (direction) ini.WriteString(section, key, edit->text());
        else edit->setText(ini.ReadString(section, key, edit->text()));
    } else if (auto* item = qobject_cast<QAction*>(component); item && item->isCheckable()) {
        if (direction) {
            ini.WriteBool(section, key, item->isChecked());
        } else {
            item->setChecked(ini.ReadBool(section, key, false));
            if (item->isChecked()) emit item->triggered(true);
        }
    }
}

struct TModelInfo {
    int32_t vpCont;
    float gauge1[6];
    float abs1[6];
    float gauge2[6];
    float abs2[6];
    int32_t sensorCount;
};
struct TErrorTable {
    float rows[4][6];
};

inline int LoadModelCatalog(const QString&, bool, TModelInfo* info, TErrorTable* table) {
    *info = {};
    *table = {};
    return -3;
}

// Test seam of the message dialog: when set, answers instead of the operator.
inline std::function<int(const QString&)>& AskYesNoAnswer() {
    static std::function<int(const QString&)> answer;
    return answer;
}
inline int AskYesNo(const QString& text, bool) {
    if (AskYesNoAnswer()) return AskYesNoAnswer()(text);
    return 2;
}
inline void ShowMessageText(const QString&, bool) {}

}  // namespace arm

#endif
