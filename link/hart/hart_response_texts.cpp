#include <cstdio>
#include <cstdlib>

#include "link/hart/hart_record_text.h"
#include "link/hart/hart_tables.h"

namespace orvel {

namespace {

enum HartResponseKind { kHartError, kHartWarning };

struct ResponseEntry {
    int code;
    // Command numbers the text applies to: numbers and ranges "a-b",
    // separated by blanks, as a maintainer reads them in a device manual.
    const char* commands;
    HartResponseKind kind;
    const char* text;
};

// Texts of response codes that depend on the command. A code a command does
// not list falls to the generic text with both numbers.
const ResponseEntry kResponseTexts[] = {
    {2, "6", kHartError, "Неверный адрес опроса."},
    {2, "9 35 44-47 82", kHartError, "Один из кодов запрошенных переменных прибора не верен."},
    {3, "34", kHartError, "Значение времени демпфирования слишком велико."},
    {3, "40 82", kHartError, "Переданное значение фиксированного тока слишком велико."},
    {3, "59", kHartError, "Переданное значение слишком велико."},
    {4, "34", kHartError, "Значение времени демпфирования слишком мало."},
    {4, "40 82", kHartError, "Переданное значение фиксированного тока слишком мало."},
    {4, "59", kHartError, "Переданное значение слишком мало."},
    {5, "6 9 17-19 22 34 35 40 44-47 59 80-82 123 124 129 131 133 135 136 139-143 146", kHartError,
     "Количество принятых байт меньше допустимого."},
    {6, "1-3 6 9 17-19 22 34-38 40 42-48 59 80-82 122-126 128-146", kHartError,
     "Ошибка чтения/записи параметра в приборе."},
    {7, "6 17-19 22 34-38 40 43-47 59 82 123 124 126 129 131 133 135-137 139-141 143 144 146",
     kHartError, "Активен режим защиты от записи."},
    {7, "132", kHartError, "Неверное значение языка меню."},
    {8, "1-3 9", kHartWarning, "Обновление не прошло."},
    {8, "34", kHartWarning,
     "Значение времени демпфирования установлено равным ближайшему возможному значению."},
    {8, "35-37 59", kHartWarning, "Установите значение равным ближайшему возможному значению."},
    {8, "48", kHartError, "Еще идет процесс обновления."},
    {8, "131", kHartError, "Значение линеаризации слишком мало."},
    {8, "133", kHartError, "Неверное значение языка меню."},
    {8, "135", kHartError, "Неверное значение разрешения обнуления от геркона."},
    {8, "136", kHartError, "Ошибка восстановления заводских параметров."},
    {8, "137", kHartError, "Ошибка записи заводских параметров."},
    {8, "139", kHartError, "Неверное значение НСХ."},
    {9, "35", kHartError, "Значнеие минимума преобразования основной переменной слишком велико."},
    {9, "36 37 43 82", kHartError, "Значение измеряемой величины слишком велико."},
    {9, "38", kHartError, "Несоответствие значения счетчика изменения конфигурации."},
    {9, "45 46", kHartError, "Incorrect Loop Current Mode or Value"},
    {9, "131", kHartError, "Значение линеаризации слишком велико."},
    {9, "133", kHartError, "Количество знаков после запятой слишком велико."},
    {9, "136", kHartError, "Неверное значение типа действия"},
    {9, "137", kHartError, "Неверное значение типа действия."},
    {9, "140 143", kHartError, "Нижний предел сенсора слишком мал."},
    {9, "146", kHartError, "Смещение шкалы слишком велико."},
    {10, "35", kHartError, "Значнеие минимума преобразования основной переменной слишком мало."},
    {10, "36 37 43 82", kHartError, "Значение измеряемой величины слишком мало."},
    {10, "131", kHartError, "Значение порога отсечки слишком мало."},
    {10, "133", kHartError, "Неверный режим индикации."},
    {10, "140", kHartError, "Нижний предел сенсора слишком велик."},
    {10, "146", kHartError, "Смещение шкалы слишком мало."},
    {11, "35", kHartError, "Значнеие максимума преобразования основной переменной слишком велико."},
    {11, "40", kHartError,
     "Прибор находится в многоточечном режиме. Токовый выход зафикисрован на значении 4 мА."},
    {11, "82", kHartError, "Ошибка подстройки: попытка чрезмерной коррекции."},
    {11, "123 129", kHartError, "Токовый выход неактивен (датчик в многоточечном режиме)."},
    {11, "125 126", kHartError, "Неверное значение типа коэффициента."},
    {11, "131", kHartError, "Значение порога отсечки слишком велико."},
    {11, "140", kHartError, "Верхний предел сенсора слишком мал."},
    {12, "6", kHartError, "Выбран неверный режим токовой петли."},
    {12, "35", kHartError, "Значнеие максимума преобразования основной переменной слишком мало."},
    {12, "129", kHartError, "Неверное значение типа токового выхода."},
    {12, "131", kHartError, "Значение ширины гистерезиса слишком мало."},
    {12, "140", kHartError, "Верхний предел сенсора слишком велик."},
    {13, "35", kHartError,
     "Значнеия минимума и максимума преобразования основной переменной находятся вне допустимых "
     "пределов."},
    {13, "82", kHartError, "Ошибка вычислений.  Подстройка не прошла."},
    {13, "129", kHartError, "Неверное значение уровня тока ошибки."},
    {13, "131", kHartError, "Значение ширины гистерезиса слишком велико."},
    {13, "140", kHartError, "Минимальный диапазон слишком мал."},
    {14, "9", kHartWarning, "Динамические переменные возвращены в качестве переменных прибора."},
    {14, "35-37 82", kHartWarning, "Значение диапазона преобразования слишком мало."},
    {14, "129", kHartError, "Значение тока ошибки низкого уровня слишком мало."},
    {15, "129", kHartError, "Значение тока ошибки низкого уровня слишком велико."},
    {15, "140", kHartError, "Минимальный диапазон слишком велик."},
    {16, "1-3 6-9 12-20 22 34-38 40 42-48 59 82", kHartError, "Доступ ограничен."},
    {16, "129", kHartError, "Значение тока ошибки высокого уровня слишком мало."},
    {17, "80-82", kHartError,
     "Переменная, для которой запрошены точки подстройки, отсутствует в приборе."},
    {17, "129", kHartError, "Значение тока ошибки высокого уровня слишком велико."},
    {18, "35 82", kHartError, "Передано недопустимое значение единиц измерения."},
    {18, "129", kHartError,
     "Значение тока ошибки высокого уровня меньше значения тока ошибки низкого уровня."},
    {19, "80-82", kHartError, "Подстройка данной переменной не поддерживается."},
    {29, "35", kHartError,
     "Диапазон преобразования основной переменной должен быть не меньше минимального диапазона."},
    {29, "36 37", kHartError, "Передано недопустимое значение диапазона преобразования."},
    {30, "9", kHartWarning, "Ответ на команду  обрезан."},
    {32, "6 12-20 22 34-37 40 42-47 59 80-82", kHartError, "Устройство занято."},
    {33, "22 82", kHartError, "Механизм задержанного ответа запущен."},
    {34, "22 82", kHartError, "Механизм задержанного ответа выполняется."},
    {35, "22 82", kHartError, "Механизм задержанного ответа остановлен."},
    {36, "22 82", kHartError, "Конфликт в механизме задержанного ответа."},
};

bool CommandListed(const char* list, int command) {
    const char* p = list;
    while (*p != '\0') {
        char* end = nullptr;
        long first = strtol(p, &end, 10);
        if (end == p) return false;
        long last = first;
        p = end;
        if (*p == '-') {
            ++p;
            last = strtol(p, &end, 10);
            if (end == p) return false;
            p = end;
        }
        if (command >= first && command <= last) return true;
        while (*p == ' ') ++p;
    }
    return false;
}

const ResponseEntry* FindResponse(int command, int code) {
    for (const ResponseEntry& entry : kResponseTexts) {
        if (entry.code == code && CommandListed(entry.commands, command)) return &entry;
    }
    return nullptr;
}

// Composed texts are built in UTF-8 first; the shared buffer holds the
// record's encoding. Both are long enough for the longest entry with its
// prefix.
char g_responseText[320];

}  // namespace

const char* Hart_ResponseText(int command, int code) {
    char composed[sizeof g_responseText];
    if (code == 64) {
        // The blank before the verb is a tab in the stored text.
        snprintf(composed, sizeof composed, "команда %d не\tподдерживается", command);
    } else if (const ResponseEntry* entry = FindResponse(command, code)) {
        const char* prefix = entry->kind == kHartError ? "Ошибка прибора: " : "Предупреждение: ";
        snprintf(composed, sizeof composed, "%s%s", prefix, entry->text);
    } else {
        snprintf(composed, sizeof composed, "Ошибка HART-команды %d   Код ошибки: %d", command,
                 code);
    }
    HartRecordText(composed, g_responseText, sizeof g_responseText);
    return g_responseText;
}

}  // namespace orvel
