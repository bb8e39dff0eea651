// Temporary stand-ins for the workstation support library (namespace ws)
// until it is part of the build; removed when the real one is linked. Only
// what the shell and the measurement view call, in the shape they call it.
#ifndef ARM_SHELL_SUPPORT_PLACEHOLDERS_H
#define ARM_SHELL_SUPPORT_PLACEHOLDERS_H

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "link/frame/tdev.h"

namespace ws {

inline const QColor kButtonColor{73, 86, 119};
inline const QColor kViewColor{189, 207, 233};
constexpr int kLoadState = 0;
constexpr int kSaveState = 1;
constexpr int kModalYes = 1;
constexpr int kModalNo = 2;

inline QString FormatValue(float value, int decimals) {
    if (std::isnan(value) || value < -1e27f || value > 1e27f) return " ";
    return QString::asprintf("%.*f", decimals, static_cast<double>(value));
}
inline QString FormatDisplayValue(const orvel::TDev& dev, float value) {
    return FormatValue(value, dev.decimals);
}
inline QString FormatGeneral(float value) { return QString::number(static_cast<double>(value), 'g', 5); }
inline float TextToFloat(const QString& text) {
    float v = 0;
    return std::sscanf(text.toLatin1().constData(), "%f", &v) == 1 ? v : 0.0f;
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
    if (control && control->isEnabled() != enabled) control->setEnabled(enabled);
}
inline void PanelPressEffect(QWidget* control) {
    auto* frame = qobject_cast<QFrame*>(control);
    if (frame) frame->setFrameShadow(frame->frameShadow() == QFrame::Sunken ? QFrame::Raised : QFrame::Sunken);
}
inline QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }
inline QString ShortVersion(const QString& fileVersion) {
    QString text = fileVersion;
    for (int cut = 0; cut < 2; ++cut) {
        const qsizetype dot = text.lastIndexOf('.');
        if (dot < 0) return QString();
        text.truncate(dot);
    }
    return text;
}
inline QString GetProgramVersion() { return ShortVersion(QCoreApplication::applicationVersion()); }

class IniFile {
public:
    explicit IniFile(const QString& path = QString()) : path_(path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return;
        QStringDecoder dec("windows-1251");
        QString section;
        for (QString line : QString(dec(f.readAll())).split('\n')) {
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
    bool ReadBool(const QString& s, const QString& k, bool def) const { return ReadInteger(s, k, def) != 0; }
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
    bool UpdateFile() const {
        QString text;
        for (auto& [name, keys] : sections_) {
            text += "[" + name + "]\r\n";
            for (auto& kv : keys) text += kv.first + "=" + kv.second + "\r\n";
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

inline bool IsOwner(const QObject* o) {
    return o->isWidgetType() ? (static_cast<const QWidget*>(o)->isWindow() ||
                                o->objectName().startsWith("Frame_"))
                             : false;
}
inline QString ComponentSection(const QObject* o) {
    QStringList names;
    const QObject* p = o->parent();
    if (qobject_cast<const QAction*>(o) && qobject_cast<const QMenu*>(p)) {
        names.prepend(p->objectName());
        p = p->parent();
    }
    for (; p; p = p->parent())
        if (IsOwner(p)) names.prepend(p->objectName());
    if (names.isEmpty()) return QString();
    return "_" + names.join('_') + "_";
}
inline void SaveLoadComponent(IniFile& ini, int direction, QObject* component) {
    if (!component) return;
    for (QObject* child : component->children()) SaveLoadComponent(ini, direction, child);
    const QString section = ComponentSection(component);
    const QString key = component->objectName();
    if (key.isEmpty()) return;
    if (auto* edit = qobject_cast<QLineEdit*>(component)) {
        if (direction) ini.WriteString(section, key, edit->text());
        else edit->setText(ini.ReadString(section, key, edit->text()));
    } else if (auto* item = qobject_cast<QAction*>(component); item && item->property("radioItem").toBool()) {
        if (direction) {
            ini.WriteBool(section, key, item->isChecked());
        } else {
            item->setChecked(ini.ReadBool(section, key, false));
            if (item->isChecked()) emit item->triggered(true);
        }
    }
}

struct ModelInfo {
    int32_t vpCont;
    float gauge1[6];
    float abs1[6];
    float gauge2[6];
    float abs2[6];
    int32_t sensorCount;
};
struct ErrorTable {
    float error[4][6];
};
enum class CatalogFamily { Brask, Orvel };
inline QString BraskModelKey(int32_t modelCode) {
    const int n = modelCode / 10;
    return n < 100 ? QString::asprintf("0%d", n) : QString::asprintf("%d", n);
}
inline int LoadModelCatalog(const QString&, CatalogFamily, ModelInfo& info, ErrorTable& errors,
                            const QString& = QString()) {
    info = {};
    errors = {};
    return -3;
}

using ModalRunner = std::function<int(QDialog&)>;
inline ModalRunner& CurrentRunner() {
    static ModalRunner runner;
    return runner;
}
inline ModalRunner SetModalRunner(ModalRunner runner) {
    ModalRunner old = CurrentRunner();
    CurrentRunner() = std::move(runner);
    return old;
}
class MessageDialog : public QDialog {
public:
    QString text() const { return text_; }
    QString text_;
};
inline int AskYesNo(const QString& text, bool = true) {
    MessageDialog dialog;
    dialog.text_ = text;
    return CurrentRunner() ? CurrentRunner()(dialog) : kModalNo;
}

class ButtonPanel : public QFrame {
    Q_OBJECT
public:
    explicit ButtonPanel(const QString& caption = QString(), QWidget* parent = nullptr)
        : QFrame(parent), label_(new QLabel(caption, this)) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(2);
        setAutoFillBackground(true);
        label_->setAlignment(Qt::AlignCenter);
        label_->setWordWrap(true);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label_);
        setColors(kButtonColor, Qt::white);
    }
    QString caption() const { return label_->text(); }
    void setCaption(const QString& caption) { label_->setText(caption); }
    QLabel* captionLabel() const { return label_; }
    void setColors(const QColor& background, const QColor& text) {
        QPalette p = palette();
        p.setColor(QPalette::Window, background);
        p.setColor(QPalette::WindowText, text);
        setPalette(p);
        label_->setPalette(p);
    }
    void press() {
        if (!isEnabled()) return;
        emit pressed();
        emit clicked();
    }
signals:
    void pressed();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        PanelPressEffect(this);
        emit pressed();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        PanelPressEffect(this);
        if (rect().contains(event->position().toPoint())) emit clicked();
    }

private:
    QLabel* label_;
};

}  // namespace ws

#endif
