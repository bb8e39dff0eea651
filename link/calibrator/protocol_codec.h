// Encodings of the calibrator protocol and the request frame. Pure: text
// and bytes in, text and bytes out.
//
// Floats travel as the 4 bytes of the IEEE-754 single in memory order
// (least significant first), each as two upper-case hex digits: 100.0 is
// "0000C842". Byte strings are two upper-case hex digits per byte.
#ifndef ORVEL_PROTOCOL_CODEC_H
#define ORVEL_PROTOCOL_CODEC_H

#include <cstddef>
#include <cstdint>

namespace orvel {

// Writes 2 × `count` hex digits and a zero byte; `out` must hold them.
void EncodeHexBytes(const uint8_t* bytes, size_t count, char* out);
// Writes 8 hex digits and a zero byte into `out` (9 bytes).
void EncodeHexFloat(float value, char* out);

// One byte from two hex digits; only '0'-'9' and 'A'-'F' count, any other
// character makes the pair 0xFF.
uint8_t DecodeHexPair(char high, char low);

// Decodes pairs of `text` (`length` characters) into `out`, at most `count`
// bytes; a pair the text does not complete leaves its byte as it was.
// Separators are not special (a pair holding ';' gives 0xFF). Returns the
// number of bytes written.
size_t DecodeHexText(const char* text, size_t length, uint8_t* out, size_t count);

// The request text "a;c;" or "a;c;data;" (address and command as their low
// byte). Returns its length, or -1 when it does not fit in `size` - 1.
int32_t BuildRequestText(int address, int command, const char* data, char* out, size_t size);

// The frame for a request text: 0xFF, ':', the text, its CRC in decimal and
// CR. Returns the frame's length, or -1 when it does not fit.
int32_t BuildRequestFrame(const char* text, size_t length, uint8_t* out, size_t size);

}  // namespace orvel

#endif
