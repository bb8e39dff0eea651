// Result codes of the spreadsheet helper and the texts the operator sees in
// the error box "Ошибка создания протокола".
#ifndef WS_REPORT_REPORT_ERRORS_H
#define WS_REPORT_REPORT_ERRORS_H

#include <QString>

namespace report {

enum ReportError : int {
    kReportOk = 0,
    kNoFileName = -1,
    kNoAutomationServer = -2,
    kNoAutomationApplication = -3,
    kNoAutomationInstance = -4,
    kCannotOpenFile = -5,
    kNoDispatcher = -6,
    kNoSheets = -7,
    kNoController = -8,
    kNoFrame = -9,
    kNoWindow = -10,
    kNoSheet = -11,
    kCannotRenameSheet = -12,
    kNoCells = -13,
    kNoCell = -14,
    kTemplateNotGiven = -15,
    kTemplateMissing = -16,
    kBadTemplateName = -17,
    kBadReportName = -18,
    kCannotCreateReport = -19,
};

QString ReportErrorText(int code);
QString ReportErrorCaption();

}  // namespace report

#endif
