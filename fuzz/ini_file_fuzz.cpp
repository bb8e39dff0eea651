// Any bytes as an INI file: reading never fails hard, and what this program
// writes reads back to the same content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ws::IniFile first;
    first.SetContent(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QByteArray written = first.Content();
    for (const QString& section : first.Sections()) {
        for (const QString& key : first.Keys(section)) {
            (void)first.ReadInteger(section, key, 0);
            (void)first.ReadFloat(section, key, 0.0);
        }
    }
    ws::IniFile second;
    second.SetContent(written);
    if (second.Content() != written) std::abort();
    return 0;
}
