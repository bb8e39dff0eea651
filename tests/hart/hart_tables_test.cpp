#include "link/hart/hart_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "hart_test_text.h"
#include "link/hart/hart_channel_record.h"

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
}

// The record keeps pointers to unit texts (unlike the response text, which
// one buffer serves): a later look-up must neither move nor overwrite them.
TEST(UnitText, TextsStayWhereTheRecordPointsAtThem) {
    const char* kpa = Hart_UnitText(12);
    const char* mpa = Hart_UnitText(237);
    Hart_ResponseText(35, 9);
    EXPECT_EQ(Hart_UnitText(12), kpa);
    EXPECT_EQ(Hart_UnitText(237), mpa);
    EXPECT_EQ(std::string(kpa), RecordText("кПа"));
    EXPECT_EQ(std::string(mpa), RecordText("МПа"));
}

TEST(KpaFactor, PressureUnitsConvertToKpa) {
    const struct {
        int code;
        float factor;
    } cases[] = {
        {12, 1.0f},      {237, 1000.0f},   {11, 0.001f},   {7, 100.0f},
        {10, 98.0665f},  {4, 0.00980665f}, {5, 0.133322f}, {6, 6.8947587f},
        {14, 101.325f},  {175, 6.894745f},  // psi absolute
        {171, 9.80638f},                    // metres of water
        {32, 1.0f},                         // not a pressure unit
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Hart_KpaFactor(c.code), c.factor) << c.code;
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
