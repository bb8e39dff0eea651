// The per-channel HART device block inside the shared record.
//
// The record's header (link/frame/tdev.h) owns the layout once it exists;
// until then this file carries the same layout so the link layer can be
// built and tested on its own.
#ifndef ORVEL_HART_BLOCK_H
#define ORVEL_HART_BLOCK_H

#include <cstddef>
#include <cstdint>

#if __has_include("frame/tdev.h")
#include "frame/tdev.h"
#else

namespace orvel {

#pragma pack(push, 1)

struct THartVariable {
    int32_t present;
    float value;
    uint8_t unitCode;
    const char* unitText;
    int32_t lowerTrimSupported;
    int32_t upperTrimSupported;
    uint8_t trimUnit;
    float lowerTrimPoint;
    float upperTrimPoint;
    float trimGuidelines[5];
};

struct THartDev {
    uint32_t size;
    int32_t present;
    uint8_t longAddress[5];
    uint8_t reserved13[3];
    char modelName[100];
    char makerName[100];
    uint8_t reserved216[12];
    uint8_t lastDelimiter;
    uint8_t lastShortAddress;
    uint8_t lastLongAddress[5];
    uint8_t reserved235[3];
    uint8_t lastCommand;
    uint8_t responseCode;
    uint8_t deviceStatus;
    uint8_t replyData[80];
    uint8_t replyDataCount;
    uint8_t reserved322;
    const char* responseText;
    uint16_t deviceTypeCode;
    uint8_t requestPreambles;
    uint8_t universalRevision;
    uint8_t deviceRevision;
    uint8_t softwareRevision;
    uint8_t hardwareRevision;
    uint8_t signalingCode;
    uint8_t maxDeviceVariables;
    uint8_t flags;
    uint32_t deviceId;
    uint8_t responsePreambles;
    uint16_t configChangeCounter;
    uint8_t extendedStatus;
    uint16_t manufacturerCode16;
    uint16_t distributorCode16;
    uint8_t deviceProfile;
    int32_t variableCount;
    THartVariable variables[4];
    float loopCurrent;
    float percentOfRange;
    char tag[8];
    char descriptor[16];
    uint8_t reserved586[16];
    int16_t year;
    int16_t month;
    int16_t day;
    uint32_t sensorSerial;
    uint8_t sensorLimitsUnit;
    float upperSensorLimit;
    float lowerSensorLimit;
    float minimumSpan;
    uint8_t alarmSelection;
    uint8_t transferFunction;
    uint8_t rangeUnits;
    uint8_t writeProtect;
    uint8_t distributorCode;
    float upperRangeValue;
    float lowerRangeValue;
    float damping;
    uint8_t pollingAddress;
    uint8_t loopCurrentMode;
    uint8_t variableClasses[4];
    uint8_t outputType;
    uint8_t outputFlags;
    float outputValues[2];
    float outputCoefficients[2];
    char message[32];
    uint8_t reserved698[9];
    uint32_t magic;
};

#pragma pack(pop)

}  // namespace orvel

#endif

namespace orvel {

// Validity marks of a block; a block whose marks differ is never addressed.
constexpr uint32_t kHartBlockSize = static_cast<uint32_t>(sizeof(THartDev));
constexpr uint32_t kHartBlockMagic = 23163;

inline bool HartBlockValid(const THartDev* block) {
    return block != nullptr && block->size == kHartBlockSize && block->magic == kHartBlockMagic;
}

// Zeroes a block and gives it its marks and the 4-20 mA output assumption
// that holds until a command-128 reply says otherwise.
void HartResetBlock(THartDev* block);

}  // namespace orvel

#endif
