// The HART link layer's I/O: routing the calibrator's modem to a channel,
// sending requests to the device of the current block, and reading replies.
//
// The calibrator carries the modem and switches it to one measuring channel
// on request; the same serial port then carries raw HART frames at 1200 baud
// with odd parity. Nothing here is retransmitted: the steps that call it
// decide about repeats.
#ifndef ORVEL_HART_LINK_H
#define ORVEL_HART_LINK_H

#include <cstdint>

#include "link/core/scheduler.h"
#include "orvel/tdev.h"

namespace orvel {

// The block of the channel selected last (nullptr before any selection).
THartDev* Hart_CurrentBlock();

// Makes block `ch` (0..3) current, sets the channel caption and asks the
// calibrator (measuring module, address 3) to route its modem to `ch`. The
// calibrator's acknowledgement is left to the calling step.
void Hart_SelectChannel(int ch);

// Selects the next channel after the current HART channel that is usable
// and included in the check; its index, or -1 when none is left.
int Hart_NextChannel();

// Command 0 in short form to a polling address (0..63). Frame length, or a
// negative builder result (nothing sent).
int Hart_SendCmd0Short(int pollingAddress);

// Long-form requests to the current block's device, one per data form.
// Each sets the library's error code to 1 first (a later good reply leaves
// it; a refusal replaces it). Frame length, or negative (nothing sent).
int Hart_SendCmd(int command);
int Hart_SendCmdByte(int command, uint8_t value);
int Hart_SendCmdTwoBytes(int command, uint8_t first, uint8_t second);
int Hart_SendCmdFloat(int command, float value);
int Hart_SendCmdTwoFloats(int command, float first, float second);
int Hart_SendCmdByteTwoFloats(int command, uint8_t code, float first, float second);
int Hart_SendCmdThreeBytesFloat(int command, uint8_t first, uint8_t second, uint8_t third,
                                float value);

// 1 when a whole, checksum-correct reply with response code 0 has been
// received and decoded into the current block, else 0. A refusal (non-zero
// response code) to any command but 45 raises error 2 with the response
// text and a refresh message.
int Hart_ReadReply();

// ---- reading a reply as soon as it is in ----------------------------------
// A step that would wait a fixed time for a reply instead calls
// Hart_AwaitReply(reader, wait): `reader` then runs from the next tick on and
// begins with `if (Hart_StillWaiting()) return 0;`, which holds it until the
// reply is complete or `wait` has passed since the request, whichever comes
// first (link/calibrator/reply_wait.h). What is sent, and in which order, is
// unchanged.
void Hart_AwaitReply(Step reader, uint32_t waitMs);
bool Hart_StillWaiting();

// true when the bytes gathered since the last request hold a whole HART
// reply; they stay for Hart_ReadReply.
bool Hart_ReplyArrived();

}  // namespace orvel

#endif
