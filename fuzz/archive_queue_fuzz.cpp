// The result archive's queue file: whatever bytes are on disk, reading
// them gives a queue or an error, never a crash; a queue read back is
// written again to the same queue.
#include <cstddef>
#include <cstdint>

#include "archive/run_queue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    archive::QueueContent content;
    QString error;
    if (archive::QueueFromText(text, &content, &error)) {
        archive::QueueContent again;
        if (!archive::QueueFromText(archive::QueueToText(content), &again, &error) ||
            again.runs.size() != content.runs.size() ||
            again.operations.size() != content.operations.size())
            __builtin_trap();
    }
    return 0;
}
