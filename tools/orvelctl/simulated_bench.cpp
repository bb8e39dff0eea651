#include "tools/orvelctl/simulated_bench.h"

#ifdef ORVELCTL_WITH_SIMULATOR
#include "sim/bench.h"
#endif

namespace orvelctl {

#ifdef ORVELCTL_WITH_SIMULATOR
namespace {

class Bench final : public SimulatedBench {
  public:
    Bench(const sim::BenchConfig& config, const LinkLibrary& library)
        : bench_(config), library_(library) {}
    ~Bench() override {
        if (library_.attachDevice != nullptr && library_.handle != nullptr) {
            library_.attachDevice(kSimulatedPort, nullptr);
        }
    }
    bool Attach() {
        return library_.attachDevice != nullptr &&
               library_.attachDevice(kSimulatedPort, bench_.CalibratorPort()) == 0;
    }
    void FollowSetpoint(float kpa) override { bench_.Pressure().SetSourceGauge(kpa); }

  private:
    sim::Bench bench_;
    const LinkLibrary& library_;
};

sim::BenchConfig Config(const std::string& family) {
    sim::BenchConfig config =
        family == "orvel" ? sim::BenchConfig::Orvel() : sim::BenchConfig::Brask();
    config.timing = sim::LineTiming::Real;
    const double zero[4] = {0.05, -0.08, 0.12, 0.0};
    const double span[4] = {0.0, 0.06, -0.04, 0.03};
    for (int c = 0; c < 4; ++c) {
        config.channels[c].clear();
        sim::TransmitterConfig t;
        t.polling_address = 0;
        t.device_id = 100001u + static_cast<uint32_t>(c);
        t.zero_error_pct = zero[c];
        t.span_error_pct = span[c];
        config.channels[c].push_back(t);
    }
    return config;
}

}  // namespace

std::unique_ptr<SimulatedBench> AttachSimulator(const LinkLibrary& library,
                                                const std::string& family, std::string* error) {
    auto bench = std::make_unique<Bench>(Config(family), library);
    if (!bench->Attach()) {
        *error = "the library does not let the simulator attach (SerialAttachDevice)";
        return nullptr;
    }
    return bench;
}

#else

std::unique_ptr<SimulatedBench> AttachSimulator(const LinkLibrary&, const std::string&,
                                                std::string* error) {
    *error = "this orvelctl was built without the simulator";
    return nullptr;
}

#endif

}  // namespace orvelctl
