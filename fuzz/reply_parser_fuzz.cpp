// Any bytes a serial line can deliver go through the reply parser and, when
// they form a reply, through every field accessor. Nothing may crash or
// touch memory outside the parser's buffer or the destinations.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "link/calibrator/protocol_codec.h"
#include "link/calibrator/protocol_fields.h"
#include "link/calibrator/protocol_parser.h"

using namespace orvel;

namespace {

void ReadEveryField(const char* text, size_t length) {
    char small[4];
    char large[64];
    for (int index = -1; index < 8; ++index) {
        PayloadFieldText(text, length, index, small, sizeof small);
        PayloadFieldText(text, length, index, large, sizeof large);
        int32_t i = 0;
        float f = 0;
        PayloadFieldInt(text, length, index, &i);
        PayloadFieldFloat(text, length, index, &f);
        PayloadFieldHexInt(text, length, index, &i);
        PayloadFieldHexFloat(text, length, index, &f);
    }
    std::vector<uint8_t> bytes(length / 2 + 1);
    DecodeHexText(text, length, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the buffer size, so that small buffers are filled
    // to their end too; the buffer is exactly that big on the heap.
    const size_t capacity = 2 + data[0] % 64 * 16;
    std::vector<char> buffer(capacity);
    TReplyParser parser{};
    ReplyParserInit(parser, buffer.data(), buffer.size());
    const uint8_t* bytes = data + 1;
    size_t left = size - 1;
    // Polls of several frames one after another, as the library does.
    while (left > 0) {
        ReplyParserReset(parser);
        const size_t taken = ReplyParserFeed(parser, bytes, left);
        if (taken == 0) break;
        if (static_cast<size_t>(parser.payloadLength) >= capacity) __builtin_trap();
        if (parser.payloadStart[parser.payloadLength] != 0) __builtin_trap();
        ReadEveryField(parser.payloadStart, static_cast<size_t>(parser.payloadLength));
        bytes += taken;
        left -= taken;
    }
    // The pure accessors on arbitrary text as well, not only on replies.
    ReadEveryField(reinterpret_cast<const char*>(data), size);
    return 0;
}
