#include "sim_test_support.h"

#include <cstring>

namespace simtest {

uint16_t ModbusCrc(const std::string& text) {
    // Written as the textbook loop, deliberately unlike the simulator's.
    unsigned crc = 0xFFFF;
    for (char ch : text) {
        crc ^= static_cast<unsigned char>(ch);
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return static_cast<uint16_t>(crc);
}

std::string RequestFrame(const std::string& text) {
    return std::string("\xFF:") + text + std::to_string(ModbusCrc(text)) + "\r";
}

std::optional<CalAnswer> ParseCalAnswer(const std::string& bytes) {
    size_t start = 0;
    while ((start = bytes.find('!', start)) != std::string::npos) {
        const size_t end = bytes.find('\r', start);
        if (end == std::string::npos) return std::nullopt;
        const std::string body = bytes.substr(start + 1, end - start - 1);
        const size_t last = body.rfind(';');
        if (last != std::string::npos) {
            const std::string text = body.substr(0, last + 1);
            const std::string digits = body.substr(last + 1);
            if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
                std::stoul(digits) == ModbusCrc(text)) {
                CalAnswer a;
                std::vector<std::string> parts;
                size_t from = 0;
                for (size_t i = 0; i < text.size(); ++i)
                    if (text[i] == ';') parts.push_back(text.substr(from, i - from)), from = i + 1;
                a.address = std::stoi(parts[0]);
                size_t first = 1;
                if (parts.size() > 1 && !parts[1].empty() && parts[1][0] == '$') {
                    a.error = std::stoi(parts[1].substr(1));
                    first = 2;
                }
                a.fields.assign(parts.begin() + static_cast<long>(first), parts.end());
                return a;
            }
        }
        start = end;
    }
    return std::nullopt;
}

float HexToFloat(const std::string& hex) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(
            std::stoul(hex.substr(static_cast<size_t>(2 * i), 2), nullptr, 16));
    uint32_t w = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                 static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

std::string FloatToHex(float value) {
    uint32_t w;
    std::memcpy(&w, &value, 4);
    char out[9];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X", w & 0xFF, (w >> 8) & 0xFF, (w >> 16) & 0xFF,
                  w >> 24);
    return out;
}

namespace {
std::vector<uint8_t> WithChecksum(std::vector<uint8_t> frame, size_t delimiter_at) {
    uint8_t x = 0;
    for (size_t i = delimiter_at; i < frame.size(); ++i) x ^= frame[i];
    frame.push_back(x);
    frame.push_back(0xFF);
    return frame;
}
}  // namespace

std::vector<uint8_t> HartShortFrame(uint8_t polling_address, uint8_t command) {
    return WithChecksum({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02,
                         static_cast<uint8_t>(0x80 | polling_address), command, 0},
                        5);
}

std::vector<uint8_t> HartLongFrame(const std::vector<uint8_t>& a, uint8_t command,
                                   const std::vector<uint8_t>& data) {
    std::vector<uint8_t> f{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82};
    f.insert(f.end(), a.begin(), a.end());
    f.push_back(command);
    f.push_back(static_cast<uint8_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    return WithChecksum(f, 5);
}

std::optional<HartAnswer> ParseHartAnswer(const std::string& s) {
    const std::vector<uint8_t> b(s.begin(), s.end());
    size_t i = 0;
    while (i < b.size() && b[i] == 0xFF) ++i;
    if (i < 2 || i >= b.size()) return std::nullopt;
    HartAnswer a;
    const size_t start = i;
    a.delimiter = b[i++];
    const size_t alen = (a.delimiter & 0x80) ? 5 : 1;
    if (i + alen + 2 > b.size()) return std::nullopt;
    a.address.assign(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i + alen));
    i += alen;
    a.command = b[i++];
    const size_t count = b[i++];
    if (count < 2 || i + count + 1 > b.size()) return std::nullopt;
    a.response_code = b[i];
    a.status = b[i + 1];
    a.data.assign(b.begin() + static_cast<long>(i + 2), b.begin() + static_cast<long>(i + count));
    uint8_t x = 0;
    for (size_t k = start; k < i + count; ++k) x ^= b[k];
    if (x != b[i + count]) return std::nullopt;
    return a;
}

std::vector<uint8_t> BeFloat(float value) {
    uint32_t w;
    std::memcpy(&w, &value, 4);
    return {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
            static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
}

float BeFloatAt(const std::vector<uint8_t>& d, size_t at) {
    const uint32_t w = static_cast<uint32_t>(d.at(at)) << 24 |
                       static_cast<uint32_t>(d.at(at + 1)) << 16 |
                       static_cast<uint32_t>(d.at(at + 2)) << 8 | d.at(at + 3);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

Host::Host(const SerialDevice* device, uint32_t start_ms) : device_(device), now_(start_ms) {
    device_->open(device_->context, now_);
    CalibratorMode();
}

void Host::Line(uint32_t baud, int parity) {
    device_->set_line(device_->context, baud, parity, 8, 2);
    device_->purge(device_->context, now_);
}

void Host::CalibratorMode() {
    Line(9600, SERIAL_PARITY_NONE);
}
void Host::HartMode() {
    Line(1200, SERIAL_PARITY_ODD);
}

std::string Host::Send(const std::vector<uint8_t>& bytes, uint32_t settle_ms) {
    last_write_ms = device_->write(device_->context, bytes.data(), bytes.size(), now_);
    now_ += last_write_ms + settle_ms;
    return ReadAll();
}

std::string Host::Send(const std::string& bytes, uint32_t settle_ms) {
    return Send(std::vector<uint8_t>(bytes.begin(), bytes.end()), settle_ms);
}

std::string Host::ReadAll() {
    std::string out;
    uint8_t buffer[256];
    size_t n;
    while ((n = device_->read(device_->context, buffer, sizeof buffer, now_)) > 0)
        out.append(reinterpret_cast<char*>(buffer), n);
    return out;
}

std::optional<CalAnswer> Host::Ask(const std::string& text, uint32_t settle_ms) {
    return ParseCalAnswer(Send(RequestFrame(text), settle_ms));
}

std::optional<HartAnswer> Host::AskHart(const std::vector<uint8_t>& frame, uint32_t settle_ms) {
    return ParseHartAnswer(Send(frame, settle_ms));
}

}  // namespace simtest
