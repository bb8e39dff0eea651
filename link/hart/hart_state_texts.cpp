#include "link/hart/hart_state_texts.h"

#include <cstddef>

#include "link/hart/hart_record_text.h"

namespace orvel {

namespace {

// In the two pressure prompts the blank after "системе" is a tab.
const char* const kStateTexts[kStateTextCount] = {
    "Канал 1",
    "Канал 2",
    "Канал 3",
    "Канал 4",
    "Уст. тока 4 мА",
    "Уст. тока 12 мА",
    "Уст. тока 20 мА",
    "Измерение тока",
    "Подстройка тока",
    "Установите в системе\tдавление Pmin",
    "Установите в системе\tдавление Pmax",
    "Подстройка сенсора Pmin",
    "Подстройка сенсора Pmax",
    "",
    "Выход из режима фикс. тока",
    "Запись адреса 0",
    "чтение параметров",
    "Поиск HART-устройств",
    "",
};

constexpr size_t kCapacity = 80;
char g_texts[kStateTextCount][kCapacity];
bool g_ready = false;

}  // namespace

const char* Hart_StateText(int index) {
    if (!g_ready) {
        for (int i = 0; i < kStateTextCount; ++i)
            HartRecordText(kStateTexts[i], g_texts[i], kCapacity);
        g_ready = true;
    }
    if (index < 0 || index >= kStateTextCount) return g_texts[kStateEmpty];
    return g_texts[index];
}

}  // namespace orvel
