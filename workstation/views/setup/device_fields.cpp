/*
 * Holds the texts and lookups behind the device grid and fills in the output range that a signal
 * type implies. The lists are positional, so their order has to stay in step with the codes and
 * rows they stand for. Unit lookups fall back to kPa, so callers get a usable unit or index for
 * unknown input.
 */
#include "device_fields.h"

#include "host/pressure_units.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "pressure_units.h"
#include "support/record_qstring.h"

namespace arm::param {

// One caption per GridRow value, in the same order. A row added to the enum needs its caption at
// the same position here.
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

const host::PressureUnit& DeviceUnit(int index) {
    const host::PressureUnit* unit = host::PressureUnitAt(index);
    // The fallback is dereferenced without a test, so the unit table must hold an entry at
    // kUnitKpa.
    return unit ? *unit : *host::PressureUnitAt(host::kUnitKpa);
}

// An unknown text and the kPa text give the same result, so a caller that must tell them apart has
// to check first.
int DeviceUnitIndex(const QString& text) {
    const int index = PressureUnitIndex(text);
    return index >= 0 ? index : host::kUnitKpa;
}

QStringList TransferFunctionTexts() {
    return {QStringLiteral("Линейная"), QStringLiteral("Корнеизвлекающ.")};
}

// Same order as the cases in ApplySignalType.
QStringList SignalTexts() {
    return {QStringLiteral("4..20 мА"), QStringLiteral("20..4 мА"),   QStringLiteral("0..5 мА"),
            QStringLiteral("5..0 мА"),  QStringLiteral("напряжение"), QStringLiteral("стрелочный")};
}

void ApplySignalType(orvel::TDeviceUnderTest& dut, int signalType) {
    // The current ranges share this unit; the voltage and dial gauge cases replace it below and
    // leave the output limits as they were.
    ws::SetFieldText(dut.outputUnit, sizeof dut.outputUnit, QStringLiteral("мА"));
    switch (signalType) {
        case ORVEL_SIGNAL_4_20_MA:
            dut.outputLow = 4;
            dut.outputHigh = 20;
            break;
        case ORVEL_SIGNAL_20_4_MA:
            // For the falling signals outputLow is the larger number, here 20 against 4, so code
            // using the record must not assume that low is below high.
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

}  // namespace arm::param
