// Utilities over the shared record: readiness set-up of the statistics
// windows, HART progress dots, display formatting.
#include "support/device_utils.h"

#include <QTest>
#include <cstring>
#include <limits>
#include <memory>

#include "host/readiness.h"

class DeviceUtilsTest : public QObject {
    Q_OBJECT
  private slots:
    void readinessSettingsReachPressureAndEnabledChannels();
    void readinessWindowsStayWithinTheRing();
    void progressDots_data();
    void progressDots();
    void displayValueUsesDisplayDecimals();
};

void DeviceUtilsTest::readinessSettingsReachPressureAndEnabledChannels() {
    auto dev = std::make_unique<orvel::TDev>();
    std::memset(dev.get(), 0, sizeof(orvel::TDev));
    dev->rangeSpan = 600.0f;         // S
    dev->readyTime = 5;              // T
    dev->readyCorridor = 0.05f;      // K
    dev->analysisFactor = 0.7f;      // F
    dev->readinessCorridor1 = 0.1f;  // B
    dev->averaging = 4;              // C
    dev->setpoint = 250.0f;          // SP
    dev->dut[0].enabled = 1;
    dev->dut[0].allowedError = 0.5f;
    dev->dut[2].enabled = 1;
    dev->dut[2].allowedError = 0.25f;
    dev->dut[1].allowedError = 1.0f;  // disabled: its window is left alone
    dev->channels[1].statA.center = -7.0f;
    dev->channels[1].statA.capacity = 9;
    dev->pressureStats.count = 3;  // data of the window is not touched

    host::ApplyReadinessSettings(*dev);

    // Worked out by hand:
    //   steady limit             S x K x 0.01        = 600 x 0.05 x 0.01       = 0.3
    //   pressure half-width      S x B x 0.01        = 600 x 0.1 x 0.01        = 0.6
    //   channel 1 half-width     err x F x S x 0.01  = 0.5 x 0.7 x 600 x 0.01  = 2.1
    //   channel 3 half-width                         = 0.25 x 0.7 x 600 x 0.01 = 1.05
    //   hold time                T x 1000 ms         = 5000
    //   capacity: T (5) for the pressure, C (4) for the channels
    const orvel::TStat& p = dev->pressureStats;
    QCOMPARE(p.center, 250.0f);
    QCOMPARE(p.holdTime, 5000);
    QCOMPARE(p.steadyLimit, 0.3f);
    QCOMPARE(p.halfWidth, 0.6f);
    QCOMPARE(p.capacity, 5);
    QCOMPARE(p.count, 3);

    const orvel::TStat& a0 = dev->channels[0].statA;
    QCOMPARE(a0.center, 250.0f);
    QCOMPARE(a0.holdTime, 5000);
    QCOMPARE(a0.steadyLimit, 0.3f);
    QCOMPARE(a0.halfWidth, 2.1f);
    QCOMPARE(a0.capacity, 4);
    QCOMPARE(dev->channels[2].statA.halfWidth, 1.05f);
    QCOMPARE(dev->channels[1].statA.center, -7.0f);
    QCOMPARE(dev->channels[1].statA.capacity, 9);
    QCOMPARE(dev->channels[3].statA.capacity, 0);
    // Statistics B (the raw signal) are never set up here.
    QCOMPARE(dev->channels[0].statB.capacity, 0);
}

void DeviceUtilsTest::readinessWindowsStayWithinTheRing() {
    auto dev = std::make_unique<orvel::TDev>();
    std::memset(dev.get(), 0, sizeof(orvel::TDev));
    dev->readyTime = 600;  // ten minutes of readiness: more samples than the ring has
    dev->averaging = 1000;
    dev->dut[3].enabled = 1;
    host::ApplyReadinessSettings(*dev);
    QCOMPARE(dev->pressureStats.capacity, orvel::kStatMaxCapacity);
    QCOMPARE(dev->pressureStats.holdTime, 600000);
    QCOMPARE(dev->channels[3].statA.capacity, orvel::kStatMaxCapacity);
    dev->readyTime = -3;
    dev->averaging = -1;
    host::ApplyReadinessSettings(*dev);
    QCOMPARE(dev->pressureStats.capacity, 0);
    QCOMPARE(dev->channels[3].statA.capacity, 0);
    dev->readyTime = 3000000;  // milliseconds beyond int32
    host::ApplyReadinessSettings(*dev);
    QCOMPARE(dev->pressureStats.holdTime, std::numeric_limits<int32_t>::max());
}

void DeviceUtilsTest::progressDots_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("dots");
    QTest::newRow("counter 1 of 20") << 20 << 1 << 19;
    QTest::newRow("counter 20") << 20 << 20 << 0;
    QTest::newRow("counter 0") << 20 << 0 << 0;
    QTest::newRow("negative counter") << 20 << -1 << 0;
    QTest::newRow("reading 6") << 6 << 3 << 3;
    QTest::newRow("counter beyond n") << 12 << 15 << 0;
    QTest::newRow("n above 20 counts as 20") << 30 << 2 << 18;
}

void DeviceUtilsTest::progressDots() {
    QFETCH(int, n);
    QFETCH(int, counter);
    QFETCH(int, dots);
    QCOMPARE(ws::ProgressDots(n, counter), QString(dots, QLatin1Char('.')));
    auto dev = std::make_unique<orvel::TDev>();
    dev->hartProgress = counter;
    QCOMPARE(ws::ProgressDots(*dev, n), QString(dots, QLatin1Char('.')));
}

void DeviceUtilsTest::displayValueUsesDisplayDecimals() {
    auto dev = std::make_unique<orvel::TDev>();
    dev->decimals = 2;
    QCOMPARE(ws::FormatDisplayValue(*dev, 101.3251f), QStringLiteral("101.33"));
    dev->decimals = 0;
    QCOMPARE(ws::FormatDisplayValue(*dev, 101.3251f), QStringLiteral("101"));
}

QTEST_GUILESS_MAIN(DeviceUtilsTest)
#include "device_utils_test.moc"
