#include "tools/orvelctl/module_texts.h"

#include "report_errors.h"

namespace orvelctl {

std::string EnglishReportError(int code) {
    switch (code) {
        case report::kNoFileName:
            return "no file name given";
        case report::kNoAutomationServer:
            return "the office automation server is not reachable";
        case report::kNoAutomationApplication:
            return "the office application is not reachable";
        case report::kNoAutomationInstance:
            return "no office instance";
        case report::kCannotOpenFile:
            return "the file cannot be opened";
        case report::kNoDispatcher:
            return "the office dispatcher is not reachable";
        case report::kNoSheets:
            return "the sheets cannot be reached";
        case report::kNoController:
            return "the office controller is not reachable";
        case report::kNoFrame:
            return "the office frame is not reachable";
        case report::kNoWindow:
            return "the office window is not reachable";
        case report::kNoSheet:
            return "the sheet cannot be reached";
        case report::kCannotRenameSheet:
            return "the sheet cannot be renamed";
        case report::kNoCells:
            return "the cells cannot be reached";
        case report::kNoCell:
            return "a cell cannot be reached";
        case report::kTemplateNotGiven:
            return "no template given";
        case report::kTemplateMissing:
            return "the template does not exist";
        case report::kBadTemplateName:
            return "the template's file name is not valid";
        case report::kBadReportName:
            return "the protocol's file name is not valid";
        case report::kCannotCreateReport:
            return "the protocol file cannot be created";
        default:
            break;
    }
    return "error " + std::to_string(code);
}

}  // namespace orvelctl
