// Every display unit of both families, chosen in the settings view and
// written to the simulated calibrator: the main reading, the barometer and
// the status line's range all show values in the unit they name.
#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <map>

#include "main_window.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "training_bench.h"
#include "workstation_options.h"

namespace {

struct Unit {
    const char* name;
    double perKpa;  // kPa -> this unit
};
// The calibrator's display units, in the order of its unit index.
const Unit kUnits[] = {
    {"кПа", 1.0},           {"МПа", 0.001},
    {"бар", 0.01},          {"кгс/см2", 0.01019716},
    {"кгс/м2", 101.9716},   {"мм вод. ст.", 101.9716},
    {"мм рт. ст.", 7.5006}, {"psi", 0.145038},
};

double Number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : NAN;
}

class DisplayUnitsSimTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    QTemporaryDir ports_;
    std::map<QString, std::unique_ptr<arm::MainWindow>> forms_;
    // The status line's range in kPa, per family, from the kPa row.
    std::map<QString, std::pair<double, double>> kpaRange_;

    static bool PumpUntil(arm::MainWindow& form, const std::function<bool()>& done,
                          uint32_t limitMs) {
        for (uint32_t t = 0; t < limitMs; t += 100) {
            if (done()) return true;
            form.Context().link.pump(100);
            QCoreApplication::processEvents();
        }
        return done();
    }

    // One workstation per family, connected and away from zero pressure so
    // that an unconverted value shows.
    arm::MainWindow* Form(const QString& family) {
        auto& form = forms_[family];
        if (form) return form.get();
        // The settings written at close stay in the test's folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_.filePath("config")));
        qputenv("HOME", QFile::encodeName(folder_.filePath("home")));
        arm::WorkstationOptions options;
        options.programFolder = folder_.path();
        options.library = {ORVEL_LIBRARY, ""};
        options.portsDir = ports_.path();
        options.devDir = QString();
        options.simulate = family;
        options.family = family == "orvel" ? ORVEL_FAMILY_ORVEL : ORVEL_FAMILY_BRASK;
        options.virtualClock = true;
        options.attachSimulator = arm::AttachSimulatedBench;
        form = std::make_unique<arm::MainWindow>(options);
        if (form->BindingFailed()) return nullptr;
        form->show();
        if (!QTest::qWaitFor([&] { return form->StartUpDone(); }, 5000)) return nullptr;
        orvel::TDev* dev = form->Context().Dev();
        if (!PumpUntil(
                *form, [&] { return dev->connected != 0 && dev->linkState == 2; }, 30000))
            return nullptr;
        if (family == "orvel") {
            dev->inputValve = 1;
            dev->ventValve = 0;
            dev->controllerMode = dev->controllerMode != 0 ? 0 : 1;  // as the valve buttons do
            form->Context().SetTask(ORVEL_TASK_CONTROL);
        } else {
            dev->setpoint = 300.0f;
            dev->controllerMode = ORVEL_CONTROLLER_REGULATE;
            form->Context().SetTask(ORVEL_TASK_MEASURE_SETPOINT);
        }
        if (!PumpUntil(
                *form, [&] { return dev->referencePressure > 150.0f; }, 120000))
            return nullptr;
        form->Context().link.pump(60000);  // settled: the range chosen for it stays
        return form.get();
    }

  private slots:
    void cleanupTestCase() {
        for (auto& [family, form] : forms_) {
            if (form) form->close();
        }
        forms_.clear();
    }

    void readingsAreInTheChosenUnit_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("unit");
        for (const char* family : {"brask", "orvel"}) {
            for (int u = 0; u < 8; ++u)
                QTest::addRow("%s %s", family, kUnits[u].name) << QString(family) << u;
        }
    }
    void readingsAreInTheChosenUnit() {
        QFETCH(QString, family);
        QFETCH(int, unit);
        arm::MainWindow* form = Form(family);
        QVERIFY(form);
        orvel::TDev* dev = form->Context().Dev();
        arm::SettingsViewBase* settings = nullptr;
        if (family == "orvel")
            settings = form->orvelSettingsView;
        else
            settings = form->braskSettingsView;
        form->SelectMode(arm::Mode::Settings);
        QVERIFY(PumpUntil(
            *form, [&] { return settings->unitCombo->count() == 8; }, 5000));
        settings->unitCombo->setCurrentIndex(unit);
        settings->writeButton->press();
        QVERIFY(PumpUntil(
            *form,
            [&] { return settings->unitCombo->currentIndex() == unit && dev->taskCode == 4; },
            10000));
        const int passes = 3;
        for (int i = 0; i < passes; ++i) form->Context().link.pump(1000);
        QCoreApplication::processEvents();

        const Unit& u = kUnits[unit];
        const double k = u.perKpa;
        const double step = std::pow(10.0, -dev->decimals);
        arm::MeasurementView* view = form->measurementView;

        // The main reading: the pressure of the record in kPa, in this unit.
        QCOMPARE(view->unitLabel->text(), QString(u.name));
        const double shown = Number(view->readingLabel->text());
        QVERIFY2(std::fabs(shown - dev->referencePressure * k) <= step + 1e-4 * std::fabs(shown),
                 qPrintable(QString("%1 for %2 kPa")
                                .arg(view->readingLabel->text())
                                .arg(dev->referencePressure)));

        // The barometer (about 100 kPa) is converted and says so.
        QCOMPARE(view->barometerBox->title(), QString("Барометр, ") + u.name);
        const double barometerKpa = Number(view->barometerLabel->text()) / k;
        QVERIFY2(barometerKpa > 90.0 && barometerKpa < 110.0,
                 qPrintable(view->barometerLabel->text()));

        // The status line's range: the kPa range, converted, with this unit.
        const QString status = form->pressureLabel->text();
        const QRegularExpression range(QString(R"(\[([-0-9.e+]+)\.\.\.([-0-9.e+]+) %1\])")
                                           .arg(QRegularExpression::escape(u.name)));
        const QRegularExpressionMatch m = range.match(status);
        QVERIFY2(m.hasMatch(), qPrintable(status));
        const double lo = Number(m.captured(1));
        const double hi = Number(m.captured(2));
        if (unit == 0) kpaRange_[family] = {lo, hi};
        QVERIFY(kpaRange_.count(family));
        const auto [kpaLo, kpaHi] = kpaRange_[family];
        QVERIFY2(std::fabs(hi - kpaHi * k) <= 1e-4 * std::fabs(kpaHi * k), qPrintable(status));
        QVERIFY2(std::fabs(lo - kpaLo * k) <= 1e-4 * std::fabs(kpaLo * k) + 1e-9,
                 qPrintable(status));
    }
};

}  // namespace

QTEST_MAIN(DisplayUnitsSimTest)
#include "display_units_sim_test.moc"
