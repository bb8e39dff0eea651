// Whether a file may be written, the way the operator sees it: a file
// without write permission is read-only even for a user the system would
// let write it anyway (root).
#ifndef ARM_SHELL_FILE_ACCESS_H
#define ARM_SHELL_FILE_ACCESS_H

#include <QFileInfo>

namespace arm {

inline bool FileIsReadOnly(const QFileInfo& file) {
    return !file.isWritable() || !(file.permissions() & QFileDevice::WriteOwner);
}

}  // namespace arm

#endif
