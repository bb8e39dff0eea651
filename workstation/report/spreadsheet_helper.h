// The workstation's side of the spreadsheet helper `arm_calc`: started once
// (asynchronously) and kept with its office for the next protocol while the
// workstation runs; jobs go in as file paths, answers come back as signals.
#ifndef ARM_REPORT_SPREADSHEET_HELPER_H
#define ARM_REPORT_SPREADSHEET_HELPER_H

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>

namespace report {

struct HelperResult {
    int code = 0;
    QString reportPath;
    QString pdfPath;
    QString errorText;  // the text the operator sees (empty on success)
    QString detail;     // the office's own words, for the log
};

// One answer line of the helper (see tools/arm_calc/main.cpp); a line
// that is not an answer gives code -2 with the line as detail.
HelperResult ParseHelperAnswer(const QByteArray& line);

// The helper beside the program; empty when it is not there.
QString FindCalcHelper(const QString& programFolder);
// True when the helper and an office installation are both present.
bool ReportBackEndAvailable(const QString& programFolder);

class SpreadsheetHelper : public QObject {
    Q_OBJECT
  public:
    explicit SpreadsheetHelper(QString program, QObject* parent = nullptr);
    // Ends the helper (and with it its office).
    ~SpreadsheetHelper() override;

    // Sends a job file; false when the helper cannot be started or is busy.
    bool Submit(const QString& jobPath);
    // Saves a workbook in the target's format through the same office.
    bool SubmitConvert(const QString& source, const QString& target);
    bool busy() const { return pending_; }

  signals:
    void finished(const report::HelperResult& result);

  private:
    bool Send(const QByteArray& line);
    void ReadAnswers();
    void Ended();

    QString program_;
    QProcess process_;
    QByteArray buffer_;
    bool pending_ = false;
};

}  // namespace report

Q_DECLARE_METATYPE(report::HelperResult)

#endif
