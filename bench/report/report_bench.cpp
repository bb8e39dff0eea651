// One protocol of 4 channels x 20 rows from the project's template:
//   copy   a plain copy of the template file (the floor of any protocol)
//   warm   arm_calc --serve with its office already running (median of 5)
//   cold   arm_calc JOBFILE: office start, protocol, office end
// printed side by side with the ratios to the copy. Target: warm < 2 s.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "report_builder.h"
#include "report_job.h"
#include "spreadsheet_helper.h"

namespace {

// Every job gets identical content, since only the folder varies, so the cold and warm runs do the
// same work.
report::ReportInput FourByTwenty(const QString& folder) {
    report::ReportInput in;
    in.templatePath = PROTOCOL_TEMPLATE;
    in.reportsFolder = folder;
    in.tableDecimals = 3;
    in.displayUnit = "кПа";
    for (int c = 0; c < report::kChannels; ++c) {
        report::ReportDevice& d = in.devices[c];
        d.enabled = true;
        d.serial = QString("10%1").arg(c);
        d.outputUnit = "мА";
        d.signalType = 0;
        d.outputLow = 4;
        d.outputHigh = 20;
        d.upperLimit = 600;
        d.allowedError = 0.2;
    }
    for (int r = 0; r < 20; ++r) {
        report::ReportRow row;
        row.referenceKpa = 30.0 * r;
        for (auto& ch : row.channels) {
            // Dividing by 19.0 keeps the fraction and spreads the rows over the whole output
            // range: row 0 gives 4, row 10 about 12.42, row 19 exactly 20.
            ch.electrical = 4 + 16 * r / 19.0;
            ch.reducedError = 0.05;
        }
        in.rows.push_back(row);
    }
    return in;
}

// The number n goes into the file name, so each job of a run needs its own n to keep its own file.
QString WriteJob(const QTemporaryDir& dir, int n) {
    report::ReportBuilder builder(FourByTwenty(dir.filePath("reports")));
    builder.BuildReport();
    const QString path = dir.filePath(QString("job%1.json").arg(n));
    report::SaveJobFile({builder.set(), false}, path);
    return path;
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; five values give
// index 2, and an even count gives the upper of the two middle ones.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("reports"));
    QElapsedTimer timer;

    std::vector<double> copies;
    for (int i = 0; i < 5; ++i) {
        // A new name per pass, because QFile::copy refuses to overwrite an existing file.
        const QString target = dir.filePath(QString("copy%1.xls").arg(i));
        timer.start();
        QFile::copy(PROTOCOL_TEMPLATE, target);
        copies.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }

    timer.start();
    QProcess cold;
    // WriteJob runs after the timer has started, so the cold figure includes building and saving
    // the job; the warm loop writes its job before starting the clock.
    cold.start(ARM_CALC, {WriteJob(dir, 0)});
    cold.waitForFinished(300000);
    const double coldMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // Success is read from the output, not the exit code; a process that never started prints
    // nothing and so counts as failed.
    const bool coldOk = cold.readAllStandardOutput().startsWith("0\t");

    report::SpreadsheetHelper helper(ARM_CALC);
    std::vector<double> warm;
    bool warmOk = true;
    for (int i = 1; i <= 6; ++i) {
        const QString job = WriteJob(dir, i);
        QEventLoop loop;
        // Stays at -100 if the five-minute timeout ends the loop before a result comes, which
        // turns warmOk false.
        int code = -100;
        // The loop is also the connection's context object: when it is destroyed at the end of the
        // pass, the handler holding references to this pass's locals is disconnected, and the
        // pending timeout goes with it.
        QObject::connect(&helper, &report::SpreadsheetHelper::finished, &loop,
                         [&](const report::HelperResult& r) {
                             code = r.code;
                             loop.quit();
                         });
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        timer.start();
        helper.Submit(job);
        loop.exec();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        warmOk = warmOk && code == 0;
        if (i > 1) warm.push_back(ms);  // the first one starts the office
    }
    const double copyMs = Median(copies);
    const double warmMs = Median(warm);
    std::printf("protocol of 4 channels x 20 rows (%s)\n",
                qPrintable(QString(PROTOCOL_TEMPLATE).section('/', -1)));
    std::printf("  %-34s %10.2f ms\n", "plain copy of the template", copyMs);
    std::printf("  %-34s %10.1f ms  x%.0f of the copy%s\n", "warm (office running, median of 5)",
                warmMs, warmMs / copyMs, warmOk ? "" : "  FAILED");
    std::printf("  %-34s %10.1f ms  x%.0f of the copy%s\n", "cold (office start and end)", coldMs,
                coldMs / copyMs, coldOk ? "" : "  FAILED");
    std::printf("  warm target under 2000 ms: %s\n", warmMs < 2000 ? "met" : "NOT met");
    // The exit code reflects only whether the jobs succeeded; a missed warm target is printed but
    // still returns 0.
    return warmOk && coldOk ? 0 : 1;
}
