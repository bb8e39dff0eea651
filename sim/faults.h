// Scriptable faults of a simulated port. A test adds faults; each reply the
// port is about to send takes every matching fault in turn and uses it up.
#ifndef SIM_FAULTS_H
#define SIM_FAULTS_H

#include <string>
#include <vector>

namespace sim {

enum class Protocol { Any, Calibrator, Hart };

enum class FaultKind {
    NoReply,        // the reply is lost on the line (the unit did act on the request)
    PartialFrame,   // only the first half of the reply is sent
    WrongChecksum,  // the reply's checksum is off
    GarbageBefore,  // `value` bytes of noise (default 6) come before the reply
    DeviceError,    // calibrator: reply "$value"; HART: response code `value`
    SlowReply,      // the reply starts `value` ms late
};

struct Fault {
    FaultKind kind = FaultKind::NoReply;
    int times = 1;     // replies affected; negative: every reply until cleared
    int command = -1;  // only this command (-1: any)
    int address = -1;  // only this calibrator address / HART polling address (-1: any)
    Protocol protocol = Protocol::Any;
    int value = 0;
};

class FaultScript {
  public:
    void Add(const Fault& fault) { faults_.push_back(fault); }
    void Clear() { faults_.clear(); }
    bool Empty() const { return faults_.empty(); }

    // The faults that apply to a reply, each used up once.
    std::vector<Fault> Take(Protocol protocol, int address, int command);

  private:
    std::vector<Fault> faults_;
};

// "no_reply", "partial", "bad_crc", "garbage", "error", "slow"; false on an
// unknown name.
bool ParseFaultKind(const std::string& name, FaultKind* kind);

}  // namespace sim

#endif
