#include "sim/hart_frames.h"

#include <bit>

namespace sim {

std::vector<uint8_t> FrameHartReply(const HartRequest& request, const HartReply& reply,
                                    int preambles, bool corrupt_checksum) {
    std::vector<uint8_t> out(static_cast<size_t>(preambles), 0xFF);
    const size_t start = out.size();
    out.push_back(request.long_frame ? 0x86 : 0x06);
    const size_t address_len = request.long_frame ? 5 : 1;
    for (size_t i = 0; i < address_len; ++i) {
        uint8_t b = request.address[i];
        if (i == 0) b = static_cast<uint8_t>(b & ~0x40u);  // never a burst reply
        out.push_back(b);
    }
    out.push_back(request.command);
    out.push_back(static_cast<uint8_t>(reply.data.size() + 2));
    out.push_back(reply.response_code);
    out.push_back(reply.device_status);
    out.insert(out.end(), reply.data.begin(), reply.data.end());
    uint8_t x = 0;
    for (size_t i = start; i < out.size(); ++i) x = static_cast<uint8_t>(x ^ out[i]);
    if (corrupt_checksum) x = static_cast<uint8_t>(x ^ 0x5A);
    out.push_back(x);
    return out;
}

void HartRequestReceiver::Reset() {
    state_ = State::Hunt;
    preambles_ = 0;
}

std::optional<HartRequest> HartRequestReceiver::Feed(uint8_t byte) {
    switch (state_) {
        case State::Hunt:
            if (byte == 0xFF) {
                ++preambles_;
                return std::nullopt;
            }
            if (preambles_ >= 2 && (byte == 0x02 || byte == 0x82)) {
                delimiter_ = byte;
                frame_ = HartRequest{};
                frame_.long_frame = (byte & 0x80) != 0;
                address_len_ = 0;
                xor_ = byte;
                state_ = State::Address;
            }
            preambles_ = 0;
            return std::nullopt;
        case State::Address:
            frame_.address[address_len_++] = byte;
            xor_ = static_cast<uint8_t>(xor_ ^ byte);
            if (address_len_ == (frame_.long_frame ? 5u : 1u)) state_ = State::Command;
            return std::nullopt;
        case State::Command:
            frame_.command = byte;
            xor_ = static_cast<uint8_t>(xor_ ^ byte);
            state_ = State::Count;
            return std::nullopt;
        case State::Count:
            count_ = byte;
            xor_ = static_cast<uint8_t>(xor_ ^ byte);
            state_ = count_ ? State::Data : State::Checksum;
            return std::nullopt;
        case State::Data:
            frame_.data.push_back(byte);
            xor_ = static_cast<uint8_t>(xor_ ^ byte);
            if (frame_.data.size() == count_) state_ = State::Checksum;
            return std::nullopt;
        case State::Checksum:
            frame_.checksum_ok = byte == xor_;
            state_ = State::Hunt;
            preambles_ = 0;
            return frame_;
    }
    return std::nullopt;
}

void PutFloat(std::vector<uint8_t>& out, float value) {
    const uint32_t w = std::bit_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(w >> shift));
}

float GetFloat(const std::vector<uint8_t>& in, size_t at) {
    uint32_t w = 0;
    for (size_t i = 0; i < 4; ++i) w = w << 8 | in.at(at + i);
    return std::bit_cast<float>(w);
}

void PutU24(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

std::vector<uint8_t> PackAscii(std::string_view text, size_t chars) {
    std::vector<uint8_t> out;
    uint32_t group = 0;
    for (size_t i = 0; i < chars; ++i) {
        unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        if (c < 0x20 || c > 0x5F) c = '?';
        group = group << 6 | (c & 0x3Fu);
        if (i % 4 == 3) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
        }
    }
    return out;
}

std::string UnpackAscii(const uint8_t* bytes, size_t count) {
    std::string out;
    for (size_t i = 0; i + 3 <= count; i += 3) {
        const uint32_t group =
            uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) {
            uint32_t c = group >> shift & 0x3F;
            if (c < 0x20) c += 0x40;
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace sim
