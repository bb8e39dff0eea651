#include "link/calibrator/settings_codec.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "link/calibrator/protocol_codec.h"
#include "link/calibrator/protocol_fields.h"
#include "link/calibrator/value_text.h"

namespace orvel {

const float kDisplayUnitFactors[kUnitCount] = {
    1.0f, 0.001f, 0.01f, 0.01019716f, 101.9716f, 101.9716f, 7.5006f, 0.145038f,
};

namespace {

constexpr size_t kSettingsMinLength = 21;
constexpr size_t kSettingsMaxLength = 41;
constexpr size_t kRangeMinLength = 10;
constexpr size_t kIdentityMinLength = 6;

// Eight hex digits as a float; digits the text lacks leave those bytes of
// `into` as they were.
void DecodeHexFloatText(const char* text, float& into) {
    float value = into;
    uint8_t bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    DecodeHexText(text, std::strlen(text), bytes, sizeof bytes);
    std::memcpy(&value, bytes, sizeof bytes);
    into = value;
}

void HexOf(float value, char (&out)[9]) {
    EncodeHexFloat(value, out);
}

// A zero-terminated copy of the payload for sscanf.
struct PayloadCopy {
    char text[kSettingsMaxLength + 1];
    PayloadCopy(const char* payload, size_t length) {
        std::memcpy(text, payload, length);
        text[length] = '\0';
    }
};

bool HasField(const char* payload, size_t length, int index) {
    return FindPayloadField(payload, length, index) != nullptr;
}

}  // namespace

void ApplyDisplayUnit(TDev& dev) {
    if (dev.unitIndex < 0 || dev.unitIndex >= kUnitCount) return;
    dev.unitFactor = kDisplayUnitFactors[dev.unitIndex];
    dev.unitFactorInverse = 1.0f / dev.unitFactor;
}

bool ParseSettings(TDev& dev, bool orvel, const char* payload, size_t length) {
    if (payload == nullptr || length < kSettingsMinLength || length > kSettingsMaxLength)
        return false;
    const PayloadCopy copy(payload, length);
    int v[6] = {};
    char hex[3][9] = {};
    if (orvel) {
        const int n = std::sscanf(copy.text, "%d;%d;%d;%d;%d;%d;%8s;", &v[0], &v[1], &v[2], &v[3],
                                  &v[4], &v[5], hex[0]);
        if (n >= 1) dev.pressureSource = v[0];
        if (n >= 2) dev.subRange = v[1];
        if (n >= 3) dev.pressureType = v[2];
        if (n >= 4) dev.unitIndex = v[3];
        if (n >= 5) dev.decimals = v[4];
        if (n >= 6) dev.averaging = v[5];
        if (n >= 7) {
            float corridor = dev.readinessCorridor1;
            DecodeHexFloatText(hex[0], corridor);
            dev.readinessCorridor1 = corridor;
        }
        if (n < 7) return false;
    } else {
        const int n = std::sscanf(copy.text, "%d;%d;%d;%d;%d;%d;%8s;%8s;%8s", &v[0], &v[1], &v[2],
                                  &v[3], &v[4], &v[5], hex[0], hex[1], hex[2]);
        if (n >= 1) dev.pressureType = v[0];
        if (n >= 2) dev.unitIndex = v[1];
        if (n >= 3) dev.decimals = v[2];
        if (n >= 4) dev.autoRange = v[3];
        if (n >= 5) dev.averaging = v[4];
        if (n >= 6) dev.storedControllerMode = v[5];
        float stored = dev.storedSetpoint;
        float corridor1 = dev.readinessCorridor1;
        float corridor2 = dev.readinessCorridor2;
        if (n >= 7) DecodeHexFloatText(hex[0], stored);
        if (n >= 8) DecodeHexFloatText(hex[1], corridor1);
        if (n >= 9) DecodeHexFloatText(hex[2], corridor2);
        dev.storedSetpoint = stored;
        dev.readinessCorridor1 = corridor1;
        dev.readinessCorridor2 = corridor2;
        if (n < 9) return false;
    }
    ApplyDisplayUnit(dev);
    if (!orvel) {
        dev.setpoint = dev.storedSetpoint;
        FormatValueText(dev.setpointText, dev.setpoint * dev.unitFactor, dev.decimals);
    }
    return true;
}

bool ParseRange(TDev& dev, const char* payload, size_t length) {
    if (payload == nullptr || length < kRangeMinLength) return false;
    // Texts longer than their fields are cut to the field.
    if (PayloadFieldText(payload, length, 0, dev.serialNumber, sizeof dev.serialNumber) != 0)
        return false;
    if (PayloadFieldText(payload, length, 1, dev.productionDate, sizeof dev.productionDate) != 0)
        return false;
    float limit = 0;
    if (!HasField(payload, length, 2)) return false;
    PayloadFieldHexFloat(payload, length, 2, &limit);
    dev.lowerLimit = limit;
    if (!HasField(payload, length, 3)) return false;
    PayloadFieldHexFloat(payload, length, 3, &limit);
    dev.upperLimit = limit;
    dev.span = dev.upperLimit - dev.lowerLimit;
    dev.spanUnit = dev.span * dev.unitFactor;
    return true;
}

bool ParseIdentity(TDev& dev, bool orvel, const char* payload, size_t length) {
    if (payload == nullptr || length < kIdentityMinLength) return false;
    if (orvel) {
        int32_t major = 0;
        int32_t minor = 0;
        if (PayloadFieldInt(payload, length, 0, &major) != 0) major = 0;
        if (PayloadFieldInt(payload, length, 1, &minor) != 0) minor = 0;
        dev.firmwareVersion = major * 100 + minor;
        PayloadFieldText(payload, length, 2, dev.model.modelText, sizeof dev.model.modelText);
        int32_t value = 0;
        if (PayloadFieldInt(payload, length, 3, &value) == 0)
            dev.accuracyClass1 = static_cast<uint8_t>(value);
        if (PayloadFieldInt(payload, length, 4, &value) == 0)
            dev.accuracyClass2 = static_cast<uint8_t>(value);
        return true;
    }
    char text[64];
    const size_t n = length < sizeof text - 1 ? length : sizeof text - 1;
    std::memcpy(text, payload, n);
    text[n] = '\0';
    int major = 0;
    int minor = 0;
    int model = 0;
    if (std::sscanf(text, "%d;%d;%d;", &major, &minor, &model) != 3) return false;
    dev.firmwareVersion = major * 100 + minor;
    dev.model.brask.modelCode = model;
    return true;
}

void FormatSettings(TDev& dev, bool orvel, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    if (orvel) {
        char corridor[9];
        HexOf(dev.readinessCorridor1, corridor);
        std::snprintf(out, size, "%d;%d;%d;%d;%d;%d;%s;%s", dev.pressureSource, dev.subRange,
                      dev.pressureType, dev.unitIndex, dev.decimals, dev.averaging, corridor,
                      corridor);
        return;
    }
    dev.storedSetpoint = dev.setpoint;
    char stored[9];
    char corridor1[9];
    char corridor2[9];
    HexOf(dev.storedSetpoint, stored);
    HexOf(dev.readinessCorridor1, corridor1);
    HexOf(dev.readinessCorridor2, corridor2);
    std::snprintf(out, size, "%d;%d;%d;%d;%d;%d;%s;%s;%s", dev.pressureType, dev.unitIndex,
                  dev.decimals, dev.autoRange, dev.averaging, dev.storedControllerMode, stored,
                  corridor1, corridor2);
}

void UpdateSteadyLimits(TDev& dev) {
    float x = 0;
    for (int i = 0; i < 4; ++i) {
        const TDeviceUnderTest& dut = dev.dut[i];
        if (dut.enabled == 0) continue;
        x = std::fabs(dut.upperLimitKpa - dut.lowerLimitKpa);
        if (x != 0) dev.channels[i].statA.steadyLimit = dev.readyCorridor / 100.0f * x;
    }
    if (x == 0) x = dev.span;
    dev.pressureStats.steadyLimit = x * dev.readinessCorridor1 / 100.0f;
}

}  // namespace orvel
