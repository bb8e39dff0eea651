#include "sim/calibrator_frames.h"

#include "sim/hex_codec.h"

namespace sim {

namespace {
// Longer bodies are not requests of this protocol; drop them rather than grow.
constexpr size_t kMaxBody = 600;
}  // namespace

std::string CalRequest::DataText() const {
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i) out.push_back(';');
        out += data[i];
    }
    return out;
}

CalReply Fields(std::initializer_list<std::string> fields) {
    CalReply reply;
    for (const auto& f : fields) {
        reply.payload += f;
        reply.payload.push_back(';');
    }
    return reply;
}

CalReply DeviceError(int code) {
    CalReply reply;
    reply.error = code;
    return reply;
}

std::string FrameCalReply(const CalReply& reply, bool corrupt_checksum) {
    std::string text = std::to_string(reply.address) + ";";
    if (reply.error != 0) text += "$" + std::to_string(reply.error) + ";";
    text += reply.payload;
    uint16_t crc = Crc16(text);
    if (corrupt_checksum) crc = static_cast<uint16_t>(crc + 1);
    return "!" + text + std::to_string(crc) + "\r";
}

CalRequest ParseCalRequestBody(std::string_view body) {
    CalRequest req;
    const size_t last = body.rfind(';');
    if (last == std::string_view::npos) return req;
    req.text = std::string(body.substr(0, last + 1));
    const auto crc = ParseDecimal(body.substr(last + 1));
    req.checksum_ok =
        crc && *crc >= 0 && *crc <= 0xFFFF && static_cast<uint16_t>(*crc) == Crc16(req.text);

    // Split "a;b;c;" into fields; the text always ends with ';'.
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t i = 0; i < req.text.size(); ++i) {
        if (req.text[i] == ';') {
            fields.emplace_back(req.text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (!fields.empty()) {
        if (auto a = ParseDecimal(fields[0]); a && *a >= 0 && *a <= 255)
            req.address = static_cast<int>(*a);
    }
    if (fields.size() >= 2) {
        if (auto c = ParseDecimal(fields[1]); c && *c >= 0 && *c <= 255)
            req.command = static_cast<int>(*c);
    }
    if (fields.size() > 2) req.data.assign(fields.begin() + 2, fields.end());
    return req;
}

void CalRequestReceiver::Reset() {
    state_ = State::Idle;
    body_.clear();
}

std::optional<CalRequest> CalRequestReceiver::Feed(uint8_t byte) {
    switch (state_) {
        case State::Idle:
            if (byte == 0xFF) state_ = State::SawSync;
            return std::nullopt;
        case State::SawSync:
            if (byte == ':') {
                state_ = State::InFrame;
                body_.clear();
            } else if (byte != 0xFF) {
                state_ = State::Idle;
            }
            return std::nullopt;
        case State::InFrame:
            if (byte == '\r') {
                state_ = State::Idle;
                return ParseCalRequestBody(body_);
            }
            if (byte == 0xFF) {  // a new sync pair aborts a broken frame
                state_ = State::SawSync;
                return std::nullopt;
            }
            body_.push_back(static_cast<char>(byte));
            if (body_.size() > kMaxBody) Reset();
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace sim
