// One protocol at a time: the report builder turns a run's report input into
// its replace-pair set, the set goes to the spreadsheet helper as a job file,
// and the helper's answer comes back later as a signal. The run view and the
// reprint of an archived run both write through this, so both make the same
// files and show the same error texts.
#ifndef WS_REPORT_PROTOCOL_WRITER_H
#define WS_REPORT_PROTOCOL_WRITER_H

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "report_input.h"
#include "spreadsheet_helper.h"

namespace report {

class ProtocolWriter : public QObject {
    Q_OBJECT
  public:
    // `helperProgram` empty: no helper, every protocol fails with the
    // "no automation server" text.
    explicit ProtocolWriter(QString helperProgram, QObject* parent = nullptr);
    // Ends the helper, and with it its office.
    ~ProtocolWriter() override;

    enum class Start { Submitted, NoChannel, Failed };
    // Builds the protocol of `input` (its template and reports folder are
    // the caller's) and hands it to the helper. NoChannel writes nothing and
    // says nothing; Failed has shown its error; Submitted answers later
    // with finished(). Refused (Failed, nothing shown) while one is pending.
    Start Write(ReportInput input, bool writePdf);
    bool busy() const { return pending_; }

    // Another helper program; the running one (and its office) ends.
    void SetHelperProgram(const QString& program);
    const QString& HelperProgram() const { return program_; }

    // Shows an error box (caption, text); by default nothing is shown.
    std::function<void(const QString& caption, const QString& text)> showError;

  signals:
    // The answer of a submitted protocol; a failure was shown already.
    void finished(const report::HelperResult& result);

  private:
    void Answered(const HelperResult& result);
    void Fail(const QString& text);

    QString program_;
    std::unique_ptr<SpreadsheetHelper> helper_;
    QString jobPath_;  // the job file of the protocol being written
    bool pending_ = false;
};

}  // namespace report

#endif
