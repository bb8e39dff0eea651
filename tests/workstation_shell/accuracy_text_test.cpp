// The accuracy part of the status line: the error of the external module by
// its class and the part of its range, and the error and range of the
// calibrator's own sensor for a chosen sub-range and for gauge-vacuum.
#include <QTemporaryDir>
#include <QTest>

#include "orvel/tdev.h"
#include "shell_fixture.h"
#include "test_registry.h"

namespace shelltest {

// A test starts a window, writes the device record directly, calls Measure and compares the label.
// The record stands in for a connected calibrator, so its fields have to be set between Start and
// Measure.
class AccuracyTextTest : public QObject {
    Q_OBJECT
    FakeLibrary fake_;
    QTemporaryDir folder_;
    // Declared after the fake library and the folder, so the window is destroyed while both still
    // exist.
    std::unique_ptr<arm::MainWindow> form_;
    // Borrowed from the window's context. Start sets it anew for each data row, and it must not be
    // used after cleanup.
    orvel::TDev* dev_ = nullptr;

    void Start() {
        fake_.Reset();
        form_ = StartForm(TestOptions(folder_.path(), folder_.path(), nullptr));
        dev_ = form_->Context().Dev();
        dev_->connected = 1;
        dev_->linkState = 2;
        dev_->moduleFitted = 1;
        dev_->unitFactor = 1.0f;
        dev_->decimals = 0;
        // Sent after the fields are filled, so the window reacts to a complete record.
        fake_.Notify(1);
    }
    // Sets the pressure both in kPa and in the display unit, then notifies the window, which
    // rebuilds the text. With a factor of 0.001, 300 kPa is also stored as 0.3.
    void Measure(float kpa) {
        dev_->referencePressure = kpa;
        dev_->referencePressureUnit = kpa * dev_->unitFactor;
        fake_.Notify(2);
    }

  private slots:
    // Runs after each data row, so the next Start builds its window with the previous one already
    // gone.
    void cleanup() { form_.reset(); }

    // Module range -100..1000 kPa. The lower part of the range is up to a
    // half of the upper limit for class 0 (A0), up to a third for the others.
    void externalModuleByClass_data() {
        QTest::addColumn<int>("accuracyClass");
        QTest::addColumn<int>("moduleType");
        QTest::addColumn<float>("pressure");
        QTest::addColumn<QString>("status");
        // What the program writes to sensorUpperLimit. It is 1000 for type 1 although the record's
        // lower limit is -100, and 1000 - (-100) = 1100 for type 3.
        QTest::addColumn<float>("upperLimit");
        // The border belongs to the lower part: 500 is exactly half of 1000 and still gets 0.01%,
        // while 501 gets 0.02%.
        QTest::newRow("A0 at half the range")
            << 0 << 1 << 500.0f << "P= 500 кПа,  ±0.01% [0...1000 кПа]" << 1000.0f;
        QTest::newRow("A0 above half")
            << 0 << 1 << 501.0f << "P= 501 кПа,  ±0.02% [0...1000 кПа]" << 1000.0f;
        // A third of 1000 is 333.3, so 333 and 334 fall on either side of it.
        QTest::newRow("A below a third")
            << 1 << 1 << 333.0f << "P= 333 кПа,  ±0.01% [0...1000 кПа]" << 1000.0f;
        QTest::newRow("A above a third")
            << 1 << 1 << 334.0f << "P= 334 кПа,  ±0.03% [0...1000 кПа]" << 1000.0f;
        // The size 400 is above 333.3, so the larger error applies, while the label keeps the
        // minus sign.
        QTest::newRow("A, a vacuum counts by its size")
            << 1 << 1 << -400.0f << "P= -400 кПа,  ±0.03% [0...1000 кПа]" << 1000.0f;
        QTest::newRow("B low") << 2 << 1 << 300.0f << "P= 300 кПа,  ±0.015% [0...1000 кПа]"
                               << 1000.0f;
        QTest::newRow("B high") << 2 << 1 << 400.0f << "P= 400 кПа,  ±0.05% [0...1000 кПа]"
                                << 1000.0f;
        QTest::newRow("C low") << 3 << 1 << 300.0f << "P= 300 кПа,  ±0.03% [0...1000 кПа]"
                               << 1000.0f;
        QTest::newRow("C high") << 3 << 1 << 400.0f << "P= 400 кПа,  ±0.1% [0...1000 кПа]"
                                << 1000.0f;
        // A class outside 0 to 3 shows an error of 0%, and the range is still printed.
        QTest::newRow("unknown class")
            << 4 << 1 << 400.0f << "P= 400 кПа,  ±0% [0...1000 кПа]" << 1000.0f;
        // Only a module of type 3 (gauge-vacuum) reaches below zero; the
        // span then runs from its lower limit.
        QTest::newRow("type 3 from its lower limit")
            << 1 << 3 << 300.0f << "P= 300 кПа,  ±0.01% [-100...1000 кПа]" << 1100.0f;
    }
    void externalModuleByClass() {
        QFETCH(int, accuracyClass);
        QFETCH(int, moduleType);
        QFETCH(float, pressure);
        QFETCH(QString, status);
        QFETCH(float, upperLimit);
        Start();
        dev_->pressureSource = 3;
        dev_->extIdentified = 1;
        // Set for all rows, so the type 1 rows also prove that this limit is left out of their
        // "[0...1000 кПа]".
        dev_->extLowerLimit = -100.0f;
        dev_->extUpperLimit = 1000.0f;
        dev_->extModuleType = moduleType;
        dev_->extAccuracyIndex = accuracyClass;
        Measure(pressure);
        QCOMPARE(form_->pressureLabel->text(), status);
        QCOMPARE(dev_->sensorUpperLimit, upperLimit);
    }

