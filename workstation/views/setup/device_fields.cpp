#include "device_fields.h"

#include <array>

#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "support/text_codec.h"

namespace arm::param {

namespace {

struct Unit {
    const char* text;
    float kpaFactor;
};

constexpr std::array<Unit, 9> kUnits{{
    {"кПа", 1.0f},
    {"МПа", 1000.0f},
    {"бар", 100.0f},
    {"кгс/см2", 98.06652f},
    {"кгс/м2", 0.0098067f},
    {"мм вод. ст.", 0.0098067f},
    {"мм рт. ст.", 0.13332267f},
    {"psi", 6.894745f},
    {"м вод. ст.", 9.80638f},
}};

}  // namespace

QStringList GridRowCaptions() {
    return {QStringLiteral(" Подключен"),
            QStringLiteral(" Название"),
            QStringLiteral(" Модель"),
            QStringLiteral(" Заводской №"),
            QStringLiteral(" Инвентарный №"),
            QStringLiteral(" Собственник"),
            QStringLiteral(" Pв"),
            QStringLiteral(" Pн"),
            QStringLiteral(" Единицы изм."),
            QStringLiteral(" Время демпф."),
            QStringLiteral(" Зависимость"),
            QStringLiteral(" Допуск, %"),
            QStringLiteral(" Тип вых. сигнала")};
}

QStringList UnitTexts() {
    QStringList texts;
    for (const Unit& u : kUnits) texts << QString::fromUtf8(u.text);
    return texts;
}

int UnitCount() {
    return static_cast<int>(kUnits.size());
}

float UnitKpaFactor(int index) {
    if (index < 0 || index >= UnitCount()) index = 0;
    return kUnits[static_cast<size_t>(index)].kpaFactor;
}

int UnitIndexOf(const QString& text) {
    const QString wanted = text.trimmed();
    for (int i = 0; i < UnitCount(); ++i)
        if (wanted == QString::fromUtf8(kUnits[static_cast<size_t>(i)].text)) return i;
    return -1;
}

QStringList TransferFunctionTexts() {
    return {QStringLiteral("Линейная"), QStringLiteral("Корнеизвлекающ.")};
}

QStringList SignalTexts() {
    return {QStringLiteral("4..20 мА"), QStringLiteral("20..4 мА"),   QStringLiteral("0..5 мА"),
            QStringLiteral("5..0 мА"),  QStringLiteral("напряжение"), QStringLiteral("стрелочный")};
}

void ApplySignalType(orvel::TDeviceUnderTest& dut, int signalType) {
    ws::SetFieldText(dut.outputUnit, sizeof dut.outputUnit, QStringLiteral("мА"));
    switch (signalType) {
        case ORVEL_SIGNAL_4_20_MA:
            dut.outputLow = 4;
            dut.outputHigh = 20;
            break;
        case ORVEL_SIGNAL_20_4_MA:
            dut.outputLow = 20;
            dut.outputHigh = 4;
            break;
        case ORVEL_SIGNAL_0_5_MA:
            dut.outputLow = 0;
            dut.outputHigh = 5;
            break;
        case ORVEL_SIGNAL_5_0_MA:
            dut.outputLow = 5;
            dut.outputHigh = 0;
            break;
        case ORVEL_SIGNAL_VOLTAGE:
            ws::SetFieldText(dut.outputUnit, sizeof dut.outputUnit, QStringLiteral("В"));
            break;
        case ORVEL_SIGNAL_DIAL_GAUGE:
            ws::SetFieldText(dut.outputUnit, sizeof dut.outputUnit, QStringLiteral("---"));
            break;
        default:
            break;
    }
}

QString UnitForHartCode(int code) {
    switch (code) {
        case 5:
            return QStringLiteral("мм рт. ст.");
        case 7:
            return QStringLiteral("бар");
        case 10:
            return QStringLiteral("кгс/см2");
        case 12:
            return QStringLiteral("кПа");
        case 175:
            return QStringLiteral("psi");
        case 176:
            return QStringLiteral("кгс/м2");
        case 237:
            return QStringLiteral("МПа");
        case 239:
            return QStringLiteral("мм вод. ст.");
        default:
            return QString();
    }
}

}  // namespace arm::param
