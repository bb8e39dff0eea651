// The byte-wise reply parser of the calibrator protocol. Pure: it is fed
// bytes and leaves the reply's address, error code and payload in its state;
// it does no I/O.
//
// A reply is '!', the address digits and ';', optionally '$', an error code
// and ';', then zero or more fields each ending in ';', the CRC (decimal) of
// everything after '!' up to the last ';', and CR.
#ifndef ORVEL_PROTOCOL_PARSER_H
#define ORVEL_PROTOCOL_PARSER_H

#include <cstddef>
#include <cstdint>

namespace orvel {

enum ReplyParserState : uint8_t {
    kReplyIdle = 0,
    kReplyAddressFirst,
    kReplyAddress,
    kReplyAfterAddress,
    kReplyErrorFirst,
    kReplyError,
    kReplyPayload,
};

// The parser's own failure (framing, checksum), in the error-code field.
constexpr uint8_t kReplyFramingError = 51;

// The parser's state. The host reads it through the shared record; its first
// byte is the error code of the last reply, so the field order is fixed.
struct TReplyParser {
    uint8_t errorCode;      // 0, the number after '$', or kReplyFramingError
    const char* errorText;  // Windows-1251 text of the last error field
    uint8_t address;        // the request address; replies overwrite it
    char* payloadStart;     // the reply text buffer
    char* cursor;           // next free byte in it
    int32_t payloadLength;  // of the last complete reply
    uint8_t state;          // ReplyParserState
    uint16_t crc;           // over the bytes since '!'
    uint16_t crcAtSeparator;
    uint16_t numberAfterSeparator;  // digits since the last ';', modulo 65536
    char* cursorAtSeparator;        // nullptr until the frame's first snapshot
    char* payloadLimit;             // one past the buffer's last byte
};

enum ReplyByteClass : uint8_t {
    kByteStart,      // '!'
    kByteNumber,     // '0'-'9' '+' '-' '.' 'E' 'e'
    kByteHexLetter,  // 'A'-'D' 'F' 'a'-'d' 'f'
    kByteSeparator,  // ';'
    kByteErrorMark,  // '$'
    kByteEnd,        // CR
    kBytePrintable,  // every other byte from 0x22 up, 0x80-0xFF included
    kByteControl,    // every other byte below 0x21, space included
};

ReplyByteClass ClassifyReplyByte(uint8_t byte);

// Gives the parser its text buffer (`capacity` bytes, at least 2) and resets
// it. The buffer is the parser's until the next init.
void ReplyParserInit(TReplyParser& parser, char* buffer, size_t capacity);

// Back to idle, ready for a new reply (done at every poll and every '!').
void ReplyParserReset(TReplyParser& parser);

// Feeds one byte; true when it completed a checksum-correct reply. The
// payload then ends with its last ';' and is zero-terminated.
bool ReplyParserStep(TReplyParser& parser, uint8_t byte);

// Feeds bytes until a reply completes. Returns the number of bytes taken,
// the completing CR included, or 0 when no reply completed.
size_t ReplyParserFeed(TReplyParser& parser, const uint8_t* bytes, size_t count);

}  // namespace orvel

#endif
