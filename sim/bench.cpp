/*
 * Wires the simulated instruments into one bench and drives them on a single time line. Requests
 * arriving at a port go to a responder, which hands them to the calibrator, the channel module,
 * the reference module or a HART transmitter, and whose AdvanceTo runs StepTo. StepTo moves the
 * bench forward in fixed steps and then runs the scripted actions that have come due. The
 * instruments share one PressureSystem, so a change in the volume reaches the transmitters and the
 * channel module within the same step.
 */
#include "sim/bench.h"

#include <algorithm>

namespace sim {

BenchConfig BenchConfig::Brask() {
    BenchConfig c;
    c.calibrator.family = Family::Brask;
    c.calibrator.type_code = 84;
    c.calibrator.model_code = 6000;
    // Index 0 is channel 1. ApplyBenchSettings drops this default transmitter as soon as the
    // settings name ch1.
    c.channels[0].push_back(TransmitterConfig{});
    return c;
}

BenchConfig BenchConfig::Orvel() {
    BenchConfig c;
    c.calibrator.family = Family::Orvel;
    c.calibrator.type_code = 105;
    c.calibrator.model = "ORVEL-600";
    c.calibrator.sensor2_upper_kpa = 60.0;
    c.channels[0].push_back(TransmitterConfig{});
    return c;
}

// The calibrator's own port: the main unit at address 1, the module at 3,
// and HART frames to whatever the module's modem is switched to.
class Bench::MainResponder : public PortResponder {
  public:
    explicit MainResponder(Bench* bench) : bench_(bench) {}
    void AdvanceTo(int64_t time) override { bench_->StepTo(time); }
    bool Serves(int address) const override {
        return address == Calibrator::kAddress ||
               (address == VeltModule::kAddress && bench_->velt_);
    }
    CalReply OnCalibratorRequest(const CalRequest& request) override {
        // velt_ is used here without a test, so a request for the module's address may come in
        // only when Serves accepts that address, which it does only with a module fitted.
        CalReply reply = request.address == VeltModule::kAddress
                             ? bench_->velt_->Handle(request)
                             : bench_->calibrator_->Handle(request);
        reply.address = request.address;
        return reply;
    }
    // The first device in wiring order that the request addresses gives the answer and sets the
    // preamble count. With no module, no channel routed or no device matching there is no reply,
    // and preambles is left untouched.
    std::optional<HartReply> OnHartRequest(const HartRequest& request, int* preambles) override {
        if (!bench_->velt_ || bench_->velt_->RoutedChannel() < 0) return std::nullopt;
        for (auto& device :
             bench_->channels_[static_cast<size_t>(bench_->velt_->RoutedChannel())]) {
            if (!device->Addressed(request)) continue;
            *preambles = device->Config().response_preambles;
            return device->Handle(request);
        }
        return std::nullopt;
    }

  private:
    Bench* bench_;
};

// The external module's own port (Brask).
class Bench::TulmResponder : public PortResponder {
  public:
    explicit TulmResponder(Bench* bench) : bench_(bench) {}
    void AdvanceTo(int64_t time) override { bench_->StepTo(time); }
    bool Serves(int address) const override {
        // A module linked through the calibrator must stay silent on this port, whatever address
        // is asked for.
        return bench_->tulm_->Config().link == TulmLink::OwnPort && bench_->tulm_->Answers(address);
    }
    CalReply OnCalibratorRequest(const CalRequest& request) override {
        return bench_->tulm_->Handle(request);
    }
    std::optional<HartReply> OnHartRequest(const HartRequest&, int*) override {
        return std::nullopt;
    }

