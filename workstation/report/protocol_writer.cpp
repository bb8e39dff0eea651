/*
 * Takes a protocol from report input to finished file in two halves. Write builds the replace-pair
 * set, makes sure the reports folder exists, saves the set as a job file and submits it to the
 * helper. Answered takes the reply, deletes the job file and emits finished(). Between the two,
 * pending_ is true and jobPath_ names a live file, which is why Write refuses a second protocol.
 */
#include "protocol_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <atomic>

#include "replace_pair_set.h"
#include "report_builder.h"
#include "report_errors.h"
#include "report_job.h"
#include "support/user_folders.h"

namespace report {

namespace {

// A job file of its own for every protocol: two writers of one workstation
// (a run's protocol and an archived run's) may be under way at once.
QString NewJobPath() {
    // Process id and counter together keep the names apart: process 4120 gets
    // arm_protocol_4120_1.json, then arm_protocol_4120_2.json, even from two writers.
    static std::atomic<int> counter{0};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return QDir(folder).filePath(QStringLiteral("arm_protocol_%1_%2.json")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(++counter));
}

}  // namespace

ProtocolWriter::ProtocolWriter(QString helperProgram, QObject* parent)
    : QObject(parent), program_(std::move(helperProgram)) {}

ProtocolWriter::~ProtocolWriter() {
    if (pending_) QFile::remove(jobPath_);
}

void ProtocolWriter::SetHelperProgram(const QString& program) {
    program_ = program;
    // helper_ is left empty, so the next Write starts one with the new program.
    helper_.reset();
    if (pending_) QFile::remove(jobPath_);
    pending_ = false;
}

void ProtocolWriter::Fail(const QString& text) {
    if (showError) showError(ReportErrorCaption(), text);
}

ProtocolWriter::Start ProtocolWriter::Write(ReportInput input, bool writePdf) {
    if (pending_) return Start::Failed;
    // Copied before the move, which may leave the strings of input empty.
    const QString reportsFolder = input.reportsFolder;
    ReportBuilder builder(std::move(input));
    const int built = builder.BuildReport();
    if (built == -1) return Start::NoChannel;
    for (const QString& message : builder.set().messages())
        if (showError) showError(OrderingMessageCaption(), message);
    if (built != 0) {
        Fail(ReportErrorText(kTemplateNotGiven));
        return Start::Failed;
    }
    if (!ws::EnsureFolder(reportsFolder)) {
        Fail(ReportErrorText(kCannotCreateReport));
        return Start::Failed;
    }
    if (program_.isEmpty()) {
        Fail(ReportErrorText(kNoAutomationServer));
        return Start::Failed;
    }
    if (!helper_) {
        // Kept for later protocols, so the signal is connected once per helper and each answer is
        // handled once.
        helper_ = std::make_unique<SpreadsheetHelper>(program_);
        connect(helper_.get(), &SpreadsheetHelper::finished, this,
                [this](const HelperResult& result) { Answered(result); });
    }
    jobPath_ = NewJobPath();
    if (!SaveJobFile({builder.set(), writePdf}, jobPath_) || !helper_->Submit(jobPath_)) {
        QFile::remove(jobPath_);
        Fail(ReportErrorText(kNoAutomationServer));
        return Start::Failed;
    }
    pending_ = true;
    return Start::Submitted;
}

void ProtocolWriter::Answered(const HelperResult& result) {
    if (!pending_) return;
    // Cleared before the signal, so a slot on finished() can call Write again at once.
    pending_ = false;
    QFile::remove(jobPath_);
    if (result.code != 0) {
        QString text = result.errorText;
        if (!result.detail.isEmpty()) text += "\n" + result.detail;
        Fail(text);
    }
    emit finished(result);
}

}  // namespace report
