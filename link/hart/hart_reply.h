// HART replies: locating the frame in received bytes, checking it, and
// decoding its data into a device block. Pure functions: no I/O.
#ifndef ORVEL_HART_REPLY_H
#define ORVEL_HART_REPLY_H

#include <cstddef>
#include <cstdint>

#include "link/core/hart_block.h"

namespace orvel {

// Results of Hart_ParseReply besides 0 and a device's response code.
constexpr int kHartReplyMalformed = -1;    // nothing, no preamble, checksum
constexpr int kHartReplyShort = -2;        // fewer bytes than the frame needs
constexpr int kHartReplyNotIdentity = -2;  // command 0 without its 254

// Parses received bytes into `block`'s reply area and, when the checksum
// holds, decodes the data (Hart_DecodeReply). Returns 0 on success, the
// response code when the device refused, or a negative failure. Garbage and
// any number of 0xFF bytes may precede the frame; bytes after the checksum
// are ignored.
int Hart_ParseReply(const uint8_t* bytes, int count, THartDev* block);

// Decodes the data of the block's last reply by its command. With a non-zero
// response code only its text is set and the code is returned.
int Hart_DecodeReply(THartDev* block);

// True when `bytes` hold a whole frame as its header describes it (the
// checksum is not judged): a reader may stop waiting.
bool Hart_ReplyComplete(const uint8_t* bytes, size_t count);

// HART packed ASCII: every complete group of 3 bytes gives 4 characters; an
// incomplete last group is ignored; no terminator is written. At most
// `capacity` characters are written. Returns the number written.
size_t Hart_UnpackAscii(const uint8_t* in, size_t count, char* out, size_t capacity);

}  // namespace orvel

#endif
