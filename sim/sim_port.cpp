/*
 * Plays the device end of a serial line: host bytes go in, scripted and timed reply bytes come
 * out. Most calls bring a host tick, which the shared clock turns into monotonic time before the
 * devices are advanced to it. Written bytes pass through OnByte into the receiver that fits the
 * line settings, and a completed request goes to ServeCalibrator or ServeHart. These obtain the
 * reply, apply the faults and let Send queue it in out_ with a due time per byte. Queued and Read
 * release a byte only once its time has come.
 */
#include "sim/sim_port.h"

#include <algorithm>
#include <cmath>

#include "sim/hex_codec.h"

namespace sim {

namespace {

SimPort* Self(void* context) {
    return static_cast<SimPort*>(context);
}

// Line noise that a wrong rate or a loose connector puts before a frame; it
// holds neither a frame start nor an end byte.
const uint8_t kGarbage[] = {0x00, 0x13, '~', 0x80, '#', 0x7F, '*', 0xC3, '%', 0x01};

}  // namespace

SimPort::SimPort(PortOptions options, SimClock* clock, PortResponder* responder,
                 std::vector<LoggedRequest>* log)
    : options_(std::move(options)), clock_(clock), responder_(responder), log_(log) {
    // The table keeps this object's address, so a copied or moved port would call back into the
    // old one; that is why copying is deleted.
    device_.context = this;
    device_.present = [](void* c, uint32_t now) { return Self(c)->Present(now); };
    device_.open = [](void* c, uint32_t now) { Self(c)->Open(now); };
    device_.close = [](void* c, uint32_t now) { Self(c)->Close(now); };
    device_.set_line = [](void* c, uint32_t baud, int parity, int data_bits, int stop_bits) {
        Self(c)->SetLine(LineSettings{baud, parity, data_bits, stop_bits});
    };
    device_.purge = [](void* c, uint32_t now) { Self(c)->Purge(now); };
    device_.write = [](void* c, const uint8_t* b, size_t n, uint32_t now) {
        return Self(c)->Write(b, n, now);
    };
    device_.queued = [](void* c, uint32_t now) { return Self(c)->Queued(now); };
    device_.read = [](void* c, uint8_t* out, size_t cap, uint32_t now) {
        return Self(c)->Read(out, cap, now);
    };
}

// Drops undelivered reply bytes and half-received requests of both protocols; line settings,
// faults and the plugged and open flags stay.
void SimPort::ClearLine() {
    out_.clear();
    cal_rx_.Reset();
    hart_rx_.Reset();
}

void SimPort::Unplug() {
    plugged_ = false;
    open_ = false;
    ClearLine();
}

// Restores presence only: open_ stays false until the host calls Open again.
void SimPort::Plug() {
    plugged_ = true;
}

int SimPort::Present(uint32_t now_ms) {
    // Even a mere presence poll moves the devices forward, so their state keeps up while the host
    // sends nothing.
    responder_->AdvanceTo(clock_->Update(now_ms));
    return plugged_ ? 1 : 0;
}

void SimPort::Open(uint32_t now_ms) {
    responder_->AdvanceTo(clock_->Update(now_ms));
    open_ = plugged_;
    ClearLine();
}

void SimPort::Close(uint32_t now_ms) {
    clock_->Update(now_ms);
    open_ = false;
    ClearLine();
}

// Stop bits are not compared, so changing them alone keeps pending bytes; later bytes are timed
// with the new setting.
void SimPort::SetLine(const LineSettings& line) {
    // A change of rate or parity garbles whatever was half-way on the line.
    if (line.baud != line_.baud || line.parity != line_.parity || line.data_bits != line_.data_bits)
        ClearLine();
    line_ = line;
}

void SimPort::Purge(uint32_t now_ms) {
    clock_->Update(now_ms);
    ClearLine();
}

// The two protocols differ in parity, so one setting can never match both. Stop bits play no part
// in the choice.
SimPort::Mode SimPort::CurrentMode() const {
    if (line_.data_bits != 8) return Mode::None;
    if (line_.baud == options_.calibrator_baud && line_.parity == SERIAL_PARITY_NONE)
        return Mode::Calibrator;
    if (options_.hart && line_.baud == 1200 && line_.parity == SERIAL_PARITY_ODD) return Mode::Hart;
    return Mode::None;
}

// At 9600 baud with 8 data bits, no parity and 2 stop bits a byte is 11 bits, or about 1.15 ms.
// Zero baud yields 0 instead of a division by zero.
double SimPort::ByteMs() const {
    if (timing_ == LineTiming::Instant || line_.baud == 0) return 0.0;
    return 1000.0 * line_.BitsPerByte() / line_.baud;
}

// Returns the transmission time in whole milliseconds, rounded up, not a byte count: 10 bytes of
// 1.146 ms give 12. An unplugged port or null buffer takes nothing and returns 0.
uint32_t SimPort::Write(const uint8_t* bytes, size_t count, uint32_t now_ms) {
    const int64_t now = clock_->Update(now_ms);
    responder_->AdvanceTo(now);
    if (!plugged_ || bytes == nullptr) return 0;
    const double byte_ms = ByteMs();
    // Each byte counts as arrived when its last bit is through, hence i + 1; two requests in one
    // write so get separate arrival times.
    for (size_t i = 0; i < count; ++i)
        OnByte(bytes[i], static_cast<double>(now) + byte_ms * static_cast<double>(i + 1));
    return static_cast<uint32_t>(std::ceil(byte_ms * static_cast<double>(count)));
}

void SimPort::OnByte(uint8_t byte, double arrival_ms) {
    switch (CurrentMode()) {
        case Mode::Calibrator:
            if (auto req = cal_rx_.Feed(byte)) ServeCalibrator(*req, arrival_ms);
            break;
        case Mode::Hart:
            if (auto req = hart_rx_.Feed(byte)) ServeHart(*req, arrival_ms);
            break;
        case Mode::None:
            break;  // at a rate nobody speaks the bytes are noise
    }
}

void SimPort::ServeCalibrator(const CalRequest& request, double arrival_ms) {
    const auto arrival = static_cast<int64_t>(std::ceil(arrival_ms));
    // With real timing the arrival lies ahead of the clock, so a following Queued may pass
    // AdvanceTo an earlier time than this one.
    responder_->AdvanceTo(arrival);
    LoggedRequest entry{
        options_.name,   clock_->TickAt(arrival), Protocol::Calibrator, request.address,
        request.command, request.DataText(),      request.checksum_ok,  false};

    std::optional<CalReply> reply;
    if (request.address >= 0 && responder_->Serves(request.address)) {
        // A unit that was addressed but cannot trust the frame reports a
        // reception error (50); one whose command did not parse, a format error.
        if (!request.checksum_ok)
            reply = CalReply{request.address, 50, ""};
        else if (request.command < 0)
            reply = CalReply{request.address, 2, ""};
        else
            reply = responder_->OnCalibratorRequest(request);  // it names its own address
    }
    if (reply) {
        // Faults are taken only once a reply exists, so a request that nobody answers does not
        // reach the script.
        auto faults = faults_.Take(Protocol::Calibrator, request.address, request.command);
        for (const auto& f : faults) {
            if (f.kind == FaultKind::DeviceError) *reply = CalReply{reply->address, f.value, ""};
        }
        bool corrupt = false;
        // Settled before framing, because the checksum is made together with the frame.
        for (const auto& f : faults) corrupt = corrupt || f.kind == FaultKind::WrongChecksum;
        const std::string text = FrameCalReply(*reply, corrupt);
        entry.answered = std::none_of(faults.begin(), faults.end(),
                                      [](const Fault& f) { return f.kind == FaultKind::NoReply; });
        Send(std::vector<uint8_t>(text.begin(), text.end()), faults,
             arrival_ms + (timing_ == LineTiming::Real ? options_.calibrator_turnaround_ms : 0));
    }
    // Requests that got no answer or failed their checksum are logged too, with the flags telling
    // which.
    if (log_) log_->push_back(entry);
}

void SimPort::ServeHart(const HartRequest& request, double arrival_ms) {
    const auto arrival = static_cast<int64_t>(std::ceil(arrival_ms));
    responder_->AdvanceTo(arrival);
    // Long frames carry no polling address, so both the log and the fault script see -1 for them.
    const int address = request.long_frame ? -1 : request.polling_address();
    LoggedRequest entry{options_.name,   clock_->TickAt(arrival), Protocol::Hart,      address,
                        request.command, HexBytes(request.data),  request.checksum_ok, false};
    // A field device ignores a frame with a bad checksum: it cannot trust
    // that it was the one addressed.
    if (request.checksum_ok) {
        // A starting value; the responder can overwrite it with the replying device's own count.
        int preambles = 5;
        auto reply = responder_->OnHartRequest(request, &preambles);
        if (reply) {
            auto faults = faults_.Take(Protocol::Hart, address, request.command);
            bool corrupt = false;
            for (const auto& f : faults) {
                // The error reply keeps the device status but loses its data, and the last such
                // fault in the list wins.
                if (f.kind == FaultKind::DeviceError)
                    *reply = HartReply{static_cast<uint8_t>(f.value), reply->device_status, {}};
                corrupt = corrupt || f.kind == FaultKind::WrongChecksum;
            }
            entry.answered = std::none_of(faults.begin(), faults.end(), [](const Fault& f) {
                return f.kind == FaultKind::NoReply;
            });
            Send(FrameHartReply(request, *reply, preambles, corrupt), faults,
                 arrival_ms + (timing_ == LineTiming::Real ? options_.hart_turnaround_ms : 0));
        }
    }
    if (log_) log_->push_back(entry);
}

// Faults act in list order, and the order shows: a 10-byte frame halved and then given 6 noise
// bytes is 11 long, but noise first and halving second leaves 8. NoReply drops the frame wherever
// it stands.
void SimPort::Send(std::vector<uint8_t> frame, const std::vector<Fault>& faults, double ready_ms) {
    for (const auto& f : faults) {
        switch (f.kind) {
            case FaultKind::NoReply:
                return;
            case FaultKind::PartialFrame:
                frame.resize(frame.size() / 2);
                break;
            case FaultKind::GarbageBefore: {
                // Without a positive count 6 bytes are used; beyond 10 the pattern starts over.
                const int n = f.value > 0 ? f.value : 6;
                std::vector<uint8_t> noise;
                for (int i = 0; i < n; ++i)
                    noise.push_back(kGarbage[static_cast<size_t>(i) % sizeof kGarbage]);
                frame.insert(frame.begin(), noise.begin(), noise.end());
                break;
            }
            // Added to the due time itself, so the delay holds even with instant timing.
            case FaultKind::SlowReply:
                ready_ms += f.value;
                break;
            case FaultKind::WrongChecksum:
            case FaultKind::DeviceError:
                break;  // applied while the reply was built
        }
    }
    const double byte_ms = ByteMs();
    // The device waits for the line to be free before it answers.
    if (!out_.empty()) ready_ms = std::max(ready_ms, out_.back().ready_ms);
    for (size_t i = 0; i < frame.size(); ++i)
        out_.push_back(OutByte{frame[i], ready_ms + byte_ms * static_cast<double>(i + 1)});
}

// Counts from the front and stops at the first byte not yet due, without removing any.
size_t SimPort::Queued(uint32_t now_ms) {
    const int64_t time = clock_->Update(now_ms);
    responder_->AdvanceTo(time);
    const auto now = static_cast<double>(time);
    if (!plugged_) return 0;
    size_t n = 0;
    while (n < out_.size() && out_[n].ready_ms <= now) ++n;
    return n;
}

// Queued moves the clock and devices on, even when a null buffer means that nothing is taken.
// Bytes beyond the capacity stay for the next call.
size_t SimPort::Read(uint8_t* out, size_t capacity, uint32_t now_ms) {
    const size_t available = std::min(Queued(now_ms), capacity);
    if (out == nullptr) return 0;
    for (size_t i = 0; i < available; ++i) {
        out[i] = out_.front().byte;
        out_.pop_front();
    }
    return available;
}

// Rounded up to match the test in Queued: a byte due at 1.15 is readable at 2, and waking at 1
// would find nothing.
int64_t SimPort::NextByteTime() const {
    if (out_.empty()) return -1;
    return static_cast<int64_t>(std::ceil(out_.front().ready_ms));
}

}  // namespace sim
