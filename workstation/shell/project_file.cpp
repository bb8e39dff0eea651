#include "project_file.h"

#include <QFile>

#include "project_sections.h"
#include "support/ini_file.h"

namespace arm {

namespace {
// Projects are some tens of kilobytes; a thousand point sets stay well
// under this.
constexpr qint64 kMaxProjectBytes = 16 * 1024 * 1024;
}  // namespace

bool IsReadableProject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxProjectBytes) return false;
    const QByteArray bytes = file.readAll();
    // Text in either encoding never holds a NUL byte; binary files do.
    if (bytes.isEmpty() || bytes.contains('\0')) return false;
    ws::IniFile ini;
    ini.SetContent(bytes);
    for (const QString& section : ini.Sections())
        if (project::IsProjectSection(section)) return true;
    return false;
}

}  // namespace arm
