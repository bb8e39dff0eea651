#include "link/hart/hart_channel_record.h"

#include <cstdio>
#include <cstring>

#include "link/hart/hart_record_text.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"

namespace orvel {

namespace {

// Both texts are already in the record's encoding.
void CopyText(char* out, size_t capacity, const char* text) {
    if (text == nullptr) text = "";
    size_t length = strnlen(text, capacity - 1);
    memcpy(out, text, length);
    out[length] = '\0';
}

struct OutputRange {
    float low;
    float high;
    int32_t signalType;
};

}  // namespace

float Hart_KpaFactor(int unitsCode) {
    switch (unitsCode) {
        case 4:
        case 176:
        case 239:
            return 0.00980665f;
        case 5:
            return 0.133322f;
        case 6:
            return 6.8947587f;
        case 7:
            return 100.0f;
        case 10:
            return 98.0665f;
        case 11:
            return 0.001f;
        case 14:
            return 101.325f;
        case 237:
            return 1000.0f;
        // psi (absolute) and metres of water: the factors of the
        // workstation's unit table. Taken as 1, a transmitter ranged 0-100
        // psi would be verified as if it were 0-100 kPa.
        case 175:
            return 6.894745f;
        case 171:
            return 9.80638f;
        default:
            return 1.0f;
    }
}

void Hart_CopyToChannelRecord(int ch) {
    if (ch < 0 || ch > 3) return;
    TDev& dev = Dev();
    const THartDev& block = dev.hart[ch];
    if (!block.present) return;
    TDeviceUnderTest& dut = dev.dut[ch];
    dut.enabled = block.present;
    CopyText(dut.name, sizeof dut.name, block.modelName);
    snprintf(dut.serial, sizeof dut.serial, "%d", static_cast<int>(block.deviceId));
    dut.damping = block.damping;
    dut.transferFunction = block.transferFunction;
    const float factor = Hart_KpaFactor(block.rangeUnits);
    dut.kpaFactor = factor;
    dut.lowerLimit = block.lowerRangeValue;
    dut.upperLimit = block.upperRangeValue;
    dut.lowerLimitKpa = block.lowerRangeValue * factor;
    dut.upperLimitKpa = block.upperRangeValue * factor;
    CopyText(dut.unit, sizeof dut.unit, block.variables[0].unitText);
    HartRecordText("мА", dut.outputUnit, sizeof dut.outputUnit);
    // By output type: 0-5, 4-20, 5-0, 20-4 mA.
    static const OutputRange kOutputs[ORVEL_HART_OUTPUT_COUNT] = {{0, 5, ORVEL_SIGNAL_0_5_MA},
                                                                  {4, 20, ORVEL_SIGNAL_4_20_MA},
                                                                  {5, 0, ORVEL_SIGNAL_5_0_MA},
                                                                  {20, 4, ORVEL_SIGNAL_20_4_MA}};
    if (block.outputType < ORVEL_HART_OUTPUT_COUNT) {
        const OutputRange& range = kOutputs[block.outputType];
        dut.outputLow = range.low;
        dut.outputHigh = range.high;
        dut.signalType = range.signalType;
    }
}

void Hart_CopyAllToChannelRecords() {
    for (int ch = 0; ch < 4; ++ch) Hart_CopyToChannelRecord(ch);
}

}  // namespace orvel
