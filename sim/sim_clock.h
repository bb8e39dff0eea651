// The device sees time only as the host's 32-bit millisecond tick, which wraps
// after 49 days (and a virtual clock may start anywhere). The clock turns it
// into a monotonic 64-bit time; a tick that goes backwards is ignored.
#ifndef SIM_SIM_CLOCK_H
#define SIM_SIM_CLOCK_H

#include <cstdint>

namespace sim {

class SimClock {
  public:
    // Monotonic time for `now_ms`; the first call is time 0.
    int64_t Update(uint32_t now_ms) {
        if (!started_) {
            started_ = true;
            last_tick_ = now_ms;
            return time_;
        }
        const auto delta = static_cast<int32_t>(now_ms - last_tick_);
        if (delta > 0) {
            time_ += delta;
            last_tick_ = now_ms;
        }
        return time_;
    }
    int64_t Now() const { return time_; }
    // The host tick for a monotonic time (for the request log).
    uint32_t TickAt(int64_t time) const { return last_tick_ + static_cast<uint32_t>(time - time_); }

  private:
    bool started_ = false;
    uint32_t last_tick_ = 0;
    int64_t time_ = 0;
};

}  // namespace sim

#endif
