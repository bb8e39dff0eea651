// Any bytes as a catalog: the parser gives a tree or nothing, never a crash.
#include <cstddef>
#include <cstdint>

#include "xml_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString error;
    auto tree = ws::ParseXml(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &error);
    (void)tree;
    return 0;
}
