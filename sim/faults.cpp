#include "sim/faults.h"

#include <algorithm>

namespace sim {

std::vector<Fault> FaultScript::Take(Protocol protocol, int address, int command) {
    std::vector<Fault> taken;
    for (auto& f : faults_) {
        if (f.times == 0) continue;
        if (f.protocol != Protocol::Any && f.protocol != protocol) continue;
        if (f.command >= 0 && f.command != command) continue;
        if (f.address >= 0 && f.address != address) continue;
        taken.push_back(f);
        if (f.times > 0) --f.times;
    }
    faults_.erase(
        std::remove_if(faults_.begin(), faults_.end(), [](const Fault& f) { return f.times == 0; }),
        faults_.end());
    return taken;
}

bool ParseFaultKind(const std::string& name, FaultKind* kind) {
    struct Name {
        const char* text;
        FaultKind kind;
    };
    static const Name kNames[] = {
        {"no_reply", FaultKind::NoReply},      {"partial", FaultKind::PartialFrame},
        {"bad_crc", FaultKind::WrongChecksum}, {"garbage", FaultKind::GarbageBefore},
        {"error", FaultKind::DeviceError},     {"slow", FaultKind::SlowReply},
    };
    for (const auto& n : kNames) {
        if (name == n.text) {
            *kind = n.kind;
            return true;
        }
    }
    return false;
}

}  // namespace sim
