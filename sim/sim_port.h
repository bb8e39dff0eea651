// One simulated serial port: the device end of a line, handed to the host as
// a SerialDevice. It turns the host's bytes into requests (calibrator frames
// at the calibrator's rate without parity, HART frames at 1200 baud odd
// parity), asks its responder for the answer, applies the scripted faults and
// releases the reply bytes as they would arrive on the line.
#ifndef SIM_SIM_PORT_H
#define SIM_SIM_PORT_H

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "orvel/serial_device.h"
#include "sim/calibrator_frames.h"
#include "sim/faults.h"
#include "sim/hart_frames.h"
#include "sim/sim_clock.h"

namespace sim {

struct LineSettings {
    uint32_t baud = 9600;
    int parity = SERIAL_PARITY_NONE;
    int data_bits = 8;
    int stop_bits = 2;

    int BitsPerByte() const {
        return 1 + data_bits + (parity != SERIAL_PARITY_NONE ? 1 : 0) + stop_bits;
    }
};

enum class LineTiming {
    Instant,  // replies are whole and readable at once
    Real,     // every byte takes its time at the current baud rate
};

// What a port serves; the world behind it implements this.
class PortResponder {
  public:
    virtual ~PortResponder() = default;
    // Brings the devices up to `time` (monotonic ms) before a request is served.
    virtual void AdvanceTo(int64_t time) = 0;
    // Whether a unit with this calibrator-protocol address is on the line.
    virtual bool Serves(int address) const = 0;
    // The reply of the unit at request.address (which Serves).
    virtual CalReply OnCalibratorRequest(const CalRequest& request) = 0;
    // nullopt: no device answers. `preambles` is the replying device's count.
    virtual std::optional<HartReply> OnHartRequest(const HartRequest& request, int* preambles) = 0;
};

struct LoggedRequest {
    std::string port;   // "calibrator" or "tulm"
    uint32_t tick = 0;  // host tick when the request had arrived
    Protocol protocol = Protocol::Calibrator;
    int address = -1;  // calibrator address, or HART polling address / -1 for long frames
    int command = -1;
    std::string data;  // calibrator data text; HART data as hex
    bool checksum_ok = false;
    bool answered = false;
};

struct PortOptions {
    std::string name = "calibrator";
    uint32_t calibrator_baud = 9600;  // the rate at which calibrator frames are understood
    bool hart = false;                // whether HART frames are understood at 1200 odd
    int calibrator_turnaround_ms = 5;
    int hart_turnaround_ms = 20;
};

class SimPort {
  public:
    SimPort(PortOptions options, SimClock* clock, PortResponder* responder,
            std::vector<LoggedRequest>* log);
    SimPort(const SimPort&) = delete;
    SimPort& operator=(const SimPort&) = delete;

    // The seam for SerialAttachDevice; valid as long as this port lives.
    const SerialDevice* Device() const { return &device_; }

    FaultScript& Faults() { return faults_; }
    void SetTiming(LineTiming timing) { timing_ = timing; }
    LineTiming Timing() const { return timing_; }
    void SetCalibratorBaud(uint32_t baud) { options_.calibrator_baud = baud; }
    // Where the requests are logged; null: nowhere.
    void SetLog(std::vector<LoggedRequest>* log) { log_ = log; }

    void Unplug();
    void Plug();
    bool Plugged() const { return plugged_; }
    bool IsOpen() const { return open_; }
    const LineSettings& Line() const { return line_; }

    // The seam's calls, also used directly by the pseudo-terminal front end.
    int Present(uint32_t now_ms);
    void Open(uint32_t now_ms);
    void Close(uint32_t now_ms);
    void SetLine(const LineSettings& line);
    void Purge(uint32_t now_ms);
    uint32_t Write(const uint8_t* bytes, size_t count, uint32_t now_ms);
    size_t Queued(uint32_t now_ms);
    size_t Read(uint8_t* out, size_t capacity, uint32_t now_ms);

    // Monotonic time at which the next reply byte becomes readable (for the
    // real-time loop), or -1 when nothing is pending.
    int64_t NextByteTime() const;

  private:
    enum class Mode { None, Calibrator, Hart };
    Mode CurrentMode() const;
    double ByteMs() const;
    void OnByte(uint8_t byte, double arrival_ms);
    void ServeCalibrator(const CalRequest& request, double arrival_ms);
    void ServeHart(const HartRequest& request, double arrival_ms);
    void Send(std::vector<uint8_t> frame, const std::vector<Fault>& faults, double ready_ms);
    void ClearLine();

    PortOptions options_;
    SimClock* clock_;
    PortResponder* responder_;
    std::vector<LoggedRequest>* log_;
    SerialDevice device_{};
    FaultScript faults_;
    LineTiming timing_ = LineTiming::Instant;
    LineSettings line_;
    bool plugged_ = true;
    bool open_ = false;
    CalRequestReceiver cal_rx_;
    HartRequestReceiver hart_rx_;
    struct OutByte {
        uint8_t byte;
        double ready_ms;
    };
    std::deque<OutByte> out_;
};

}  // namespace sim

#endif
