#include "program_version.h"

namespace arm {

QString ShortVersion(const QString& fileVersion) {
    QString text = fileVersion;
    for (int cut = 0; cut < 2; ++cut) {
        const qsizetype dot = text.lastIndexOf('.');
        if (dot < 0) break;
        text.truncate(dot);
    }
    return text;
}

QString GetProgramVersion() {
#ifdef ARM_FILE_VERSION
    return ShortVersion(QStringLiteral(ARM_FILE_VERSION));
#else
    return QString();
#endif
}

}  // namespace arm
