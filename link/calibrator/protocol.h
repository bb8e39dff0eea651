// The calibrator protocol on the active port: sending requests, polling for
// the reply, and reading the reply's fields.
//
// A step sends one request and schedules its successor a fixed time later,
// or reads as soon as ReplyArrived says the reply is complete (reply_wait.h);
// the successor polls. The parser keeps nothing from one poll to the next,
// so a reply must be wholly queued by then.
//
// The pure parts live beside this: protocol_crc.h (checksum),
// protocol_codec.h (encodings, request frame), protocol_parser.h (reply
// parser), protocol_fields.h (field accessors), protocol_errors.h (device
// error texts).
#ifndef ORVEL_PROTOCOL_H
#define ORVEL_PROTOCOL_H

#include <cstddef>
#include <cstdint>

#include "link/calibrator/protocol_parser.h"
#include "link/core/scheduler.h"

namespace orvel {

// Request addresses of the units.
constexpr int kAddressMainUnit = 1;
constexpr int kAddressChannelModule = 3;

// The library's one reply parser; the shared record points at it.
TReplyParser& ReplyParser();

// Gives the parser its buffer and points the shared record's replyParser at
// it. Called when the library loads; polling before it does it on its own.
void ProtocolInit();

// The address every request starts with. Each reply overwrites it with the
// replying unit's address.
void SetRequestAddress(int address);
uint8_t RequestAddress();

// Each sender first puts the active port into the calibrator line mode,
// then writes the frame and keeps it for ResendLastRequest. They return
// nonzero when the write succeeded, 0 when it failed or the request does not
// fit in the transmit buffer (nothing is then sent).
int32_t SendRequest(int command);                                           // "a;c;"
int32_t SendRequestText(int command, const char* data);                     // "a;c;data;"
int32_t SendRequestInt(int command, int32_t value);                         // "a;c;%d;"
int32_t SendRequestInt2(int command, int32_t first, int32_t second);        // "a;c;%d;%d;"
int32_t SendRequestFloat(int command, float value);                         // 8 hex digits
int32_t SendRequestBytes(int command, const uint8_t* bytes, size_t count);  // 2 hex digits a byte

// Writes the last request frame again, unchanged, in the calibrator line
// mode.
int32_t ResendLastRequest();

// The last request frame as written (for traces and tests).
const uint8_t* LastRequestFrame(size_t* length);

// 1 when the bytes now waiting on the active port hold a complete,
// checksum-correct reply from the unit addressed (any unit for address 0),
// else 0. Of several such replies the last counts: the earlier ones answer
// exchanges a newly started task abandoned. Everything read is consumed. A complete
// reply sets cRepeat back to 3; one carrying an error code also sends host
// message kind 12 with the code and traces "ZEPL Error".
int32_t PollReply();
// true when a complete, checksum-correct reply from the unit addressed has
// arrived on the active port since the last request went out; nothing is
// consumed, PollReply reads it as ever. Bytes that were there before the
// request cannot be its reply and are not looked at.
bool ReplyArrived();
// 1 only when PollReply succeeds and the reply carries no error code.
int32_t PollReplyOk();
// For steps that must not go on without a good reply: 1 on PollReplyOk;
// otherwise, while cRepeat allows, resends the last request and returns 0
// (the caller runs again); when it is used up starts `fail`, raises error
// notice `notice` and returns 0.
int32_t CheckReplyOrRetry(Step fail, int notice);

// The last complete reply: address/error code and payload (zero-terminated,
// ending with its last ';').
uint8_t ReplyErrorCode();
const char* ReplyPayload();
int32_t ReplyPayloadLength();

// Field accessors on the last complete reply; see protocol_fields.h.
int32_t ReplyFieldText(int index, char* dest, size_t size);
int32_t ReplyFieldInt(int index, int32_t* out);
int32_t ReplyFieldFloat(int index, float* out);
int32_t ReplyFieldHexFloat(int index, float* out);
int32_t ReplyFieldHexInt(int index, int32_t* out);

// Polls (PollReplyOk), then decodes the whole payload as hex into `out`:
// payload length ÷ 2 bytes, at most `capacity`. 0, or -1 when the poll
// fails or `out` is missing.
int32_t ReplyPayloadBytes(uint8_t* out, size_t capacity);

}  // namespace orvel

#endif
