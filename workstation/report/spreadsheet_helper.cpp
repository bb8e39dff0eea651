#include "spreadsheet_helper.h"

#include <QDir>
#include <QFileInfo>

#include "report_errors.h"

namespace report {

HelperResult ParseHelperAnswer(const QByteArray& line) {
    HelperResult result;
    QString text = QString::fromUtf8(line);
    if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
    const QStringList fields = text.split('\t');
    bool ok = false;
    result.code = fields.value(0).toInt(&ok);
    if (!ok || fields.size() < 4) {
        return {kNoAutomationServer,
                {},
                {},
                ReportErrorText(kNoAutomationServer),
                QString::fromUtf8(line)};
    }
    result.reportPath = fields.value(1);
    result.pdfPath = fields.value(2);
    result.errorText = fields.value(3);
    result.detail = fields.value(4);
    return result;
}

QString FindCalcHelper(const QString& programFolder) {
    const QString path = QDir(programFolder).filePath(QStringLiteral("arm_calc"));
    return QFileInfo(path).isExecutable() ? path : QString();
}

bool ReportBackEndAvailable(const QString& programFolder) {
    return !FindCalcHelper(programFolder).isEmpty() &&
           QFileInfo(QStringLiteral("/usr/lib/libreoffice/program/soffice.bin")).isExecutable();
}

SpreadsheetHelper::SpreadsheetHelper(QString program, QObject* parent)
    : QObject(parent), program_(std::move(program)) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &SpreadsheetHelper::ReadAnswers);
    connect(&process_, &QProcess::finished, this, &SpreadsheetHelper::Ended);
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) Ended();
    });
}

SpreadsheetHelper::~SpreadsheetHelper() {
    if (process_.state() == QProcess::NotRunning) return;
    disconnect(&process_, nullptr, this, nullptr);
    process_.closeWriteChannel();  // the helper closes its office and ends
    if (!process_.waitForFinished(15000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

bool SpreadsheetHelper::Submit(const QString& jobPath) {
    return Send(jobPath.toUtf8() + '\n');
}

bool SpreadsheetHelper::SubmitConvert(const QString& source, const QString& target) {
    return Send("convert\t" + source.toUtf8() + '\t' + target.toUtf8() + '\n');
}

bool SpreadsheetHelper::Send(const QByteArray& line) {
    if (pending_ || program_.isEmpty()) return false;
    if (process_.state() == QProcess::NotRunning) {
        process_.start(program_, {QStringLiteral("--serve")});
    }
    pending_ = true;
    process_.write(line);
    return true;
}

void SpreadsheetHelper::ReadAnswers() {
    buffer_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = buffer_.indexOf('\n')) >= 0) {
        const QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        pending_ = false;
        emit finished(ParseHelperAnswer(line));
    }
}

void SpreadsheetHelper::Ended() {
    if (!pending_) return;
    pending_ = false;
    buffer_.clear();
    emit finished({kNoAutomationServer,
                   {},
                   {},
                   ReportErrorText(kNoAutomationServer),
                   QStringLiteral("the helper ended: ") +
                       QString::fromLocal8Bit(process_.readAllStandardError())});
}

}  // namespace report