  private:
    Bench* bench_;
};

namespace {
// Defaults that scale with the calibrator's range: a 60 MPa controller does
// not ramp at the rate of a 600 kPa one.
PneumaticConfig ScaledPneumatics(const BenchConfig& config) {
    // A range of 0..600 kPa has a span of 600, which gives a rate of 30 kPa/s and a stability of
    // 0.0018 kPa. A rate of zero counts as not set, while a stability of zero is kept as given.
    PneumaticConfig p = config.pneumatics;
    const double span =
        static_cast<double>(config.calibrator.upper_kpa) - config.calibrator.lower_kpa;
    if (p.rate_kpa_s <= 0) p.rate_kpa_s = 0.05 * span;
    if (p.stability_kpa < 0) p.stability_kpa = 3e-6 * span;
    p.seed = config.seed;
    return p;
}
}  // namespace

Bench::Bench(const BenchConfig& config) : config_(config), pressure_(ScaledPneumatics(config)) {
    // The reference module comes before the calibrator, which receives a raw pointer to it; both
    // work on pressure_, already built in the initializer list.
    tulm_ = std::make_unique<TulmModule>(config.tulm, &pressure_, config.seed);
    calibrator_ =
        std::make_unique<Calibrator>(config.calibrator, &pressure_, tulm_.get(), config.seed);
    if (config.velt) velt_ = std::make_unique<VeltModule>(config.velt_config, config.seed);
    for (size_t ch = 0; ch < 4; ++ch)
        for (const auto& t : config.channels[ch])
            channels_[ch].push_back(std::make_unique<Transmitter>(t));

    main_responder_ = std::make_unique<MainResponder>(this);
    tulm_responder_ = std::make_unique<TulmResponder>(this);
    PortOptions main_options;
    main_options.name = "calibrator";
    main_options.hart = config.velt;
    main_port_ = std::make_unique<SimPort>(main_options, &clock_, main_responder_.get(), nullptr);
    PortOptions tulm_options;
    tulm_options.name = "tulm";
    tulm_options.calibrator_baud = config.tulm.baud;
    tulm_port_ = std::make_unique<SimPort>(tulm_options, &clock_, tulm_responder_.get(), nullptr);
    // The external module's port exists only when the module has one.
    if (config.tulm.link != TulmLink::OwnPort) tulm_port_->Unplug();
    SetTiming(config.timing);
    // Any port name other than "tulm" puts the fault on the calibrator's port.
    for (const auto& f : config.faults)
        (f.port == "tulm" ? tulm_port_ : main_port_)->Faults().Add(f.fault);
    // Gives the instruments a first state at time 0 without moving the pressure, so they have been
    // stepped before the first request.
    Step(0);
}

// Defined here because the responders are complete types only in this file, and unique_ptr needs
// that to delete them.
Bench::~Bench() = default;

void Bench::KeepLog(bool keep) {
    main_port_->SetLog(keep ? &log_ : nullptr);
    tulm_port_->SetLog(keep ? &log_ : nullptr);
    if (!keep) log_.clear();
}

void Bench::SetTiming(LineTiming timing) {
    main_port_->SetTiming(timing);
    tulm_port_->SetTiming(timing);
}

Transmitter* Bench::Device(int channel, int index) {
    if (channel < 0 || channel > 3) return nullptr;
    auto& list = channels_[static_cast<size_t>(channel)];
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

// The channel must be 0..3; unlike in Device, it is not checked. The new device is stepped to the
// bench's present time and pressure at once. The reference stays good when more devices are wired,
// since the list holds pointers, but ends with Unwire.
Transmitter& Bench::Wire(int channel, const TransmitterConfig& config) {
    auto& list = channels_[static_cast<size_t>(channel)];
    list.push_back(std::make_unique<Transmitter>(config));
    list.back()->Step(stepped_to_, pressure_.Gauge(), pressure_.Absolute());
    return *list.back();
}

void Bench::Unwire(int channel) {
    channels_[static_cast<size_t>(channel)].clear();
}

void Bench::AdvanceTo(uint32_t now_ms) {
    StepTo(clock_.Update(now_ms));
}

void Bench::StepTo(int64_t time) {
    // Only whole steps are taken and the remainder waits for a later call: with a step of 10 ms, a
    // time of 25 stops at 20.
    while (stepped_to_ + PressureSystem::kStepMs <= time)
        Step(stepped_to_ + PressureSystem::kStepMs);
    while (!timeline_.empty() && timeline_.front().due <= time) {
        // The action is moved out and erased before it runs, because it may call After, which
        // inserts into this same vector. It sees the bench as it is after all the steps above, not
        // as it was at its due time.
        auto action = std::move(timeline_.front().action);
        timeline_.erase(timeline_.begin());
        action(*this);
    }
}

void Bench::After(int64_t delay_ms, std::function<void(Bench&)> action) {
    const int64_t due = clock_.Now() + delay_ms;
    // upper_bound places an action behind those with the same due time, so equal times run in the
    // order they were added.
    auto at = std::upper_bound(timeline_.begin(), timeline_.end(), due,
                               [](int64_t d, const Timed& t) { return d < t.due; });
    timeline_.insert(at, Timed{due, std::move(action)});
}

// The order matters: the calibrator and the reference module act first, then the pressure moves,
// then the transmitters read it, and the channel module gets their fresh signals last.
void Bench::Step(int64_t time) {
    stepped_to_ = time;
    calibrator_->Step(time);
    tulm_->SetTime(time);
    if (time > 0) pressure_.Step(time);
    std::array<ChannelInput, 4> inputs{};
    for (size_t ch = 0; ch < 4; ++ch) {
        for (auto& device : channels_[ch]) {
            device->Step(time, pressure_.Gauge(), pressure_.Absolute());
            inputs[ch].connected = true;
            inputs[ch].voltage = device->IsVoltage();
            // Two devices giving 4 mA each make the module see 8 mA.
            inputs[ch].signal += device->Signal();  // devices on one loop share it
        }
    }
    if (velt_) velt_->Step(time, inputs, pressure_.Gauge());
}

}  // namespace sim
