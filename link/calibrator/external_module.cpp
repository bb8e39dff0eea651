#include "link/calibrator/external_module.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "link/calibrator/calibrator_state.h"
#include "link/calibrator/calibrator_steps.h"
#include "link/calibrator/protocol.h"
#include "link/calibrator/protocol_codec.h"
#include "link/calibrator/protocol_fields.h"
#include "link/calibrator/statistics.h"
#include "link/core/notify.h"
#include "link/core/scheduler.h"
#include "link/core/tasks.h"
#include "link/serial232/serial232.h"
#include "orvel/tdev.h"

namespace orvel {

const int32_t kExtRates[kExtRateCount] = {1200, 9600, 19200, 57600};
const float kExtUnitFactors[kExtUnitCount] = {1000.0f,  1.0f,      0.001f, 0.00980665f,
                                              98.0665f, 0.133322f, 100.0f, 6.8947587f};

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

enum ModuleCommand : int {
    kExtIdentify = 0,
    kExtMeasure = 1,
    kExtReadRegister = 37,
};

// Identification type codes.
constexpr int32_t kTypePlain = 13;
constexpr int32_t kTypePlus = 43;  // '+'
constexpr int32_t kTypeQ = 81;     // 'Q'
constexpr int32_t kTypeL = 108;    // 'l': pressure read from register 2

enum Register : uint8_t {
    kRegPressure = 0x02,
    kRegUnit = 0x1E,
    kRegUpper = 0x34,
    kRegLower = 0x4C,
    kRegSerial = 0x8B,
};

const StepNames kNames{
    {ExtTulm_Start, "ExtTulm_Start"},       {ExtTulm_Identify, "ExtTulm_Identify"},
    {ExtTulm_ReqUpper, "ExtTulm_ReqUpper"}, {ExtTulm_ReqLower, "ExtTulm_ReqLower"},
    {ExtTulm_ReqUnit, "ExtTulm_ReqUnit"},   {ExtTulm_ReqSerial, "ExtTulm_ReqSerial"},
    {ExtTulm_Done, "ExtTulm_Done"},         {ExtTulm_Measure, "ExtTulm_Measure"},
    {ExtTulm_MeasureL, "ExtTulm_MeasureL"},
};

bool Usable(ComHandle handle) {
    return handle != kNoHandle && handle != kInvalidHandle;
}

// Every exchange with the module ends by giving the line back to the
// calibrator.
void BackToCalibrator() {
    activePort = &mainPort;
    SetRequestAddress(kAddressMainUnit);
}

void CloseAuxPort() {
    TComPort* const active = activePort;
    activePort = &auxPort;
    if (Usable(auxPort.handle)) CloseComPort(auxPort.handle);
    auxPort.handle = kNoHandle;
    activePort = active;
}

void ReadRegister(uint8_t reg, Step next) {
    SendRequestBytes(kExtReadRegister, &reg, 1);
    ScheduleStep(next, 600);
}

// No identification at this rate: the next pass tries the next one.
int32_t IdentifyFailed() {
    TDev& dev = Dev();
    CloseAuxPort();
    BackToCalibrator();
    int32_t index = dev.extBaudIndex;
    if (index < 0 || index >= kExtRateCount) index = 0;
    index = (index + 1) % kExtRateCount;
    dev.extBaudIndex = index;
    dev.extBaudRate = kExtRates[index];
    StartStep(Pairs().externalModule.fail);
    return 0;
}

bool ReplyHasField(int index) {
    const char* payload = ReplyPayload();
    const int32_t length = ReplyPayloadLength();
    return payload != nullptr && length > 0 &&
           FindPayloadField(payload, static_cast<size_t>(length), index) != nullptr;
}

// A hex float of the reply when it is there; one the reply lacks leaves the
// record as it was.
bool ReplyHexFloat(int index, float& into) {
    if (!ReplyHasField(index)) return false;
    float value = kNaN;
    ReplyFieldHexFloat(index, &value);
    into = value;
    return true;
}

void StoreModulePressure(float p, int detail, intptr_t value) {
    TDev& dev = Dev();
    dev.referencePressure = p;
    dev.referencePressureUnit = p * dev.unitFactor;
    StatAdd(dev.pressureStats, p);
    BackToCalibrator();
    NotifyHost(kMsgPressure, detail, value);
    StartStep(Pairs().externalModule.ok);
}

int32_t MeasureFailed() {
    TDev& dev = Dev();
    dev.referencePressure = kNaN;
    dev.referencePressureUnit = kNaN;
    BackToCalibrator();
    StartStep(Pairs().externalModule.fail);
    return 0;
}

}  // namespace

int32_t ExtTulm_Start() {
    TDev& dev = Dev();
    activePort = &auxPort;
    SetRequestAddress(dev.extAddress & 0xFF);
    if (dev.extIdentified != 0) {
        if (dev.extTypeCode == kTypeL) {
            const uint8_t reg = kRegPressure;
            SendRequestBytes(kExtReadRegister, &reg, 1);
            ScheduleStep(ExtTulm_MeasureL, 500);
        } else {
            SendRequestInt(kExtMeasure, 0);
            ScheduleStep(ExtTulm_Measure, 500);
        }
        return 0;
    }
    CloseAuxPort();
    const ComHandle handle =
        OpenComPort(dev.extComPort, static_cast<uint32_t>(dev.extBaudRate), kParityNone);
    if (!Usable(handle)) {
        // The port, not the rate, is wrong: the rate stays.
        BackToCalibrator();
        StartStep(Pairs().externalModule.fail);
        return 0;
    }
    auxPort.handle = handle;
    SetRequestAddress(0);
    SendRequest(kExtIdentify);
    ScheduleStep(ExtTulm_Identify, 500);
    return 0;
}