    void externalModuleRangeInTheDisplayUnit() {
        Start();
        dev_->unitIndex = 1;  // МПа
        // The limits stay in kPa in the record and are converted for display: 1000 * 0.001 = 1.
        // The pressure is printed with three decimals, the range without trailing zeros.
        dev_->unitFactor = 0.001f;
        dev_->decimals = 3;
        dev_->pressureSource = 3;
        dev_->extIdentified = 1;
        dev_->extUpperLimit = 1000.0f;
        dev_->extAccuracyIndex = 1;
        Measure(300.0f);
        QCOMPARE(form_->pressureLabel->text(), QString("P= 0.300 МПа,  ±0.01% [0...1 МПа]"));
    }

    // Sensor 1: gauge ranges 600, 250, 60 kPa, absolute 700, 400 kPa, class
    // row 1 with errors 0.1, 0.2, 0.3 %. Sensor 2: gauge 100, 40 kPa, class
    // row 2 with 0.4, 0.5 %.
    void ownSensorRange_data() {
        QTest::addColumn<int>("pressureType");
        QTest::addColumn<int>("subRange");
        QTest::addColumn<int>("activeModule");
        QTest::addColumn<float>("pressure");
        QTest::addColumn<QString>("status");
        QTest::addColumn<float>("upperLimit");
        // Sub-range 2 is index 1 of the arrays: range 250 and error 0.2. The upper limit stays
        // 600, the sensor's largest range, whichever sub-range is chosen.
        QTest::newRow("chosen sub-range 2 though 60 would hold it")
            << 1 << 2 << 0 << 50.0f << "P= 50 кПа,  ±0.2% [0...250 кПа]" << 600.0f;
        // A chosen sub-range is kept even when 100 kPa does not fit into its 60.
        QTest::newRow("chosen sub-range 3 holds less than the pressure")
            << 1 << 3 << 0 << 100.0f << "P= 100 кПа,  ±0.3% [0...60 кПа]" << 600.0f;
        // Sub-range 0 leaves the choice open: 200 does not fit into 60 but fits into 250, so the
        // second error, 0.2, is shown.
        QTest::newRow("gauge-vacuum 250 reaches down to -100")
            << 2 << 0 << 0 << 200.0f << "P= 200 кПа,  ±0.2% [-100...250 кПа]" << 600.0f;
        QTest::newRow("gauge-vacuum 60 reaches down to -60")
            << 3 << 0 << 0 << -50.0f << "P= -50 кПа,  ±0.3% [-60...60 кПа]" << 600.0f;
        // 50 would fit into 60, but the chosen sub-range 1 gives 600 with its error of 0.1.
        QTest::newRow("gauge-vacuum with a chosen sub-range")
            << 2 << 1 << 0 << 50.0f << "P= 50 кПа,  ±0.1% [-100...600 кПа]" << 600.0f;
        // Pressure type 0 reads the absolute ranges: 300 fits into 400, the second of them, and
        // the upper limit is the first, 700.
        QTest::newRow("absolute ranges")
            << 0 << 0 << 0 << 300.0f << "P= 300 кПа,  ±0.2% [0...400 кПа]" << 700.0f;
        // Everything comes from sensor 2: range 40, the second error of class row 2, and the upper
        // limit 100.
        QTest::newRow("sensor 2 when it is the active module")
            << 1 << 0 << 1 << 30.0f << "P= 30 кПа,  ±0.5% [0...40 кПа]" << 100.0f;
    }
    void ownSensorRange() {
        QFETCH(int, pressureType);
        QFETCH(int, subRange);
        QFETCH(int, activeModule);
        QFETCH(float, pressure);
        QFETCH(QString, status);
        QFETCH(float, upperLimit);
        Start();
        auto& context = form_->Context();
        context.modelInfo = std::make_unique<ws::ModelInfo>();
        context.errorTable = std::make_unique<ws::ErrorTable>();
        ws::ModelInfo& model = *context.modelInfo;
        model.sensorCount = 2;
        model.gauge1[0] = 600.0f;
        model.gauge1[1] = 250.0f;
        model.gauge1[2] = 60.0f;
        model.abs1[0] = 700.0f;
        model.abs1[1] = 400.0f;
        model.gauge2[0] = 100.0f;
        model.gauge2[1] = 40.0f;
        // The first index is the accuracy class and the second the range, in the same order as the
        // range arrays above.
        for (int r = 0; r < 3; ++r)
            context.errorTable->error[1][r] = 0.1f * static_cast<float>(r + 1);
        context.errorTable->error[2][0] = 0.4f;
        context.errorTable->error[2][1] = 0.5f;
        // The two sensors use different class rows, so an error read from the wrong row would
        // show: 0.2 instead of 0.5 for sensor 2.
        dev_->accuracyClass1 = 1;
        dev_->accuracyClass2 = 2;
        dev_->pressureType = pressureType;
        dev_->subRange = subRange;
        dev_->activeModule = activeModule;
        Measure(pressure);
        QCOMPARE(form_->pressureLabel->text(), status);
        QCOMPARE(dev_->sensorUpperLimit, upperLimit);
    }
};

// A static object, so its constructor runs at program start, before any test does.
static RegisterTest<AccuracyTextTest> registered;

}  // namespace shelltest

#include "accuracy_text_test.moc"
