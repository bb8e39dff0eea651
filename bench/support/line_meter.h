// Pure line time of a run: a serial device placed between the library and
// the simulated bench that adds up how long every byte written and read
// takes on the line at the line settings of the moment, plus the replying
// device's turnaround once per answered request. The least time any master
// could spend on the same exchanges.
#ifndef ORVEL_BENCH_LINE_METER_H
#define ORVEL_BENCH_LINE_METER_H

#include <cstddef>
#include <cstdint>

#include "orvel/serial_device.h"
#include "sim/sim_port.h"

namespace bench {

class LineMeter {
  public:
    // `inner` is the simulated port; the turnarounds are the simulated
    // devices' (sim::PortOptions).
    explicit LineMeter(const SerialDevice* inner) : inner_(inner) {
        device_.context = this;
        device_.present = [](void* c, uint32_t now) {
            return Self(c).Inner().present(Ctx(c), now);
        };
        device_.open = [](void* c, uint32_t now) { Self(c).Inner().open(Ctx(c), now); };
        device_.close = [](void* c, uint32_t now) { Self(c).Inner().close(Ctx(c), now); };
        device_.set_line = [](void* c, uint32_t baud, int parity, int data_bits, int stop_bits) {
            LineMeter& m = Self(c);
            m.line_ = sim::LineSettings{baud, parity, data_bits, stop_bits};
            m.Inner().set_line(Ctx(c), baud, parity, data_bits, stop_bits);
        };
        device_.purge = [](void* c, uint32_t now) { Self(c).Inner().purge(Ctx(c), now); };
        device_.write = [](void* c, const uint8_t* b, size_t n, uint32_t now) {
            LineMeter& m = Self(c);
            m.address_ = m.Hart() ? -1 : AddressOf(b, n);
            m.Account(n, m.Hart() ? m.hartMs_ : m.calibratorMs_);
            m.awaitingReply_ = true;
            return m.Inner().write(Ctx(c), b, n, now);
        };
        device_.queued = [](void* c, uint32_t now) { return Self(c).Inner().queued(Ctx(c), now); };
        device_.read = [](void* c, uint8_t* out, size_t cap, uint32_t now) {
            LineMeter& m = Self(c);
            const size_t got = m.Inner().read(Ctx(c), out, cap, now);
            if (got > 0) {
                double& total = m.Hart() ? m.hartMs_ : m.calibratorMs_;
                m.Account(got, total);
                if (m.awaitingReply_) {
                    const sim::PortOptions device;
                    const int turnaround =
                        m.Hart() ? device.hart_turnaround_ms : device.calibrator_turnaround_ms;
                    total += turnaround;
                    if (m.address_ >= 0 && m.address_ < kAddresses)
                        m.byAddress_[m.address_] += turnaround;
                    m.awaitingReply_ = false;
                }
            }
            return got;
        };
    }
    LineMeter(const LineMeter&) = delete;
    LineMeter& operator=(const LineMeter&) = delete;

    const SerialDevice* Device() const { return &device_; }
    void Reset() {
        calibratorMs_ = hartMs_ = 0;
        for (double& ms : byAddress_) ms = 0;
    }
    // Milliseconds on the line, calibrator protocol and HART.
    double CalibratorMs() const { return calibratorMs_; }
    double HartMs() const { return hartMs_; }
    double TotalMs() const { return calibratorMs_ + hartMs_; }
    // Calibrator-protocol exchanges with one unit (1 the calibrator, 3 the
    // measuring-channel module).
    double UnitMs(int address) const {
        return address >= 0 && address < kAddresses ? byAddress_[address] : 0;
    }

  private:
    static LineMeter& Self(void* c) { return *static_cast<LineMeter*>(c); }
    static void* Ctx(void* c) { return Self(c).inner_->context; }
    const SerialDevice& Inner() const { return *inner_; }
    bool Hart() const { return line_.parity == SERIAL_PARITY_ODD && line_.baud == 1200; }
    void Account(size_t bytes, double& total) {
        if (line_.baud == 0) return;
        const double ms = 1000.0 * line_.BitsPerByte() * static_cast<double>(bytes) / line_.baud;
        total += ms;
        if (address_ >= 0 && address_ < kAddresses) byAddress_[address_] += ms;
    }
    // The unit a calibrator request goes to: the digits after the frame's ':'.
    static int AddressOf(const uint8_t* bytes, size_t n) {
        size_t i = 0;
        while (i < n && bytes[i] != ':') ++i;
        int address = 0;
        bool any = false;
        for (++i; i < n && bytes[i] >= '0' && bytes[i] <= '9'; ++i, any = true)
            address = address * 10 + (bytes[i] - '0');
        return any ? address : -1;
    }

    static constexpr int kAddresses = 16;
    const SerialDevice* inner_;
    SerialDevice device_{};
    sim::LineSettings line_;
    bool awaitingReply_ = false;
    int address_ = -1;
    double byAddress_[kAddresses] = {};
    double calibratorMs_ = 0;
    double hartMs_ = 0;
};

}  // namespace bench

#endif
