#include "report_errors.h"

namespace report {

QString ReportErrorCaption() {
    return QStringLiteral("Ошибка создания протокола");
}

QString ReportErrorText(int code) {
    switch (code) {
        case kNoFileName:
            return QStringLiteral("Не указано имя файла");
        case kNoAutomationServer:
            return QStringLiteral("Нет доступа к серверу автоматизации");
        case kNoAutomationApplication:
            return QStringLiteral("Нет доступа к приложению автоматизации");
        case kNoAutomationInstance:
            return QStringLiteral("Нет доступа к экземпляру автоматизации");
        case kCannotOpenFile:
            return QStringLiteral("Невозможно открыть файл");
        case kNoDispatcher:
            return QStringLiteral("Нет доступа к диспетчеру автоматизации");
        case kNoSheets:
            return QStringLiteral("Нет доступа к листам");
        case kNoController:
            return QStringLiteral("Нет доступа к контроллеру автоматизации");
        case kNoFrame:
            return QStringLiteral("Нет доступа к фрейму");
        case kNoWindow:
            return QStringLiteral("Нет доступа к окну автоматизации");
        case kNoSheet:
            return QStringLiteral("Нет доступа к листу");
        case kCannotRenameSheet:
            return QStringLiteral("Невозможно переименовать лист");
        case kNoCells:
            return QStringLiteral("Нет доступа к ячейкам");
        case kNoCell:
            return QStringLiteral("Нет доступа к ячейке");
        case kTemplateNotGiven:
            return QStringLiteral("Файл шаблона не указан");
        case kTemplateMissing:
            return QStringLiteral("Файл шаблона не существует");
        case kBadTemplateName:
            return QStringLiteral("Неверное имя файла шаблона");
        case kBadReportName:
            return QStringLiteral("Неверное имя файла потокола");
        case kCannotCreateReport:
            return QStringLiteral("Невозможно создать файла потокола");
        default:
            return QStringLiteral("n/a");
    }
}

}  // namespace report
