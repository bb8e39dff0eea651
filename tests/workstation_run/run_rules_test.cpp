// The run view's rules without a window: the setpoint bar's marker, the
// countdown texts, the list's error colouring and rows added by hand.
#include "run_rules.h"

#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "orvel/tdev.h"

using namespace arm::run;

// Checks the run view's calculations as plain functions, with no window and no device. A
// table-driven slot takes its cases from the _data slot of the same name, so a new case is a new
// row there. The tests of rows added by hand start from a zeroed device record, fill in the fields
// the rule needs, call AddRowByHand and inspect what it changed in the record.
class RunRulesTest : public QObject {
    Q_OBJECT
  private slots:
    void setpointMarker_data();
    void setpointMarker();
    void countdownTexts_data();
    void countdownTexts();
    void errorLimits_data();
    void errorLimits();
    void dialGaugeError();
    void rowByHandUsesTheDeviceUnit();
    void rowsByHandStopAt200();
};

void RunRulesTest::setpointMarker_data() {
    QTest::addColumn<double>("rangeSpan");
    QTest::addColumn<double>("reference");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("inside");
    // Setpoint 300, corridor 1 % of span 600 x 4: band 276..324 in 200 px.
    QTest::newRow("at the setpoint") << 600.0 << 300.0 << 100 << true;
    // The marker's x is the reference's share of the band times the width: (288 - 276) / 48 * 200
    // = 50.
    QTest::newRow("a quarter in") << 600.0 << 288.0 << 50 << true;
    // The band's ends already count as outside; there the marker rests 5 px from the bar's edge.
    QTest::newRow("at the upper end") << 600.0 << 324.0 << 195 << false;
    QTest::newRow("far above") << 600.0 << 900.0 << 195 << false;
    QTest::newRow("at the lower end") << 600.0 << 276.0 << 5 << false;
    QTest::newRow("NaN reference") << 600.0 << std::nan("") << 5 << false;
    // No run span: the calibrator's 1200 kPa, band 252..348.
    QTest::newRow("calibrator span") << 0.0 << 324.0 << 150 << true;
}

void RunRulesTest::setpointMarker() {
    QFETCH(double, rangeSpan);
    QFETCH(double, reference);
    QFETCH(int, x);
    QFETCH(bool, inside);
    const MarkerPlace place = SetpointMarker(200, rangeSpan, 1200, 1.0, 300, reference);
    QCOMPARE(place.x, x);
    QCOMPARE(place.inside, inside);
}

void RunRulesTest::countdownTexts_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    // Negative values are states, not times, and 0 shows the same single blank as a countdown that
    // is not running.
    QTest::newRow("unknown") << -3 << "?";
    QTest::newRow("not steady") << -2 << "не стаб.";
    QTest::newRow("not counting") << -1 << " ";
    QTest::newRow("done") << 0 << " ";
    QTest::newRow("counting") << 7 << "7 сек.";
}

void RunRulesTest::countdownTexts() {
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(CountdownText(seconds), text);
}

void RunRulesTest::errorLimits_data() {
    QTest::addColumn<double>("error");
    QTest::addColumn<bool>("within");
    QTest::addColumn<bool>("redInList");
    // allowed 0.25 x factor 0.8 = 0.2
    QTest::newRow("inside") << -0.1 << true << false;
    // Multiplying by 0.25 only shifts the exponent of 0.8, so the double product is exactly 0.2
    // and this row does hit the boundary.
    QTest::newRow("at the limit: accepted, yet red in the list") << 0.2 << true << true;
    QTest::newRow("beyond") << 0.21 << false << true;
    QTest::newRow("NaN") << std::nan("") << false << true;
}

void RunRulesTest::errorLimits() {
    QFETCH(double, error);
    QFETCH(bool, within);
    QFETCH(bool, redInList);
    QCOMPARE(ErrorWithinLimit(error, 0.25, 0.8), within);
    QCOMPARE(ErrorMarkedInList(error, 0.25, 0.8), redInList);
}

void RunRulesTest::dialGaugeError() {
    // (303 - 300) / 600 * 100 = 0.5 % of span; a zero span yields NaN, not an infinite error.
    QCOMPARE(DialGaugeError(303, 300, 600), 0.5);
    QVERIFY(std::isnan(DialGaugeError(303, 300, 0)));
}

void RunRulesTest::rowByHandUsesTheDeviceUnit() {
    auto dev = std::make_unique<orvel::TDev>();
    // Whatever is not set below stays zero, so the first row goes to results[0] and dialGaugeMode
    // is off.
    std::memset(dev.get(), 0, sizeof(orvel::TDev));
    dev->unitFactor = 0.01f;  // display in bar
    dev->referencePressure = 250;
    dev->dut[0].kpaFactor = 1000;  // the device counts in MPa
    dev->channels[0].pressureKpa = 251;
    dev->channels[0].deviation = 0.17f;
    dev->channels[0].signal = 10.7f;
    dev->points[1].percent = 50;
    dev->rangeSpan = 600;
    dev->rangeBase = 0;
    dev->pointCount = 1;
    QVERIFY(AddRowByHand(*dev));
    const orvel::ResultRow& row = dev->results[0];
    QCOMPARE(row.used, 1);
    QCOMPARE(row.referencePressure, 250.0f);
    // 251 kPa / 1000 = 0.251, while the display factor would have given 2.51.
    QCOMPARE(row.channels[0].pressure, 0.251f);  // MPa, not bar
    QCOMPARE(row.channels[0].electrical, 10.7f);
    QCOMPARE(row.channels[0].reducedError, 0.17f);
    QCOMPARE(dev->pointIndex, 1);
    QCOMPARE(dev->pointCount, 2);
    // pointIndex is now 1, so points[1] applies: 0 + 50 % of 600 = 300.
    QCOMPARE(dev->setpoint, 300.0f);  // the next point
    dev->dialGaugeMode = 1;
    QVERIFY(AddRowByHand(*dev));
    // The channel's signal is still 10.7; the dial gauge mode makes the recorded one 0.
    QCOMPARE(dev->results[1].channels[0].electrical, 0.0f);
}

void RunRulesTest::rowsByHandStopAt200() {
    auto dev = std::make_unique<orvel::TDev>();
    std::memset(dev.get(), 0, sizeof(orvel::TDev));
    // One place is left: the first call takes it, the second is refused and leaves the index where
    // it was.
    dev->pointIndex = orvel::kMaxPoints - 1;
    QVERIFY(AddRowByHand(*dev));
    QCOMPARE(dev->pointIndex, orvel::kMaxPoints);
    QVERIFY(!AddRowByHand(*dev));
    QCOMPARE(dev->pointIndex, orvel::kMaxPoints);
}

QTEST_GUILESS_MAIN(RunRulesTest)
#include "run_rules_test.moc"
