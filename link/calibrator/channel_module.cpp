/*
 * Talks to the channel module in three chains of steps: reading the four signals with the relay
 * word, reading the channel status, and writing the sensor type. A step sends a request, names the
 * step that will take the reply, and returns. The signal read parks its values in g_signals until
 * the relay word has arrived too, and then fills the shared record and converts. Each chain first
 * addresses the module and leaves through its own continuation pair.
 */
#include "link/calibrator/channel_module.h"

#include <cstring>

#include "link/calibrator/calibrator_state.h"
#include "link/calibrator/calibrator_steps.h"
#include "link/calibrator/protocol.h"
#include "link/calibrator/protocol_codec.h"
#include "link/calibrator/reply_retry.h"
#include "link/calibrator/reply_wait.h"
#include "link/core/scheduler.h"
#include "link/core/tasks.h"
#include "orvel/tdev.h"

namespace orvel {

namespace {

enum ModuleCommand : int {
    kModulePresence = 0,
    kModuleRelays = 1,
    kModuleOpen = 40,
    kModuleSetAddress = 41,
    kModuleRead = 42,
    kModuleWrite = 43,
    kModuleFinish = 44,
};

// The module's memory as the library uses it.
constexpr int kSignalsAddress = 16;
constexpr int kSignalsBytes = 16;
constexpr int kStatusAddress = 56;
constexpr int kStatusBytes = 2;
constexpr int kSensorTypeAddress = 35;
constexpr int kRelayWordData = 10;

// The signals of the read in progress.
float g_signals[4];

const StepNames kNames{
    {Velt_StartRead, "Velt_StartRead"},
    {Velt_Read_1, "Velt_Read_1"},
    {Velt_Read_2, "Velt_Read_2"},
    {Velt_Read_3, "Velt_Read_3"},
    {Velt_Read_4, "Velt_Read_4"},
    {Velt_ReadErrorOpenFile, "Velt_ReadErrorOpenFile"},
    {Velt_ReadErrorSetAdr, "Velt_ReadErrorSetAdr"},
    {Velt_ReadError_RqErr, "Velt_ReadError_RqErr"},
    {Velt_DataToDev, "Velt_DataToDev"},
    {measChDataToDev, "measChDataToDev"},
    {relayDataToDev, "relayDataToDev"},
    {Velt_ReadError_AcErr, "Velt_ReadError_AcErr"},
    {Velt_repErr, "Velt_repErr"},
    {SetSensorType, "SetSensorType"},
    {SetSensorType_1, "SetSensorType_1"},
    {SetSensorType_2, "SetSensorType_2"},
    {SetSensorType_3, "SetSensorType_3"},
    {SetSensorType_4, "SetSensorType_4"},
};

// A good reply, where a reply with a device error code counts as missing
// (and does not renew the retries).
bool PollGood() {
    const RetryGuard guard;
    if (PollReplyOk() != 0) return true;
    guard.Rejected();
    return false;
}

}  // namespace

// Every type except current shares the second template. The type's low byte is written over byte 0
// after decoding, so the record carries the requested code whichever template was used.
void BuildSensorTypeRecord(int32_t type, uint8_t (&record)[23]) {
    static const char kCurrent[] = "08000000C8420000C84200000000000070420000C84128";
    static const char kOther[] = "000C0000C84200007A4400000000000070420000C8416A";
    const char* hex = type == kSensorTypeCurrent ? kCurrent : kOther;
    std::memset(record, 0, sizeof record);
    DecodeHexText(hex, std::strlen(hex), record, sizeof record);
    record[0] = static_cast<uint8_t>(type & 0xFF);
}

int32_t Velt_StartRead() {
    AddressCalibrator(kAddressChannelModule);
    SendRequestInt(kModuleOpen, 1);
    AwaitReply(Velt_Read_1, 100, ReplyArrived);
    return 0;
}

int32_t Velt_Read_1() {
    // Returning without naming another step keeps this one current, so it is called again while
    // the reply is outstanding.
    if (StillAwaitingReply()) return 0;
    if (!PollGood()) return Velt_repErr();
    SendRequestInt2(kModuleSetAddress, kSignalsAddress, 0);
    cRepeat = 3;
    AwaitReply(Velt_Read_2, 100, ReplyArrived);
    return 0;
}

int32_t Velt_Read_2() {
    if (StillAwaitingReply()) return 0;
    if (!PollGood()) return Velt_repErr();
    SendRequestInt(kModuleRead, kSignalsBytes);
    AwaitReply(Velt_Read_3, 110, ReplyArrived);
    return 0;
}

int32_t Velt_Read_3() {
    if (StillAwaitingReply()) return 0;
    TDev& dev = Dev();
    const RetryGuard guard;
    uint8_t bytes[kSignalsBytes] = {};
    // A longer payload than asked for is taken up to the 16 bytes; the rest
    // is ignored.
    ReplyPayloadBytes(bytes, sizeof bytes);
    float signals[4];
    // Copied rather than cast, because a byte array need not be aligned for floats. The values are
    // taken in the host's own byte order.
    std::memcpy(signals, bytes, sizeof signals);
    // The buffer starts zeroed, so a reply that delivers no bytes fails the same test as four zero
    // signals. One nonzero signal is enough to pass.
    if (signals[0] == 0 && signals[1] == 0 && signals[2] == 0 && signals[3] == 0) {
        guard.Rejected();
        dev.missedReplies += 1;
        // Repeated, the step stays current and polls once the repeated
        // reply has had the time the first one had.
        if (!RetryOrFail({.delayMs = 110, .resend = true})) {
            // With the retries used up the chain still continues through ok, not fail; the cleared
            // flag is what tells later code that the signals are not usable.
            dev.channelDataValid = 0;
            ScheduleStep(Pairs().channelRead.ok, 150);
        }
        return 0;
    }
    // Kept out of the record until the relay word is in, so a read that fails in the next step
    // leaves the earlier signals there untouched.
    std::memcpy(g_signals, signals, sizeof g_signals);
    SendRequestInt(kModuleRelays, kRelayWordData);
    AwaitReply(Velt_Read_4, 80, ReplyArrived);
    return 0;
}

int32_t Velt_Read_4() {
    if (StillAwaitingReply()) return 0;
    TDev& dev = Dev();
    if (!PollGood()) return Velt_repErr();
    int32_t word = dev.relayWord;
    // If the field can't be read, the previous word stays, no relay change is recorded, and the
    // read still counts as good.
    if (ReplyFieldInt(0, &word) == 0) dev.relayWord = word;
    // The signals of this read are valid from here on: the conversion
    // depends on it, not on how an earlier read ended.
    dev.channelDataValid = 1;
    Velt_DataToDev();
    StartStep(Pairs().channelRead.ok);
    return 0;
}

// Steps call this directly instead of scheduling it, so the step that gets repeated is the one
// that found the bad reply.
int32_t Velt_repErr() {
    TDev& dev = Dev();
    dev.repeatedRequests += 1;
    // Repeated, the calling step stays current and runs again then.
    if (RetryOrFail({.fail = Pairs().channelRead.fail, .delayMs = 200, .resend = true})) return 0;
    // Reached only when no retry is left, so a single lost reply does not make the module look
    // absent.
    dev.channelDataValid = 0;
    dev.moduleFitted = 0;
    return 0;
}

int32_t Velt_DataToDev() {
    TDev& dev = Dev();
    int32_t healthy = 0;
    // Status 0 means healthy: 0, 0, 1, 0 gives 3. The record starts with every status at 1, so no
    // channel counts until a status read has succeeded.
    for (uint8_t status : dev.channelStatus) healthy += status == 0 ? 1 : 0;
    dev.healthyChannels = healthy;
    for (int i = 0; i < 4; ++i) dev.channelSignal[i] = g_signals[i];
    // Dial gauge mode skips only the conversion; the raw signals are stored and the relays
    // followed in either mode.
    if (dev.dialGaugeMode == 0) measChDataToDev();
    relayDataToDev();
    return 0;
}

int32_t measChDataToDev() {
    TDev& dev = Dev();
    if (dev.channelDataValid != 0) ConvertChannels(dev);
    return 0;
}

int32_t relayDataToDev() {
    TDev& dev = Dev();
    CalibratorState& state = Calibrator();
    // The record starts zeroed, so comparing the first word with it would log every set bit as a
    // relay that had just released. The active flags are therefore first filled by the second
    // read.
    if (!state.relayWordSeen) {
        state.relayWordSeen = true;
        dev.relayWordBefore = dev.relayWord;
        return 0;
    }
    ApplyRelayWord(dev, dev.relayWord, dev.relayWordBefore);
    // Must follow ApplyRelayWord, which needs the old word to find the changes. Differences above
    // the low 8 bits don't count.
    if (((dev.relayWord ^ dev.relayWordBefore) & 0xFF) != 0) dev.relayWordBefore = dev.relayWord;
    return 0;
}

int32_t Velt_ReadErrorOpenFile() {
    AddressCalibrator(kAddressChannelModule);
    SendRequestInt(kModuleOpen, 1);
    AwaitReply(Velt_ReadErrorSetAdr, 200, ReplyArrived);
    return 0;
}

int32_t Velt_ReadErrorSetAdr() {
    if (StillAwaitingReply()) return 0;
    if (!PollGood()) {
        // Unlike the signal read, which resends and stays on its step, a failed open goes back to
        // the step that sends it.
        RetryOrFail({.retry = Velt_ReadErrorOpenFile, .fail = Pairs().channelErrorRead.fail});
        return 0;
    }
    SendRequestInt2(kModuleSetAddress, kStatusAddress, 0);
    AwaitReply(Velt_ReadError_RqErr, 200, ReplyArrived);
    return 0;
}

int32_t Velt_ReadError_RqErr() {
    if (StillAwaitingReply()) return 0;
    if (!PollGood()) {
        RetryOrFail({.retry = Velt_ReadErrorSetAdr, .fail = Pairs().channelErrorRead.fail});
        return 0;
    }
    SendRequestInt(kModuleRead, kStatusBytes);
    AwaitReply(Velt_ReadError_AcErr, 200, ReplyArrived);
    return 0;
}

int32_t Velt_ReadError_AcErr() {
    if (StillAwaitingReply()) return 0;
    TDev& dev = Dev();
    const RetryGuard guard;
    uint8_t bytes[kStatusBytes] = {};
    if (ReplyPayloadBytes(bytes, sizeof bytes) != 0) {
        guard.Rejected();
        RetryOrFail({.retry = Velt_ReadError_RqErr, .fail = Pairs().channelErrorRead.fail});
        return 0;
    }
    // Low byte first, two bits per channel from bit 0 up. Bytes 0x24 and 0x00 give statuses 0, 1,
    // 2, 0, so the second byte does not affect the four channels.
    const uint16_t word = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    for (int i = 0; i < 4; ++i) dev.channelStatus[i] = static_cast<uint8_t>((word >> (2 * i)) & 3u);
    ScheduleStep(Pairs().channelErrorRead.ok, 1);
    return 0;
}

// This chain uses fixed 200 ms waits and no retries: a missing reply to the presence or address
// request ends it through fail.
int32_t SetSensorType() {
    AddressCalibrator(kAddressChannelModule);
    SendRequest(kModulePresence);
    ScheduleStep(SetSensorType_1, 200);
    return 0;
}

int32_t SetSensorType_1() {
    if (PollReplyOk() == 0) {
        StartStep(Pairs().sensorType.fail);
        return 0;
    }
    SendRequestInt2(kModuleSetAddress, kSensorTypeAddress, 0);
    ScheduleStep(SetSensorType_2, 200);
    return 0;
}

int32_t SetSensorType_2() {
    if (PollReplyOk() == 0) {
        StartStep(Pairs().sensorType.fail);
        return 0;
    }
    uint8_t record[23];
    // The input mode is read when the record is built, so a change made by the host since the task
    // started is the one sent.
    BuildSensorTypeRecord(Dev().inputMode, record);
    SendRequestBytes(kModuleWrite, record, sizeof record);
    ScheduleStep(SetSensorType_3, 200);
    return 0;
}

int32_t SetSensorType_3() {
    // Replies to the write and to the finish request are polled but not judged; from here on the
    // task ends through ok.
    PollReply();
    SendRequestInt(kModuleFinish, 0);
    ScheduleStep(SetSensorType_4, 200);
    return 0;
}

int32_t SetSensorType_4() {
    PollReply();
    StartStep(Pairs().sensorType.ok);
    return 0;
}

}  // namespace orvel
