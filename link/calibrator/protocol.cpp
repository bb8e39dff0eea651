#include "link/calibrator/protocol.h"

#include <cstdio>
#include <cstring>

#include "link/calibrator/protocol_codec.h"
#include "link/calibrator/protocol_fields.h"
#include "link/calibrator/reply_retry.h"
#include "link/core/notify.h"
#include "link/serial232/serial232.h"
#include "orvel/tdev.h"

namespace orvel {
namespace {

constexpr const char* kDeviceErrorTrace = "ZEPL Error";
// Requests are short; the longest is the settings text of command 17.
constexpr size_t kTxFrameSize = 1024;
constexpr size_t kRequestTextSize = kTxFrameSize - 8;

TReplyParser parser = {};
char payloadBuffer[kReceiveBufferSize];

uint8_t txFrame[kTxFrameSize] = {0xFF, ':'};
size_t txLength = 0;

TReplyParser& Ready() {
    if (parser.payloadStart == nullptr) ProtocolInit();
    return parser;
}

// Where on the active port the reply to the last request can begin: the
// bytes that had arrived before it went out answer something older.
ComHandle requestPort = kNoHandle;
int32_t bytesBeforeRequest = 0;

void MarkRequest() {
    requestPort = activePort->handle;
    const int32_t held = PeekPortAsyncBin(requestPort, nullptr);
    bytesBeforeRequest = held > 0 ? held : 0;
}

int32_t WriteFrame() {
    SetPortMode(kLineModeCalibrator);
    MarkRequest();
    return WritePortAsyncBin(activePort->handle, txFrame, static_cast<int32_t>(txLength));
}

int32_t Send(int command, const char* data) {
    char text[kRequestTextSize];
    const int32_t length = BuildRequestText(Ready().address, command, data, text, sizeof text);
    if (length < 0) return 0;
    // The frame is built aside so that a request too long for the buffer
    // leaves the last frame intact for ResendLastRequest.
    uint8_t frame[kTxFrameSize];
    const int32_t total = BuildRequestFrame(text, static_cast<size_t>(length), frame, sizeof frame);
    if (total < 0) return 0;
    memcpy(txFrame, frame, static_cast<size_t>(total));
    txLength = static_cast<size_t>(total);
    return WriteFrame();
}

}  // namespace

TReplyParser& ReplyParser() {
    return Ready();
}

void ProtocolInit() {
    const uint8_t address = parser.address;
    ReplyParserInit(parser, payloadBuffer, sizeof payloadBuffer);
    parser.address = address;
    Dev().replyParser = &parser;
}

void SetRequestAddress(int address) {
    Ready().address = static_cast<uint8_t>(address);
}

uint8_t RequestAddress() {
    return Ready().address;
}

int32_t SendRequest(int command) {
    return Send(command, nullptr);
}

int32_t SendRequestText(int command, const char* data) {
    return Send(command, data);
}

int32_t SendRequestInt(int command, int32_t value) {
    char data[16];
    snprintf(data, sizeof data, "%d", static_cast<int>(value));
    return Send(command, data);
}

int32_t SendRequestInt2(int command, int32_t first, int32_t second) {
    char data[32];
    snprintf(data, sizeof data, "%d;%d", static_cast<int>(first), static_cast<int>(second));
    return Send(command, data);
}

int32_t SendRequestFloat(int command, float value) {
    char data[9];
    EncodeHexFloat(value, data);
    return Send(command, data);
}

int32_t SendRequestBytes(int command, const uint8_t* bytes, size_t count) {
    char data[kRequestTextSize];
    if (bytes == nullptr && count > 0) return 0;
    if (2 * count + 1 > sizeof data) return 0;
    EncodeHexBytes(bytes, count, data);
    return Send(command, data);
}

int32_t ResendLastRequest() {
    return WriteFrame();
}

const uint8_t* LastRequestFrame(size_t* length) {
    if (length != nullptr) *length = txLength;
    return txFrame;
}

int32_t PollReply() {
    TReplyParser& p = Ready();
    const uint8_t addressed = p.address;
    const int32_t n =
        ReadPortAsyncBin(activePort->handle, activePort->receiveBuffer, kReceiveBufferSize);
    bytesBeforeRequest = 0;  // read now; whatever comes next is newer
    ReplyParserReset(p);
    if (n <= 0) return 0;
    const uint8_t* bytes = activePort->receiveBuffer;
    const size_t count = static_cast<size_t>(n);
    // A task started in the middle of an exchange leaves that exchange's
    // reply on the line ahead of the one asked for now, possibly from another
    // unit (the channel module's reply read as the pressure). The reply to
    // the latest request is the last one from the unit addressed; address 0
    // asks whoever listens.
    size_t chosen = count;
    for (size_t from = 0; from < count;) {
        const size_t used = ReplyParserFeed(p, bytes + from, count - from);
        if (used == 0) break;
        if (addressed == 0 || p.address == addressed) chosen = from;
        p.address = addressed;
        from += used;
    }
    const uint8_t fault = p.errorCode == kReplyFramingError ? kReplyFramingError : 0;
    ReplyParserReset(p);
    p.address = addressed;
    if (chosen == count) {
        p.errorCode = fault;  // a garbled frame says so; nothing of it is readable
        return 0;
    }
    ReplyParserFeed(p, bytes + chosen, count - chosen);
    cRepeat = 3;
    if (p.errorCode != 0) {
        NotifyHost(kMsgDeviceError, p.errorCode, 0);
        DebugTraceAndOutput(kDeviceErrorTrace);
    }
    return 1;
}

bool ReplyArrived() {
    const uint8_t* bytes = nullptr;
    const int32_t n = PeekPortAsyncBin(activePort->handle, &bytes);
    if (n <= 0 || activePort->handle != requestPort) return false;
    const uint8_t addressed = Ready().address;
    // A parser of its own: the shared one is the host's view of the last
    // reply and changes only when a step polls.
    static char text[kReceiveBufferSize];
    TReplyParser look = {};
    ReplyParserInit(look, text, sizeof text);
    const auto count = static_cast<size_t>(n);
    size_t from = bytesBeforeRequest < n ? static_cast<size_t>(bytesBeforeRequest) : count;
    while (from < count) {
        look.address = addressed;
        const size_t used = ReplyParserFeed(look, bytes + from, count - from);
        if (used == 0) return false;
        if (addressed == 0 || look.address == addressed) return true;
        from += used;
    }
    return false;
}

int32_t PollReplyOk() {
    return PollReply() != 0 && parser.errorCode == 0 ? 1 : 0;
}

// The shortest wait the HART steps give a calibrator acknowledgement after
// the first request.
constexpr uint32_t kResentAckWaitMs = 200;

int32_t CheckReplyOrRetry(Step fail, int notice) {
    if (PollReplyOk() != 0) return 1;
    // Repeated, the caller stays current and polls again once the resent
    // request's reply has had its time: polled on the next tick, a 9600-baud
    // acknowledgement is not complete yet, the poll throws its first bytes
    // away, and one lost acknowledgement would spend every repetition.
    if (!RetryOrFail(
            {.fail = fail, .delayMs = kResentAckWaitMs, .count = kHartAckRetries, .resend = true}))
        NotifyError(notice);
    return 0;
}

uint8_t ReplyErrorCode() {
    return Ready().errorCode;
}

const char* ReplyPayload() {
    return Ready().payloadStart;
}

int32_t ReplyPayloadLength() {
    return Ready().payloadLength;
}

namespace {
size_t Length() {
    return static_cast<size_t>(Ready().payloadLength);
}
}  // namespace

int32_t ReplyFieldText(int index, char* dest, size_t size) {
    return PayloadFieldText(ReplyPayload(), Length(), index, dest, size);
}

int32_t ReplyFieldInt(int index, int32_t* out) {
    return PayloadFieldInt(ReplyPayload(), Length(), index, out);
}

int32_t ReplyFieldFloat(int index, float* out) {
    return PayloadFieldFloat(ReplyPayload(), Length(), index, out);
}

int32_t ReplyFieldHexFloat(int index, float* out) {
    return PayloadFieldHexFloat(ReplyPayload(), Length(), index, out);
}

int32_t ReplyFieldHexInt(int index, int32_t* out) {
    return PayloadFieldHexInt(ReplyPayload(), Length(), index, out);
}

int32_t ReplyPayloadBytes(uint8_t* out, size_t capacity) {
    if (out == nullptr) return -1;
    if (PollReplyOk() == 0) return -1;
    const size_t count = Length() / 2 < capacity ? Length() / 2 : capacity;
    DecodeHexText(ReplyPayload(), Length(), out, count);
    return 0;
}

}  // namespace orvel
