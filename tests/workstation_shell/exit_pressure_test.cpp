// Leaving the program while the calibrator holds pressure: the window asks,
// vents before it goes when told to, and never closes on a vent nobody
// confirmed.
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "shell_fixture.h"
#include "support/dialogs.h"
#include "test_registry.h"

namespace shelltest {

using arm::PressureAtExit;

class ExitPressureTest : public QObject {
    Q_OBJECT
    FakeLibrary fake_;
    QTemporaryDir folder_;
    std::unique_ptr<arm::MainWindow> form_;
    orvel::TDev* dev_ = nullptr;
    QStringList asked_;

    void Start(int family, PressureAtExit answer) {
        fake_.Reset();
        form_ = StartForm(TestOptions(folder_.path(), folder_.path(), nullptr, FAKE_GOOD, family));
        dev_ = form_->Context().Dev();
        asked_.clear();
        form_->askPressureAtExit = [this, answer](const QString& text) {
            asked_ << text;
            return answer;
        };
        dev_->connected = 1;
        dev_->linkState = ORVEL_LINK_ESTABLISHED;
        dev_->unitIndex = 0;
        dev_->decimals = 3;
        dev_->referencePressureUnit = 300.0f;
        fake_.Notify(ORVEL_MSG_CONNECTED);
    }
    // The window let the library go: it has closed for good.
    bool Closed() const { return !form_->Context().Bound(); }

  private slots:
    void cleanup() {
        ws::ZDialog()->hide();
        form_.reset();
    }

    // The pressure on the line decides whether the operator is asked,
    // whatever the regulation state; the answer decides what happens. The
    // calibrator's range is 0..1000 kPa: 1 % of it is 10 kPa.
    void exitAsksWhilePressureIsHeld_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("controllerMode");
        QTest::addColumn<int>("inputValve");
        QTest::addColumn<int>("pressureType");
        QTest::addColumn<float>("kpa");  // the reference
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("closes");
        const int cancel = int(PressureAtExit::Cancel);
        const int leave = int(PressureAtExit::ExitLeavingPressure);
        const int absolute = 0;  // the record's pressure types
        const int gauge = 1;
        QTest::newRow("Brask regulating, cancel")
            << 0 << 1 << 0 << gauge << 300.f << cancel << true << false;
        QTest::newRow("Brask regulating, leave")
            << 0 << 1 << 0 << gauge << 300.f << leave << true << true;
        QTest::newRow("Brask holding its top point, regulation off")
            << 0 << 0 << 0 << gauge << 400.f << cancel << true << false;
        QTest::newRow("Brask just above the margin")
            << 0 << 0 << 0 << gauge << 10.5f << cancel << true << false;
        QTest::newRow("Brask within the margin")
            << 0 << 0 << 0 << gauge << 9.5f << cancel << false << true;
        QTest::newRow("Brask vented") << 0 << 2 << 0 << gauge << 0.f << cancel << false << true;
        QTest::newRow("Brask absolute, at the barometer")
            << 0 << 0 << 0 << absolute << 99.f << cancel << false << true;
        QTest::newRow("Brask absolute, above the barometer")
            << 0 << 0 << 0 << absolute << 200.f << cancel << true << false;
        QTest::newRow("Orvel input open, cancel")
            << 1 << 0 << 1 << gauge << 300.f << cancel << true << false;
        QTest::newRow("Orvel holding, input closed")
            << 1 << 0 << 0 << gauge << 200.f << cancel << true << false;
        QTest::newRow("Orvel vented") << 1 << 0 << 0 << gauge << 0.f << cancel << false << true;
    }
    void exitAsksWhilePressureIsHeld() {
        QFETCH(int, family);
        QFETCH(int, controllerMode);
        QFETCH(int, inputValve);
        QFETCH(int, pressureType);
        QFETCH(float, kpa);
        QFETCH(int, answer);
        QFETCH(bool, asks);
        QFETCH(bool, closes);
        Start(family, PressureAtExit(answer));
        dev_->controllerMode = controllerMode;
        dev_->inputValve = inputValve;
        dev_->ventValve = 0;
        dev_->pressureType = pressureType;
        dev_->lowerLimit = 0;
        dev_->upperLimit = 1000;
        dev_->unitFactorInverse = 1;
        // The barometer reads 99 kPa, not the standard atmosphere.
        std::strcpy(dev_->barometerText, "99.0");
        dev_->referencePressure = kpa;
        dev_->referencePressureUnit = kpa;
        const size_t tasks = fake_.Tasks().size();
        form_->exitAction->trigger();
        QCOMPARE(asked_.size(), asks ? 1 : 0);
        if (asks)
            QCOMPARE(asked_.front(), "Калибратор держит давление " +
                                         QString::number(double(kpa), 'f', 3) +
                                         " кПа.\n"
                                         "Сбросить давление перед выходом?");
        QCOMPARE(Closed(), closes);
        if (!closes) {
            // Cancelled: nothing was sent, the pressure stays as it was.
            QCOMPARE(fake_.Tasks().size(), tasks);
            QCOMPARE(dev_->controllerMode, controllerMode);
            QCOMPARE(dev_->inputValve, inputValve);
        }
    }

    // "Vent and exit": the vent goes out at once and the window goes only
    // when the calibrator has confirmed it.
    void ventAndExitClosesOnceTheVentIsConfirmed_data() {
        QTest::addColumn<int>("family");
        QTest::newRow("Brask") << 0;
        QTest::newRow("Orvel") << 1;
    }
    void ventAndExitClosesOnceTheVentIsConfirmed() {
        QFETCH(int, family);
        Start(family, PressureAtExit::VentAndExit);
        dev_->controllerMode = family == 0 ? ORVEL_CONTROLLER_REGULATE : 0;
        dev_->inputValve = 1;
        form_->close();
        QVERIFY(!Closed());
        QVERIFY(form_->VentingBeforeExit());
        QCOMPARE(fake_.Tasks().back(), uint32_t(ORVEL_TASK_CONTROL));
        if (family == 0) {
            QCOMPARE(dev_->controllerMode, ORVEL_CONTROLLER_VENT);
        } else {
            QCOMPARE(dev_->ventValve, 1);
            QCOMPARE(dev_->inputValve, 0);
        }
        // A second close while waiting neither asks again nor closes.
        form_->close();
        QCOMPARE(asked_.size(), 1);
        QVERIFY(!Closed());
        // A pressure notice is no confirmation.
        fake_.Notify(ORVEL_MSG_PRESSURE);
        QCoreApplication::processEvents();
        QVERIFY(!Closed());
        fake_.Notify(ORVEL_MSG_SWITCHES, dev_->ventValve & 1);
        QTRY_VERIFY(Closed());
        QCOMPARE(asked_.size(), 1);
    }

    // The link goes while the window waits: the vent was never confirmed,
    // the operator is told and the window stays.
    void lostLinkDuringTheVentKeepsTheWindow() {
        Start(0, PressureAtExit::VentAndExit);
        dev_->controllerMode = ORVEL_CONTROLLER_REGULATE;
        form_->close();
        dev_->connected = 0;
        dev_->linkState = ORVEL_LINK_NONE;
        fake_.Notify(ORVEL_MSG_CHANGE);
        QCoreApplication::processEvents();
        QVERIFY(!Closed());
        QVERIFY(!form_->VentingBeforeExit());
        QVERIFY(ws::ZDialog()->isVisible());
        QVERIFY(ws::ZDialog()->text().contains("не подтвердил сброс давления"));
    }
};

static RegisterTest<ExitPressureTest> registered;

}  // namespace shelltest

#include "exit_pressure_test.moc"
