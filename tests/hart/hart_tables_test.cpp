#include "link/hart/hart_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "hart_test_text.h"

using namespace orvel;

namespace {

struct ResponseCase {
    int command;
    int code;
    const char* expected;
};

class ResponseText : public testing::TestWithParam<ResponseCase> {};

TEST_P(ResponseText, ComposesPrefixEntryOrFallback) {
    const ResponseCase& c = GetParam();
    EXPECT_EQ(Hart_ResponseText(c.command, c.code), RecordText(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResponseText,
    testing::Values(
        ResponseCase{
            35, 9,
            "Ошибка прибора: Значнеие минимума преобразования основной переменной слишком велико."},
        ResponseCase{35, 8,
                     "Предупреждение: Установите значение равным ближайшему возможному значению."},
        ResponseCase{0, 5, "Ошибка HART-команды 0   Код ошибки: 5"},
        ResponseCase{82, 64, "команда 82 не\tподдерживается"},
        // Bit 7 marks a communication error: never a table text.
        ResponseCase{40, 136, "Ошибка HART-команды 40   Код ошибки: 136"},
        // Ranges in the command lists are inclusive at both ends.
        ResponseCase{44, 2,
                     "Ошибка прибора: Один из кодов запрошенных переменных прибора не верен."},
        ResponseCase{47, 2,
                     "Ошибка прибора: Один из кодов запрошенных переменных прибора не верен."},
        ResponseCase{48, 2, "Ошибка HART-команды 48   Код ошибки: 2"},
        ResponseCase{146, 6, "Ошибка прибора: Ошибка чтения/записи параметра в приборе."},
        ResponseCase{127, 6, "Ошибка HART-команды 127   Код ошибки: 6"},
        ResponseCase{136, 8, "Ошибка прибора: Ошибка восстановления заводских параметров."},
        ResponseCase{9, 30, "Предупреждение: Ответ на команду  обрезан."},
        ResponseCase{82, 36, "Ошибка прибора: Конфликт в механизме задержанного ответа."},
        ResponseCase{3, 1, "Ошибка HART-команды 3   Код ошибки: 1"}),
    [](const testing::TestParamInfo<ResponseCase>& param) {
        return "Command" + std::to_string(param.param.command) + "Code" +
               std::to_string(param.param.code);
    });

TEST(ResponseTextBuffer, EveryCallOverwritesTheSharedText) {
    const char* first = Hart_ResponseText(35, 9);
    const std::string firstText = first;
    const char* second = Hart_ResponseText(0, 5);
    EXPECT_EQ(first, second);
    EXPECT_NE(firstText, std::string(second));
}

TEST(UnitText, KnownGapAndOutOfRangeCodes) {
    EXPECT_EQ(Hart_UnitText(12), RecordText("кПа"));
    EXPECT_EQ(Hart_UnitText(237), RecordText("МПа"));
    EXPECT_EQ(Hart_UnitText(239), RecordText("мм вод. ст."));
    EXPECT_EQ(Hart_UnitText(32), RecordText("°C"));
    EXPECT_EQ(Hart_UnitText(100), RecordText("egrees twaddell"));
    for (int code : {143, 156, 159, 191, 234, 240, 255, -1}) {
        EXPECT_STREQ(Hart_UnitText(code), "") << code;
    }
    // The record points at these texts: the same code gives the same text.
    EXPECT_EQ(Hart_UnitText(12), Hart_UnitText(12));
}

TEST(DeviceTypeNames, KnownCodeThenUnknownCodeFallsBackToNa) {
    Hart_DeviceTypeNames(4356);
    EXPECT_STREQ(Hart_ModelText(), "FMU861");
    EXPECT_STREQ(Hart_MakerText(), "Endress & Hauser");
    Hart_DeviceTypeNames(2561);
    EXPECT_STREQ(Hart_ModelText(), "TRI20");
    EXPECT_STREQ(Hart_MakerText(), "Brooks Instrument");
    Hart_DeviceTypeNames(0xFFFF);
    EXPECT_STREQ(Hart_ModelText(), "n/a");
    EXPECT_STREQ(Hart_MakerText(), "n/a");
}

TEST(TableText, DispatchesByKind) {
    EXPECT_STREQ(Hart_TableText(5, 0), "n/a");
    EXPECT_STREQ(Hart_TableText(0, 4356), "FMU861");
    EXPECT_STREQ(Hart_TableText(1, 4356), "Endress & Hauser");
    // The device type code is taken as 16 bits.
    EXPECT_STREQ(Hart_TableText(0, 0x10000 + 4356), "FMU861");
    EXPECT_EQ(Hart_TableText(2, 12), RecordText("кПа"));
    EXPECT_STREQ(Hart_TableText(3, 0x26), "Rosemount");
    EXPECT_STREQ(Hart_TableText(3, 0x00), "n/a");
    EXPECT_EQ(std::string(Hart_TableText(50, (35 << 8) | 9)),
              RecordText("Ошибка прибора: Значнеие минимума преобразования основной переменной "
                         "слишком велико."));
}

}  // namespace
