#include "link/hart/hart_reply.h"

#include <cstddef>
#include <cstring>

#include "link/hart/hart_frame.h"
#include "link/hart/hart_record_text.h"
#include "link/hart/hart_tables.h"

namespace orvel {

namespace {

constexpr uint8_t kLongAddressBit = 0x80;
constexpr size_t kLongHeaderMinimum = 10;  // delimiter, 5 address bytes, command, count, 2 status
constexpr size_t kShortHeader = 4;         // delimiter, address, command, count
constexpr size_t kLongHeader = 8;

// Index of the delimiter: after any garbage, the first run of 0xFF ends.
// Returns count when there is none.
size_t FindDelimiter(const uint8_t* bytes, size_t count) {
    size_t i = 0;
    while (i < count && bytes[i] != 0xFF) ++i;
    while (i < count && bytes[i] == 0xFF) ++i;
    return i;
}

// The reply area: lastDelimiter through responseText.
void ClearReplyArea(THartDev* block) {
    char* first = reinterpret_cast<char*>(&block->lastDelimiter);
    char* last = reinterpret_cast<char*>(&block->responseText) + sizeof block->responseText;
    memset(first, 0, static_cast<size_t>(last - first));
}

void DecodeIdentity(THartDev* block) {
    const uint8_t* d = block->replyData;
    block->deviceTypeCode = static_cast<uint16_t>(d[1] * 256 + d[2]);
    block->requestPreambles = d[3];
    block->universalRevision = d[4];
    block->deviceRevision = d[5];
    block->softwareRevision = d[6];
    block->hardwareRevision = static_cast<uint8_t>(d[7] >> 3);
    block->signalingCode = static_cast<uint8_t>(d[7] & 0x07);
    block->flags = d[8];
    block->deviceId = HartGetU24(d + 9);
    // HART 7 devices append their extended identity.
    if (block->replyDataCount >= 21 && block->universalRevision >= 7) {
        block->responsePreambles = d[12];
        block->maxDeviceVariables = d[13];
        block->variableCount = d[13];
        block->configChangeCounter = HartGetU16(d + 14);
        block->extendedStatus = d[16];
        block->manufacturerCode16 = HartGetU16(d + 17);
        block->distributorCode16 = HartGetU16(d + 19);
        block->deviceProfile = d[21];
    }
    // The unique identifier is 38 bits: the manufacturer code's low six bits,
    // the device type and the device ID. Bit 7 of the first byte is the
    // master bit (primary master) and bit 6 the burst-mode bit, which a
    // master never sets, so a code of 64 or above loses its top bits here
    // (deviceTypeCode keeps the code as received).
    block->longAddress[0] = static_cast<uint8_t>((d[1] & 0x3F) | 0x80);
    block->longAddress[1] = d[2];
    block->longAddress[2] = d[9];
    block->longAddress[3] = d[10];
    block->longAddress[4] = d[11];
    Hart_DeviceTypeNames(block->deviceTypeCode);
    HartRecordText(Hart_ModelText(), block->modelName, sizeof block->modelName);
    HartRecordText(Hart_MakerText(), block->makerName, sizeof block->makerName);
}

void DecodeDynamicVariables(THartDev* block) {
    const uint8_t* d = block->replyData;
    block->variableCount = (static_cast<int>(block->replyDataCount) - 9) / 4 + 1;
    for (THartVariable& variable : block->variables) variable.present = 0;
    block->loopCurrent = HartGetFloat(d);
    for (int k = 0; k < block->variableCount && k < 4; ++k) {
        const uint8_t* v = d + 4 + 5 * k;
        block->variables[k].present = 1;
        block->variables[k].unitCode = v[0];
        block->variables[k].unitText = Hart_UnitText(v[0]);
        block->variables[k].value = HartGetFloat(v + 1);
    }
}

void DecodeTrimPoints(THartDev* block) {
    const uint8_t* d = block->replyData;
    if (d[0] > 3) return;  // no variable record for that device variable
    THartVariable& variable = block->variables[d[0]];
    variable.trimUnit = d[1];
    variable.lowerTrimPoint = HartGetFloat(d + 2);
    variable.upperTrimPoint = HartGetFloat(d + 6);
}

void DecodeTrimGuidelines(THartDev* block) {
    const uint8_t* d = block->replyData;
    if (d[0] > 3) return;
    THartVariable& variable = block->variables[d[0]];
    const uint8_t support = d[1];
    variable.lowerTrimSupported = (support == 1 || support == 3) ? 1 : 0;
    variable.upperTrimSupported = (support == 2 || support == 3) ? 1 : 0;
    variable.trimUnit = d[2];
    for (int i = 0; i < 5; ++i) variable.trimGuidelines[i] = HartGetFloat(d + 3 + 4 * i);
}

}  // namespace

size_t Hart_UnpackAscii(const uint8_t* in, size_t count, char* out, size_t capacity) {
    if (in == nullptr || out == nullptr) return 0;
    size_t written = 0;
    for (size_t i = 0; i + 3 <= count; i += 3) {
        const uint32_t group = (static_cast<uint32_t>(in[i]) << 16) |
                               (static_cast<uint32_t>(in[i + 1]) << 8) | in[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) {
            if (written == capacity) return written;
            uint8_t c = static_cast<uint8_t>((group >> shift) & 0x3F);
            if (c < 0x20) c = static_cast<uint8_t>(c + 0x40);
            out[written++] = static_cast<char>(c);
        }
    }
    return written;
}

int Hart_DecodeReply(THartDev* block) {
    if (block == nullptr) return kHartReplyMalformed;
    if (block->responseCode != 0) {
        block->responseText = Hart_ResponseText(block->lastCommand, block->responseCode);
        return block->responseCode;
    }
    block->responseText = nullptr;
    const uint8_t* d = block->replyData;
    switch (block->lastCommand) {
        case 0:
            if (d[0] != 254) return kHartReplyNotIdentity;
            DecodeIdentity(block);
            break;
        case 1:
            block->variables[0].unitCode = d[0];
            block->variables[0].unitText = Hart_UnitText(d[0]);
            block->variables[0].value = HartGetFloat(d + 1);
            break;
        case 2:
            block->loopCurrent = HartGetFloat(d);
            block->percentOfRange = HartGetFloat(d + 4);
            break;
        case 3:
            DecodeDynamicVariables(block);
            break;
        case 6:
        case 7:
            block->pollingAddress = d[0];
            block->loopCurrentMode = d[1];
            break;
        case 8:
            memcpy(block->variableClasses, d, sizeof block->variableClasses);
            break;
        case 12:
            Hart_UnpackAscii(d, block->replyDataCount, block->message, sizeof block->message);
            break;
        case 13:
            Hart_UnpackAscii(d, 6, block->tag, sizeof block->tag);
            Hart_UnpackAscii(d + 6, 12, block->descriptor, sizeof block->descriptor);
            block->day = d[18];
            block->month = d[19];
            block->year = static_cast<int16_t>(d[20] + 1900);
            break;
        case 14:
            block->sensorSerial = HartGetU24(d);
            block->sensorLimitsUnit = d[3];
            block->upperSensorLimit = HartGetFloat(d + 4);
            block->lowerSensorLimit = HartGetFloat(d + 8);
            block->minimumSpan = HartGetFloat(d + 12);
            break;
        case 15:
            block->alarmSelection = d[0];
            block->transferFunction = d[1];
            block->rangeUnits = d[2];
            block->upperRangeValue = HartGetFloat(d + 3);
            block->lowerRangeValue = HartGetFloat(d + 7);
            block->damping = HartGetFloat(d + 11);
            block->writeProtect = d[15];
            block->distributorCode = d[16];
            block->variables[0].unitText = Hart_UnitText(block->rangeUnits);
            break;
        case 34:
            block->damping = HartGetFloat(d);
            break;
        case 35:
            block->rangeUnits = d[0];
            block->upperRangeValue = HartGetFloat(d + 1);
            block->lowerRangeValue = HartGetFloat(d + 5);
            break;
        case 40:
        case 45:
        case 46:
            block->loopCurrent = HartGetFloat(d);
            break;
        case 44:
            block->variables[0].unitCode = d[0];
            block->rangeUnits = d[0];
            break;
        case 47:
            block->transferFunction = d[0];
            break;
        case 80:
            DecodeTrimPoints(block);
            break;
        case 81:
            DecodeTrimGuidelines(block);
            break;
        case 122:
            block->outputCoefficients[0] = HartGetFloat(d);
            block->outputCoefficients[1] = HartGetFloat(d + 4);
            break;
        case 128:
            block->outputType = d[0];
            block->outputFlags = d[1];
            block->outputValues[0] = HartGetFloat(d + 2);
            block->outputValues[1] = HartGetFloat(d + 6);
            break;
        default:
            break;  // accepted, nothing kept
    }
    return 0;
}

int Hart_ParseReply(const uint8_t* bytes, int count, THartDev* block) {
    if (bytes == nullptr || block == nullptr || count <= 0) return kHartReplyMalformed;
    ClearReplyArea(block);
    const size_t total = static_cast<size_t>(count);
    const size_t start = FindDelimiter(bytes, total);
    if (start >= total) return kHartReplyMalformed;
    const uint8_t* frame = bytes + start;
    const size_t available = total - start;

    const uint8_t delimiter = frame[0];
    block->lastDelimiter = delimiter;
    size_t header;
    if (delimiter & kLongAddressBit) {
        if (available < kLongHeaderMinimum) return kHartReplyMalformed;
        memcpy(block->lastLongAddress, frame + 1, 5);
        header = kLongHeader;
    } else {
        if (available < kShortHeader) return kHartReplyShort;
        block->lastShortAddress = static_cast<uint8_t>(frame[1] & 0x0F);
        header = kShortHeader;
    }
    block->lastCommand = frame[header - 2];
    // The count includes the two status bytes; a count below 2 wraps and
    // then asks for more bytes than any reply carries.
    const uint8_t dataCount = static_cast<uint8_t>(frame[header - 1] - 2);
    block->replyDataCount = dataCount;
    const size_t needed = header + 2 + dataCount + 1;
    if (available < needed) return kHartReplyShort;
    // More data than the block keeps is refused rather than cut.
    if (dataCount > sizeof block->replyData) return kHartReplyShort;

    block->responseCode = frame[header];
    block->deviceStatus = frame[header + 1];
    memcpy(block->replyData, frame + header + 2, dataCount);
    const size_t checked = header + 2 + dataCount;
    if (Hart_Checksum(frame, checked) != frame[checked]) return kHartReplyMalformed;
    return Hart_DecodeReply(block);
}

bool Hart_ReplyComplete(const uint8_t* bytes, size_t count) {
    if (bytes == nullptr) return false;
    const size_t start = FindDelimiter(bytes, count);
    if (start >= count) return false;
    const uint8_t* frame = bytes + start;
    const size_t available = count - start;
    const size_t header = (frame[0] & kLongAddressBit) ? kLongHeader : kShortHeader;
    if (available < header) return false;
    const uint8_t dataCount = static_cast<uint8_t>(frame[header - 1] - 2);
    return available >= header + 2 + dataCount + 1;
}

}  // namespace orvel
