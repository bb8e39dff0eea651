// The graph recording what the link library measures on a simulated Brask
// with four transmitters while the controller steps through the points of
// a verification, one sample per second of the virtual clock.
#include <QChartView>
#include <QtTest>
#include <cmath>
#include <memory>

#include "graph_view.h"
#include "link/api/library.h"
#include "link/calibrator/calibrator_state.h"
#include "link/serial232/serial232.h"
#include "orvel/orvel_api.h"
#include "orvel/serial_device.h"
#include "orvel/tdev.h"
#include "platform/platform.h"
#include "sim/bench.h"
#include "tests/support/host_window.h"

namespace {

constexpr int kPort = 5;
// Known zero errors of the four transmitters, % of span.
constexpr double kZeroError[4] = {0.10, -0.15, 0.25, -0.05};

sim::BenchConfig FourTransmitters() {
    sim::BenchConfig config = sim::BenchConfig::Brask();
    config.channels[0].clear();
    for (int i = 0; i < 4; ++i) {
        sim::TransmitterConfig t;
        t.device_id = 200001 + static_cast<uint32_t>(i);
        t.zero_error_pct = kZeroError[i];
        config.channels[static_cast<std::size_t>(i)].push_back(t);
    }
    return config;
}

}  // namespace

class GraphSimTest : public QObject {
    Q_OBJECT
  private slots:
    void recordsARegulatedRunOfFourTransmitters();
};

void GraphSimTest::recordsARegulatedRunOfFourTransmitters() {
    sim::Bench bench(FourTransmitters());
    PlatUseVirtualClock(100000);
    orvel::ResetSerialPorts();
    orvel::ResetCalibratorTasks();
    orvel::InitDll();
    testsupport::HostWindow window;
    orvel::TDev& dev = orvel::Dev();
    dev.hostWindow = window.Window();
    SerialAttachDevice(kPort, bench.CalibratorPort());

    dev.family = 0;
    dev.comPort = kPort;
    SetTask(ORVEL_TASK_CONNECT, nullptr);
    for (int t = 0; t < 15000 && !(dev.connected == 1 && dev.taskCode == 4); t += 20) PlatPump(20);
    QCOMPARE(dev.connected, 1);

    // Devices under test: 0..600 kPa, 4..20 mA.
    for (auto& dut : dev.dut) {
        dut.enabled = 1;
        dut.lowerLimit = 0.0f;
        dut.upperLimit = 600.0f;
        dut.outputLow = 4.0f;
        dut.outputHigh = 20.0f;
        dut.kpaFactor = 1.0f;
    }

    arm::SessionState session;
    arm::GraphView view(
        {dev, [](uint32_t code, uint32_t* arg) { return SetTask(code, arg); }, session});
    view.sampleTimer.stop();  // the virtual clock drives the sampling
    view.resize(1000, 600);

    dev.controllerMode = 1;
    dev.regulationChanged = 1;
    const float points[] = {0, 150, 300, 450, 600, 450, 300, 150, 0};
    for (float target : points) {
        dev.setpoint = target;
        SetTask(ORVEL_TASK_MEASURE_SETPOINT, nullptr);
        for (int s = 0; s < 40; ++s) {
            PlatPump(1000);
            view.TakeSample();
        }
        // At the end of each hold the reference sits on the point and every
        // transmitter shows its own zero error.
        QVERIFY2(std::fabs(dev.referencePressureUnit - target) < 1.0f,
                 qPrintable(QString::number(dev.referencePressureUnit)));
        const std::size_t last = view.Record().Count() - 1;
        for (int i = 0; i < 4; ++i) {
            const float error = view.Record().Value(arm::kErrorSeries + i, last);
            QVERIFY2(std::fabs(error - static_cast<float>(kZeroError[i])) < 0.05f,
                     qPrintable(QString::number(error)));
            const float current = view.Record().Value(arm::kSignalSeries + i, last);
            QVERIFY(std::fabs(current - (4.0f + 16.0f * target / 600.0f)) < 0.1f);
        }
    }
    QCOMPARE(view.Record().Count(), std::size_t{9 * 40});

    view.show();
    view.FlushRedraw();
    QVERIFY(view.grab().save(QStringLiteral(SCREENSHOT_DIR "/graph_sim_verification_ramp.png")));
    view.SelectQuantity(view.errorSwitch);
    view.FlushRedraw();
    QVERIFY(view.grab().save(QStringLiteral(SCREENSHOT_DIR "/graph_sim_errors.png")));

    orvel::ExitDll();
    SerialAttachDevice(kPort, nullptr);
    orvel::ResetSerialPorts();
}

QTEST_MAIN(GraphSimTest)
#include "graph_sim_test.moc"
