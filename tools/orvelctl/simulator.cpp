#include "tools/orvelctl/simulator.h"

#include "host/simulator_attachment.h"
#include "sim/bench.h"
#include "sim/bench_config.h"
#include "sim/training_bench.h"

namespace orvelctl {

namespace {

class Bench final : public SimulatedBench {
  public:
    Bench(const host::LinkBinding& library, host::SimulatedBench attached)
        : library_(library), attached_(std::move(attached)) {}
    ~Bench() override { host::DetachSimulatedBench(library_, attached_); }
    void FollowSetpoint(float kpa) override { attached_.bench->Pressure().SetSourceGauge(kpa); }
    void SetPlugged(bool plugged) override {
        if (plugged) {
            attached_.bench->MainPort().Plug();
        } else {
            attached_.bench->MainPort().Unplug();
        }
    }

    bool AddFault(const std::string& spec) override {
        sim::Fault fault;
        std::string port, error;
        if (!sim::ParseFaultSpec(spec, &fault, &port, &error)) return false;
        sim::Bench& bench = *attached_.bench;
        (port == "tulm" ? bench.ExternalPort() : bench.MainPort()).Faults().Add(fault);
        return true;
    }

  private:
    const host::LinkBinding& library_;
    host::SimulatedBench attached_;
};

sim::BenchConfig Config(const std::string& family) {
    sim::BenchConfig config =
        sim::TrainingBench(family == "orvel" ? sim::Family::Orvel : sim::Family::Brask);
    config.timing = sim::LineTiming::Real;
    return config;
}

}  // namespace

std::unique_ptr<SimulatedBench> AttachSimulator(const host::LinkBinding& library,
                                                const std::string& family, std::string* error) {
    host::SimulatedBench attached = host::AttachSimulatedBench(
        library, std::make_shared<sim::Bench>(Config(family)), kSimulatedPort);
    if (!attached) {
        *error = "the library does not let the simulator attach (SerialAttachDevice)";
        return nullptr;
    }
    return std::make_unique<Bench>(library, std::move(attached));
}

}  // namespace orvelctl
