#include "link/calibrator/protocol_errors.h"

#include "link/core/cp1251.h"

namespace orvel {
namespace {

// Several stored texts have a tab in place of a space; hosts that lay the
// text out in columns rely on it.
constexpr const char* kTexts[] = {
    "Успешное завершение.",                         // 0
    "Команда\tне найдена.",                         // 1
    "Неверный\tформат команды.",                    // 2
    "Параметр\tне найден.",                         // 3
    "Нарушение прав доступа.",                      // 4
    "Ошибка доступа.",                              // 5
    "Выход\tпараметра за границу диапазона",        // 6
    "Файл\tне найден",                              // 7
    "Нехватает памяти.",                            // 8
    "Недопустимый идентификатор ",                  // 9
    "Отсутствует\tместо\tна физическом носителе.",  // 10
    "Внутренняя ошибка прибора.",                   // 11
    "Ошибочный аргумент.",                          // 12
    "Слишком\tмного открытых файлов",               // 13
};
constexpr int kTextCount = static_cast<int>(sizeof kTexts / sizeof kTexts[0]);
constexpr const char* kReceiveError = "Ошибка приёма пакета";  // 50
constexpr const char* kUnknown = "Неизвестный\tкод\tошибки!";

constexpr int kReceiveErrorCode = 50;

// Index into the converted texts: 0..13, then 50, then the unknown text.
int Slot(int code) {
    if (code >= 0 && code < kTextCount) return code;
    if (code == kReceiveErrorCode) return kTextCount;
    return kTextCount + 1;
}

}  // namespace

const char* DeviceErrorTextUtf8(int code) {
    const int slot = Slot(code);
    if (slot < kTextCount) return kTexts[slot];
    return slot == kTextCount ? kReceiveError : kUnknown;
}

const char* DeviceErrorText(int code) {
    return Cp1251(DeviceErrorTextUtf8(code));
}

}  // namespace orvel
