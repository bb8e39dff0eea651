#include "link/calibrator/protocol_parser.h"

#include <array>

#include "link/calibrator/protocol_crc.h"
#include "link/calibrator/protocol_errors.h"

namespace orvel {
namespace {

constexpr std::array<ReplyByteClass, 256> MakeClasses() {
    std::array<ReplyByteClass, 256> classes{};
    for (unsigned b = 0; b < 256; ++b) classes[b] = b < 0x21 ? kByteControl : kBytePrintable;
    for (unsigned b = '0'; b <= '9'; ++b) classes[b] = kByteNumber;
    for (unsigned char b : {'+', '-', '.', 'E', 'e'}) classes[b] = kByteNumber;
    for (unsigned char b : {'A', 'B', 'C', 'D', 'F', 'a', 'b', 'c', 'd', 'f'})
        classes[b] = kByteHexLetter;
    classes['!'] = kByteStart;
    classes[';'] = kByteSeparator;
    classes['$'] = kByteErrorMark;
    classes['\r'] = kByteEnd;
    return classes;
}

constexpr std::array<ReplyByteClass, 256> kClasses = MakeClasses();

bool Fail(TReplyParser& p) {
    p.errorCode = kReplyFramingError;
    p.state = kReplyIdle;
    return false;
}

// Keeps one byte free behind the text for the terminating zero.
bool Store(TReplyParser& p, uint8_t byte) {
    if (p.cursor + 1 >= p.payloadLimit) return false;
    *p.cursor++ = static_cast<char>(byte);
    return true;
}

void Snapshot(TReplyParser& p) {
    p.crcAtSeparator = p.crc;
    p.cursorAtSeparator = p.cursor;
    p.numberAfterSeparator = 0;
}

bool Complete(TReplyParser& p) {
    p.state = kReplyIdle;
    *p.cursorAtSeparator = 0;
    p.payloadLength = static_cast<int32_t>(p.cursorAtSeparator - p.payloadStart);
    return true;
}

bool Payload(TReplyParser& p, uint8_t byte, ReplyByteClass cls) {
    switch (cls) {
        case kByteNumber:
            if (!Store(p, byte)) return Fail(p);
            p.numberAfterSeparator =
                static_cast<uint16_t>(p.numberAfterSeparator * 10 + (byte - '0'));
            return false;
        case kByteHexLetter:
        case kBytePrintable:
            if (!Store(p, byte)) return Fail(p);
            return false;
        case kByteSeparator:
            if (!Store(p, byte)) return Fail(p);
            Snapshot(p);
            return false;
        case kByteEnd:
            // A frame with no ';' after its address has nothing the
            // checksum could be compared against.
            if (p.cursorAtSeparator == nullptr || p.numberAfterSeparator != p.crcAtSeparator)
                return Fail(p);
            return Complete(p);
        default:
            return Fail(p);
    }
}

}  // namespace

ReplyByteClass ClassifyReplyByte(uint8_t byte) {
    return kClasses[byte];
}

void ReplyParserInit(TReplyParser& parser, char* buffer, size_t capacity) {
    parser.payloadStart = buffer;
    parser.payloadLimit = buffer + capacity;
    parser.errorText = DeviceErrorText(0);
    ReplyParserReset(parser);
}

void ReplyParserReset(TReplyParser& parser) {
    parser.state = kReplyIdle;
    parser.crc = kCrcStart;
    parser.cursor = parser.payloadStart;
    parser.payloadStart[0] = 0;
    parser.payloadLength = 0;
    parser.errorCode = 0;
    parser.numberAfterSeparator = 0;
    // No snapshot of an earlier frame may stand for this one.
    parser.cursorAtSeparator = nullptr;
    parser.crcAtSeparator = 0;
}

bool ReplyParserStep(TReplyParser& p, uint8_t byte) {
    const ReplyByteClass cls = kClasses[byte];
    if (cls == kByteStart) {
        ReplyParserReset(p);
        p.state = kReplyAddressFirst;
        return false;
    }
    p.crc = Crc16ModbusStep(p.crc, byte);
    switch (p.state) {
        case kReplyIdle:
            return false;
        case kReplyAddressFirst:
            if (cls != kByteNumber) return Fail(p);
            p.address = static_cast<uint8_t>(byte - '0');
            p.state = kReplyAddress;
            return false;
        case kReplyAddress:
            if (cls == kByteNumber) {
                p.address = static_cast<uint8_t>(p.address * 10 + (byte - '0'));
                return false;
            }
            if (cls != kByteSeparator) return Fail(p);
            // An acknowledgement carries no fields ("!1;" checksum CR): its
            // checksum follows the address's ';', so that ';' is a snapshot
            // point like every other.
            Snapshot(p);
            p.state = kReplyAfterAddress;
            return false;
        case kReplyAfterAddress:
            if (cls == kByteErrorMark) {
                p.state = kReplyErrorFirst;
                return false;
            }
            p.state = kReplyPayload;
            return Payload(p, byte, cls);
        case kReplyErrorFirst:
            if (cls != kByteNumber) return Fail(p);
            p.errorCode = static_cast<uint8_t>(byte - '0');
            p.state = kReplyError;
            return false;
        case kReplyError:
            if (cls == kByteNumber) {
                p.errorCode = static_cast<uint8_t>(p.errorCode * 10 + (byte - '0'));
                return false;
            }
            if (cls != kByteSeparator) return Fail(p);
            Snapshot(p);
            p.errorText = DeviceErrorText(p.errorCode);
            p.state = kReplyPayload;
            return false;
        case kReplyPayload:
            return Payload(p, byte, cls);
        default:
            return Fail(p);
    }
}

size_t ReplyParserFeed(TReplyParser& parser, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (ReplyParserStep(parser, bytes[i])) return i + 1;
    }
    return 0;
}

}  // namespace orvel
