/*
 * Keeps a fixed table that pairs device names with documents, copies it to and from an INI file
 * through shared key builders, and looks up the document for a name.
 */
#include "methods_list.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "support/ini_file.h"
#include "support/user_folders.h"

namespace arm::param {

namespace {

const QString kSection = QStringLiteral("MP_list");

QString DeviceKey(int r) {
    return QStringLiteral("device_") + QString::number(r);
}
QString DocKey(int r) {
    return QStringLiteral("doc_") + QString::number(r);
}

}  // namespace

void MethodsList::Load(const QString& fileName) {
    const ws::IniFile ini(fileName);
    for (int r = 0; r < kMethodRows; ++r) {
        // A key missing from the file empties the field, so nothing from an earlier load stays
        // behind.
        rows_[static_cast<size_t>(r)].devices = ini.ReadString(kSection, DeviceKey(r), QString());
        rows_[static_cast<size_t>(r)].document = ini.ReadString(kSection, DocKey(r), QString());
    }
}

bool MethodsList::Save(const QString& fileName) const {
    if (ws::IsReadOnlyFile(fileName)) return false;
    // The user's configuration folder need not exist yet.
    ws::EnsureFolder(QFileInfo(fileName).absolutePath());
    ws::IniFile ini(fileName);
    for (int r = 0; r < kMethodRows; ++r) {
        // Empty rows are written too, so a row cleared in memory also replaces its old text in the
        // file.
        ini.WriteString(kSection, DeviceKey(r), rows_[static_cast<size_t>(r)].devices);
        ini.WriteString(kSection, DocKey(r), rows_[static_cast<size_t>(r)].document);
    }
    return ini.UpdateFile();
}

QString MethodsList::DocumentFor(const QString& deviceName) const {
    const QString name = deviceName.trimmed();
    QString result;
    if (name.isEmpty()) return result;
    // Device names may hold blanks ("Promag 53"): only commas and
    // semicolons separate them.
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (const MethodRow& row : rows_) {
        const QStringList names = row.devices.split(separators);
        for (const QString& item : names)
            if (item.trimmed() == name) {
                result = row.document.trimmed();
                // Ends the search in this row alone. The outer loop goes on, so if rows 3 and 7
                // both list the name, row 7's document is returned, even when it is empty.
                break;
            }
    }
    return result;
}

}  // namespace arm::param
