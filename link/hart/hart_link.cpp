#include "link/hart/hart_link.h"

#include <cstdio>
#include <cstring>

#include "link/calibrator/calibrator_state.h"
#include "link/calibrator/protocol.h"
#include "link/calibrator/reply_wait.h"
#include "link/core/hart_block.h"
#include "link/core/notify.h"
#include "link/hart/hart_frame.h"
#include "link/hart/hart_reply.h"
#include "link/hart/hart_state_texts.h"
#include "link/hart/hart_tables.h"
#include "link/serial232/serial232.h"
#include "platform/platform.h"

namespace orvel {

namespace {

constexpr int kCalibratorSelectChannel = 5;

THartDev* g_current = nullptr;

// Bytes of the reply to the last request, gathered across reads. A reply is
// read once; a HART reply is far below the 255 bytes kept.
constexpr size_t kReplyCapacity = 255;
uint8_t g_reply[kReplyCapacity];
size_t g_replyCount = 0;

void ForgetReply() {
    g_replyCount = 0;
}

// Moves what the port has received into the reply bytes.
void GatherReply() {
    TComPort& port = *activePort;
    const int32_t n = ReadPortAsyncBin(port.handle, port.receiveBuffer, kReceiveBufferSize);
    if (n <= 0) return;
    size_t take = static_cast<size_t>(n);
    if (take > kReplyCapacity - g_replyCount) take = kReplyCapacity - g_replyCount;
    memcpy(g_reply + g_replyCount, port.receiveBuffer, take);
    g_replyCount += take;
}

int WriteHartFrame(const uint8_t* frame, int length) {
    SetPortMode(kLineModeHart);  // discards whatever the calibrator left unread
    ForgetReply();
    WritePortAsyncBin(activePort->handle, frame, length);
    return length;
}

int SendData(int command, const HartData& data) {
    uint8_t frame[kHartMaxRequestLength];
    const int length = Hart_BuildRequest(frame, sizeof frame, g_current, command, data);
    if (length < 0) return length;
    Dev().errorCode = 1;
    return WriteHartFrame(frame, length);
}

void Trace(const char* text) {
    DebugTraceAndOutput(text);
}

}  // namespace

THartDev* Hart_CurrentBlock() {
    return g_current;
}

void Hart_SelectChannel(int ch) {
    if (ch < 0 || ch > 3) return;
    TDev& dev = Dev();
    // The main port first: a HART task may start while the measurement
    // pass has the external module's port active, and its frames belong to
    // the calibrator's modem, never to the module.
    AddressCalibrator(kAddressChannelModule);
    g_current = &dev.hart[ch];
    dev.channelText = Hart_StateText(kStateChannel1 + ch);
    SendRequestInt(kCalibratorSelectChannel, ch);
}

int Hart_NextChannel() {
    TDev& dev = Dev();
    int ch = (dev.hartChannel >= 0 && dev.hartChannel <= 3) ? dev.hartChannel + 1 : 0;
    for (; ch <= 3; ++ch) {
        if (dev.channelStatus[ch] == 0 && dev.currentCheck[ch].included != 0) {
            dev.hartChannel = ch;
            Hart_SelectChannel(ch);
            return ch;
        }
    }
    return -1;
}

int Hart_SendCmd0Short(int pollingAddress) {
    uint8_t frame[kHartShortFrameLength];
    const int length = Hart_BuildShortCmd0(frame, sizeof frame, pollingAddress);
    if (length < 0) return length;
    return WriteHartFrame(frame, length);
}

int Hart_SendCmd(int command) {
    return SendData(command, HartNoData());
}

int Hart_SendCmdByte(int command, uint8_t value) {
    return SendData(command, HartByte(value));
}

int Hart_SendCmdTwoBytes(int command, uint8_t first, uint8_t second) {
    return SendData(command, HartTwoBytes(first, second));
}

int Hart_SendCmdFloat(int command, float value) {
    char text[64];
    snprintf(text, sizeof text, "HART Tx float\t%f", static_cast<double>(value));
    Trace(text);
    return SendData(command, HartFloat(value));
}

int Hart_SendCmdTwoFloats(int command, float first, float second) {
    char text[96];
    snprintf(text, sizeof text, "param1=%f\tparam2=%f", static_cast<double>(first),
             static_cast<double>(second));
    Trace(text);
    return SendData(command, HartTwoFloats(first, second));
}

int Hart_SendCmdByteTwoFloats(int command, uint8_t code, float first, float second) {
    char text[96];
    snprintf(text, sizeof text, "param2=%f\tparam3=%f", static_cast<double>(first),
             static_cast<double>(second));
    Trace(text);
    return SendData(command, HartByteTwoFloats(code, first, second));
}

int Hart_SendCmdThreeBytesFloat(int command, uint8_t first, uint8_t second, uint8_t third,
                                float value) {
    return SendData(command, HartThreeBytesFloat(first, second, third, value));
}

int Hart_ReadReply() {
    GatherReply();
    THartDev* block = g_current;
    const int result = Hart_ParseReply(g_reply, static_cast<int>(g_replyCount), block);
    ForgetReply();
    if (block == nullptr) return 0;
    if (block->responseCode != 0) Trace(Hart_ResponseText(block->lastCommand, block->responseCode));
    if (result == 0) {
        if (block->lastCommand == 128) DebugTraceHex("c128 rx: ", block->replyData, 10);
        return 1;
    }
    // A refusal is reported once the frame has proved itself (its text is
    // set only then); trim-zero refusals lead to the coefficient trim
    // instead of a dialog.
    if (block->responseCode != 0 && block->responseText != nullptr && block->lastCommand != 45) {
        TDev& dev = Dev();
        dev.errorCode = 2;
        dev.errorText = block->responseText;
        NotifyHost(kMsgChange, 0, 0);
    }
    return 0;
}

bool Hart_ReplyArrived() {
    GatherReply();
    return Hart_ReplyComplete(g_reply, g_replyCount);
}

void Hart_AwaitReply(Step reader, uint32_t waitMs) {
    AwaitReply(reader, waitMs, Hart_ReplyArrived);
}

bool Hart_StillWaiting() {
    return StillAwaitingReply();
}

}  // namespace orvel