int32_t ExtTulm_Identify() {
    TDev& dev = Dev();
    int32_t type = 0;
    if (PollReplyOk() == 0 || ReplyFieldInt(0, &type) != 0) return IdentifyFailed();
    const int32_t address = RequestAddress();
    if (type == kTypePlain) {
        dev.extTypeCode = kTypePlain;
        dev.extAddress = address;
        dev.extIdentified = 1;
        dev.extUnitFactor = 1.0f;
        dev.extLowerLimit = 0.0f;
        dev.extUpperLimit = 600.0f;
        dev.extModuleType = 1;
        BackToCalibrator();
        StartStep(Pairs().externalModule.ok);
        return 0;
    }
    if (type == kTypePlus || type == kTypeQ || type == kTypeL) {
        dev.extAddress = address;
        dev.extIdentified = 1;
        dev.extTypeCode = type;
        StartStep(ExtTulm_ReqUpper);
        return 0;
    }
    return IdentifyFailed();
}

int32_t ExtTulm_ReqUpper() {
    ReadRegister(kRegUpper, ExtTulm_ReqLower);
    return 0;
}

int32_t ExtTulm_ReqLower() {
    TDev& dev = Dev();
    float value = dev.extUpperLimit;
    if (PollReplyOk() != 0 && ReplyHexFloat(0, value)) dev.extUpperLimit = value;
    ReadRegister(kRegLower, ExtTulm_ReqUnit);
    return 0;
}

int32_t ExtTulm_ReqUnit() {
    TDev& dev = Dev();
    float value = dev.extLowerLimit;
    if (PollReplyOk() != 0 && ReplyHexFloat(0, value)) dev.extLowerLimit = value;
    ReadRegister(kRegUnit, ExtTulm_ReqSerial);
    return 0;
}

int32_t ExtTulm_ReqSerial() {
    TDev& dev = Dev();
    int32_t unit = -1;
    if (PollReplyOk() != 0 && ReplyFieldInt(0, &unit) == 0 && unit >= 0 && unit < kExtUnitCount) {
        dev.extUnitFactor = kExtUnitFactors[unit];
    }
    // This type reports its pressure in kPa whatever its display unit.
    if (dev.extTypeCode == kTypeL) dev.extUnitFactor = 1.0f;
    ReadRegister(kRegSerial, ExtTulm_Done);
    return 0;
}

int32_t ExtTulm_Done() {
    TDev& dev = Dev();
    int32_t serial = 0;
    if (PollReplyOk() != 0 && ReplyHasField(0)) {
        ReplyFieldHexInt(0, &serial);
        dev.extSerial = serial;
    }
    BackToCalibrator();
    NotifyHost(kMsgExternalInfo, 0, serial);
    StartStep(Pairs().externalModule.ok);
    return 0;
}

int32_t ExtTulm_MeasureL() {
    if (PollReplyOk() == 0) return MeasureFailed();
    // The first two characters of the answer are the register's echo.
    const char* payload = ReplyPayload();
    const int32_t length = ReplyPayloadLength();
    if (payload == nullptr || length < 10) return MeasureFailed();
    uint8_t bytes[4];
    std::memset(bytes, 0xFF, sizeof bytes);
    DecodeHexText(payload + 2, 8, bytes, sizeof bytes);
    float p;
    std::memcpy(&p, bytes, sizeof p);
    if (!std::isfinite(p)) return MeasureFailed();
    const uint32_t pattern = std::bit_cast<uint32_t>(p);
    StoreModulePressure(p, static_cast<int>(static_cast<int16_t>(static_cast<int32_t>(p))),
                        static_cast<intptr_t>(static_cast<int32_t>(pattern)));
    return 0;
}

int32_t ExtTulm_Measure() {
    float v = 0;
    if (PollReplyOk() == 0 || ReplyFieldFloat(0, &v) != 0 || !std::isfinite(v))
        return MeasureFailed();
    const float factor = Dev().extUnitFactor;
    if (factor != 0 && factor != 1) v *= factor;
    const uint32_t pattern = std::bit_cast<uint32_t>(v);
    StoreModulePressure(v, static_cast<int>(pattern & 0xFFFFu), 0);
    return 0;
}

void ReadOrvelExternalInfo() {
    TDev& dev = Dev();
    if (ReplyPayloadLength() < 6) return;
    int32_t number = 0;
    float value = 0;
    if (ReplyFieldInt(0, &number) == 0) dev.extIdentified = number;
    if (ReplyFieldInt(1, &number) == 0) dev.extModuleType = number;
    if (ReplyFieldFloat(2, &value) == 0) dev.extLowerLimit = value;
    if (ReplyFieldFloat(3, &value) == 0) {
        // Some modules report their upper limit in Pa.
        dev.extUpperLimit = value > 1e6f ? static_cast<float>(value / 1000.0000000000001) : value;
    }
    if (ReplyFieldInt(4, &number) == 0) dev.extSerial = number;
    if (dev.extIdentified != 0) dev.pressureType = dev.extModuleType;
    NotifyHost(kMsgExternalInfo, dev.extModuleType, 0);
}

}  // namespace orvel
