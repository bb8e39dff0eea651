#include "program_info.h"

#include <QCoreApplication>
#include <QFileInfo>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace ws {

QString ProgramFolder() {
    QString path;
    if (QCoreApplication::instance() != nullptr) {
        path = QCoreApplication::applicationFilePath();
    } else {
#if !defined(_WIN32)
        path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#endif
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (path.isEmpty() || slash < 0) return QStringLiteral("Error GetModuleFileName()");
    return path.left(slash);
}

bool IsUserAdmin() {
#if defined(_WIN32)
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins)) {
        return false;
    }
    BOOL member = FALSE;
    if (!CheckTokenMembership(nullptr, admins, &member)) member = FALSE;
    FreeSid(admins);
    return member != FALSE;
#else
    return geteuid() == 0;
#endif
}

QString ShortVersion(const QString& fileVersion) {
    QString text = fileVersion;
    for (int i = 0; i < 2; ++i) {
        const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) return QString();
        text.truncate(dot);
    }
    return text;
}

QString GetProgramVersion() {
    if (QCoreApplication::instance() == nullptr) return QString();
    return ShortVersion(QCoreApplication::applicationVersion());
}

}  // namespace ws
