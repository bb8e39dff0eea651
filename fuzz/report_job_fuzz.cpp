// Any bytes as a protocol job file: reading never fails hard, and a job that
// reads writes back to text that reads to the same set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "report_job.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    report::ReportJob job;
    QString error;
    if (!report::ReadJob(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), job,
            &error)) {
        return 0;
    }
    report::ReportJob again;
    if (!report::ReadJob(report::WriteJob(job), again, &error)) std::abort();
    if (again.set.pairs() != job.set.pairs() ||
        again.set.hiddenSheets() != job.set.hiddenSheets() ||
        again.set.valueCount() != job.set.valueCount() ||
        again.set.columns().size() != job.set.columns().size()) {
        std::abort();
    }
    return 0;
}
