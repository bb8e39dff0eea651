// arm_calc: fills protocol templates in a headless office of its own.
//
//   arm_calc JOBFILE...   one office start for all the jobs given
//   arm_calc --convert SOURCE TARGET [SOURCE TARGET...]
//                         saves each workbook in the target's format
//   arm_calc --serve      one job file path per line on standard input;
//                         the office stays up for the next job until the
//                         input ends; a line "convert<TAB>SOURCE<TAB>TARGET"
//                         saves a workbook in another format
//
// Every job answers one line on standard output:
//   code <TAB> report path <TAB> pdf path <TAB> error text <TAB> detail
// (code 0 and the saved paths, or a negative code with its text).
#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <iostream>
#include <string>

#include "calc_driver.h"
#include "office_process.h"
#include "report_errors.h"
#include "report_job.h"

#if defined(__SANITIZE_ADDRESS__)
// The office's UNO runtime keeps its allocations to the end of the process;
// those are not ours to report.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace {

QString OneLine(QString text) {
    return text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
}

void Answer(const calc::DriverResult& result) {
    const QString line =
        QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
            .arg(result.code)
            .arg(OneLine(result.reportPath), OneLine(result.pdfPath),
                 result.code == 0 ? QString() : report::ReportErrorText(result.code),
                 OneLine(result.detail));
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int RunJob(calc::OfficeProcess& office, const QString& jobPath) {
    report::ReportJob job;
    QString error;
    calc::DriverResult result;
    if (!report::LoadJobFile(jobPath, job, &error)) {
        result.code = report::kNoFileName;
        result.detail = error;
    } else {
        result = calc::Generate(office, job);
    }
    Answer(result);
    return result.code;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == "--help") {
        std::fputs("usage: arm_calc JOBFILE... | arm_calc --serve\n", stderr);
        return args.isEmpty() ? 2 : 0;
    }
    calc::OfficeProcess office;
    if (args.first() == "--serve") {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QStringList fields = QString::fromStdString(line).split('\t');
            if (fields.size() == 3 && fields[0] == "convert") {
                Answer(calc::Convert(office, fields[1], fields[2]));
            } else if (!line.empty()) {
                RunJob(office, fields[0]);
            }
        }
        return 0;
    }
    int failures = 0;
    if (args.first() == "--convert") {
        for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
            const calc::DriverResult result = calc::Convert(office, args[i], args[i + 1]);
            if (result.code != 0) {
                std::fprintf(stderr, "arm_calc: %s -> %s: %s %s\n", qPrintable(args[i]),
                             qPrintable(args[i + 1]),
                             qPrintable(report::ReportErrorText(result.code)),
                             qPrintable(result.detail));
                ++failures;
            }
        }
        return failures == 0 && args.size() % 2 == 1 ? 0 : 1;
    }
    for (const QString& jobPath : args) failures += RunJob(office, jobPath) != 0;
    return failures == 0 ? 0 : 1;
}
