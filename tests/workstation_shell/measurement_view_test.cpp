// The measurement view: gauge scales, the value and its colour, and the
// set-point entry of the regulation panel.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "gauge_scale.h"
#include "look.h"
#include "orvel/tdev.h"
#include "shell_fixture.h"
#include "test_registry.h"

namespace shelltest {

namespace {
// Types characters the way a keyboard with any layout delivers them.
void TypeText(QWidget* widget, const QString& text) {
    // The key code is 0 and the character travels in the event's text alone, as with a layout
    // whose letters have no Qt key of their own. A widget that looked at key() would see nothing.
    // sendEvent() delivers at once and does not take ownership, so events on the stack are fine.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
}  // namespace

// The tests set up a connected calibrator, change its record, notify, and compare what the view
// shows. Entries made in the view are checked the other way round, by reading the record and
// counting the tasks sent.
class MeasurementViewTest : public QObject {
    Q_OBJECT
    FakeLibrary fake_;
    QTemporaryDir folder_;
    // Owns the window, and through it the view that view_ points to. Both raw pointers below are
    // stale after cleanup() until Start() sets them again.
    std::unique_ptr<arm::MainWindow> form_;
    orvel::TDev* dev_ = nullptr;
    arm::MeasurementView* view_ = nullptr;

    // Leaves the window already connected, so tests that need the unconnected state have to clear
    // the fields and notify again.
    void Start() {
        fake_.Reset();
        form_ = StartForm(TestOptions(folder_.path(), folder_.path(), nullptr));
        dev_ = form_->Context().Dev();
        view_ = form_->measurementView;
        dev_->connected = 1;
        dev_->linkState = 2;
        dev_->moduleFitted = 1;
        fake_.Notify(1);
    }
    // Replaces the model in the context with an empty one at each call. A second call would
    // destroy the model an earlier reference points to, so keep the reference or go through the
    // context.
    ws::ModelInfo& Model() {
        form_->Context().modelInfo = std::make_unique<ws::ModelInfo>();
        return *form_->Context().modelInfo;
    }
    // The factor converts kilopascals to the display unit: with 0.001 for megapascals, 500 kPa is
    // shown as 0.5. It must not be zero, and the inverse has to agree with it because entries are
    // converted back. The caller still has to notify.
    void UseUnit(int index, float unitFactor, int decimals) {
        dev_->unitIndex = index;
        dev_->unitFactor = unitFactor;
        dev_->unitFactorInverse = 1.0f / unitFactor;
        dev_->decimals = decimals;
    }

  private slots:
    void cleanup() { form_.reset(); }

    // Qt Test calls this first and then runs gaugeScale() once for each row.
    void gaugeScale_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("hi");
        QTest::addColumn<int>("factor");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // A span of up to 10 is multiplied by 100, so 0..6 becomes 0..600 and the whole-number
        // gauge still moves in hundredths.
        QTest::newRow("0..6 kPa, factor 100") << 1 << 6.0f << 100 << 0 << 600;
        QTest::newRow("0..600 kPa, factor 1") << 1 << 600.0f << 1 << 0 << 600;
        QTest::newRow("span exactly 10 still scaled") << 0 << 10.0f << 100 << 0 << 1000;
        // Type 2 reaches down to -100 even though the upper limit is 250. The span of 350 is above
        // 10, so the factor stays 1.
        QTest::newRow("vacuum limited to -100") << 2 << 250.0f << 1 << -100 << 250;
        // Type 3 mirrors a small upper limit: 4 gives -4..4, a span of 8, hence factor 100 and
        // -400..400.
        QTest::newRow("small vacuum range") << 3 << 4.0f << 100 << -400 << 400;
    }
    void gaugeScale() {
        QFETCH(int, type);
        QFETCH(float, hi);
        QFETCH(int, factor);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        const arm::GaugeScale scale = arm::MakeGaugeScale(arm::LowerRangeLimit(type, hi), hi);
        QCOMPARE(scale.factor, factor);
        QCOMPARE(scale.minimum, minimum);
        QCOMPARE(scale.maximum, maximum);
    }

    void gaugeProgressStaysOnTheScale() {
        const arm::GaugeScale scale = arm::MakeGaugeScale(0.0f, 6.0f);
        // 2.349 times 100 is 234.9, and the fraction is cut off, not rounded.
        QCOMPARE(arm::GaugeProgress(scale, 2.349f), 234);
        // This value is far beyond what an int can hold, so it has to be limited to the scale
        // before it is converted.
        QCOMPARE(arm::GaugeProgress(scale, 1e30f), 600);
        QCOMPARE(arm::GaugeProgress(scale, -5.0f), 0);
    }

    void vacuumRangeOnTheGaugeLabels() {
        Start();
        dev_->pressureType = 2;
        Model().gauge1[0] = 250.0f;
        // Reached through the context because another call of Model() would discard the range just
        // set. One sensor means the second gauge stays hidden.
        form_->Context().modelInfo->sensorCount = 1;
        fake_.Notify(5);  // the scales are set up again, from the record above
        QCOMPARE(view_->mainGaugeMin->text(), QString("-100"));
        QCOMPARE(view_->mainGaugeMax->text(), QString("250"));
        QVERIFY(view_->secondGauge->isHidden());
    }

    void secondGaugeSpansItsPartOfTheMainScale() {
        Start();
        dev_->pressureType = 1;
        ws::ModelInfo& model = Model();
        model.gauge1[0] = 1000.0f;
        model.gauge2[0] = 250.0f;
        model.sensorCount = 2;
        fake_.Notify(5);
        QVERIFY(!view_->secondGauge->isHidden());
        QCOMPARE(view_->secondGauge->x(), view_->mainGauge->x());
        // The second range covers 250 of 1000, a quarter of the main scale. Both ranges begin at
        // 0, so the two gauges share their left edge.
        QCOMPARE(view_->secondGauge->width(), view_->mainGauge->width() / 4);
        QCOMPARE(view_->secondGaugeMax->text(), QString("250"));

        // 100 kPa is within sensor 2: its gauge is the active one.
        dev_->referencePressure = 100.0f;
        dev_->referencePressureUnit = 100.0f;
        fake_.Notify(2);
        QCOMPARE(view_->secondGauge->Progress(), 100);
        QCOMPARE(view_->secondGauge->BackColor(), QColor(Qt::white));
        QCOMPARE(view_->mainGauge->BackColor(), arm::look::Silver());
        // The idle gauge is emptied as well as greyed, so the two bars do not show the same
        // pressure at once.
        QCOMPARE(view_->mainGauge->Progress(), 0);

        // The value in the display unit stays at 100, so the gauge and the number part ways: the
        // gauge must fall back to empty because NaN has no position on a scale.
        dev_->referencePressure = NAN;
        fake_.Notify(2);
        QCOMPARE(view_->secondGauge->Progress(), 0);
        QCOMPARE(view_->secondGauge->BackColor(), arm::look::Silver());
        QCOMPARE(view_->readingLabel->text(), QString("100"));  // shown in the unit
    }

    // The corridors act as percentages of the span around the set-point 100: 0.1 % of 1000 is 1
    // kPa and 0.02 % is 0.2 kPa. The rows are off by 0.05, 0.5 and 5, so they land inside the
    // narrow corridor, between the two and outside both.
    void valueColourFollowsTheCorridors_data() {
        QTest::addColumn<float>("pressure");
        QTest::addColumn<QColor>("color");
        QTest::newRow("inside corridor 2") << 100.05f << arm::look::Lime();
        QTest::newRow("between the corridors") << 100.5f << arm::look::Aqua();
        QTest::newRow("outside corridor 1") << 105.0f << arm::look::Yellow();
    }
    void valueColourFollowsTheCorridors() {
        QFETCH(float, pressure);
        QFETCH(QColor, color);
        Start();
        dev_->span = 1000.0f;
        dev_->spanUnit = 1000.0f;
        dev_->setpoint = 100.0f;
        dev_->readinessCorridor1 = 0.1f;
        dev_->readinessCorridor2 = 0.02f;
        dev_->referencePressure = pressure;
        dev_->referencePressureUnit = pressure;
        fake_.Notify(2);
        QCOMPARE(view_->readingLabel->palette().color(QPalette::WindowText), color);
    }

    // The text "-1" means there is no barometer reading, so the whole box is hidden. Losing the
    // link clears the label's text as well, so an old reading does not remain.
    void barometerBoxHiddenForMinusOne() {
        Start();
        std::strcpy(dev_->barometerText, "-1");
        fake_.Notify(2);
        QVERIFY(view_->barometerBox->isHidden());
        std::strcpy(dev_->barometerText, "99.8");
        fake_.Notify(2);
        QVERIFY(!view_->barometerBox->isHidden());
        QCOMPARE(view_->barometerLabel->text(), QString("99.8"));

        dev_->connected = 0;
        dev_->linkState = 0;
        fake_.Notify(0);
        QCOMPARE(view_->pressureTypeLabel->text(), QString("- нет связи -"));
        QVERIFY(view_->barometerLabel->text().isEmpty());
        QVERIFY(!view_->regulationPanel->setpointEdit->isEnabled());
    }

    void setpointTypedInMegapascalIsStoredInKilopascal() {
        Start();
        UseUnit(1, 0.001f, 3);
        fake_.Notify(2);
        QLineEdit* edit = view_->regulationPanel->setpointEdit;
        QVERIFY(edit->isEnabled());
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QVERIFY(view_->regulationPanel->Edited());
        // The Russian-layout key of "." gives the separator; a letter is
        // dropped.
        TypeText(edit, QString::fromUtf8("0ю5x"));
        // The letter ю became the point and x was dropped, leaving a number that can be converted.
        QCOMPARE(edit->text(), QString("0.5"));
        const int before = fake_.CountOf(5);
        QTest::keyClick(edit, Qt::Key_Return);
        // 0.5 MPa times the inverse factor 1000 is 500 kPa. The inverse is a rounded float, but
        // QCOMPARE compares floats with a small tolerance.
        QCOMPARE(dev_->setpoint, 500.0f);
        QCOMPARE(fake_.CountOf(5), before + 1);
        QVERIFY(!view_->regulationPanel->Edited());
        // Enter ended the edit, so this notification may rewrite the text, now with three
        // decimals.
        fake_.Notify(2);
        QCOMPARE(edit->text(), QString("0.500"));
    }

    // Pasted text goes through the same rule as typed text, counts as an
    // edit (a notification does not overwrite it), and an edit that holds no
    // number is refused at Enter instead of regulating to 0.
    void pastedOrEmptySetpoint_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("applied");
        // The value expected after Enter. Refused rows keep 7, which the test puts into the record
        // beforehand.
        QTest::addColumn<float>("setpoint");
        QTest::newRow("comma as separator") << "1,5" << true << 1.5f;
        QTest::newRow("bare fraction") << ",5" << true << 0.5f;
        QTest::newRow("letters dropped") << "2x5" << true << 25.0f;
        QTest::newRow("nothing") << "" << false << 7.0f;
        QTest::newRow("only a sign") << "-" << false << 7.0f;
    }
    void pastedOrEmptySetpoint() {
        QFETCH(QString, pasted);
        QFETCH(bool, applied);
        QFETCH(float, setpoint);
        Start();
        UseUnit(0, 1.0f, 3);
        dev_->setpoint = 7.0f;
        fake_.Notify(2);
        QLineEdit* edit = view_->regulationPanel->setpointEdit;
        edit->setFocus();
        edit->selectAll();
        QGuiApplication::clipboard()->setText(pasted);
        if (pasted.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(view_->regulationPanel->Edited());
        const QString shown = edit->text();
        fake_.Notify(2);
        // Without the edited state the notification would have put the record's 7.000 back over
        // the entry.
        QCOMPARE(edit->text(), shown);
        const int before = fake_.CountOf(ORVEL_TASK_MEASURE_SETPOINT);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(fake_.CountOf(ORVEL_TASK_MEASURE_SETPOINT), before + (applied ? 1 : 0));
        QCOMPARE(dev_->setpoint, setpoint);
        // A refused entry stays marked as edited, so later notifications leave it in place for the
        // operator to correct.
        QCOMPARE(view_->regulationPanel->Edited(), !applied);
    }

    void tabLeavesTheSetpointEdit() {
        Start();
        form_->activateWindow();
        // A widget has keyboard focus only while its window is active, so the focus checks below
        // would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QLineEdit* edit = view_->regulationPanel->setpointEdit;
        // Somewhere for the focus to go.
        auto* next = new QLineEdit(view_);
        // A child added to a parent that is already visible stays hidden until shown, and a hidden
        // widget cannot take the focus. The view owns it and deletes it.
        next->show();
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(!edit->hasFocus());
        QVERIFY(!edit->text().contains('\t'));
    }

    // With two decimals, 1.00 + 0.001 rounds back to 1.00, while 1.00 + 0.1 gives 1.10. The record
    // is checked along with the text, so it may not keep a fraction the operator cannot see.
    void stepIsRoundedToTheDisplayDecimals() {
        Start();
        UseUnit(0, 1.0f, 2);
        dev_->setpoint = 1.0f;
        fake_.Notify(2);
        QLineEdit* edit = view_->regulationPanel->setpointEdit;
        QCOMPARE(edit->text(), QString("1.00"));
        QTest::mouseClick(view_->regulationPanel->stepButtons[2], Qt::LeftButton);  // + 0.001
        QCOMPARE(edit->text(), QString("1.00"));
        QCOMPARE(dev_->setpoint, 1.0f);
        QTest::mouseClick(view_->regulationPanel->stepButtons[0], Qt::LeftButton);  // + 0.100
        QCOMPARE(edit->text(), QString("1.10"));
        QCOMPARE(dev_->setpoint, 1.1f);
    }

    // The buttons change places on the click itself, without waiting for a notification; the
    // record gets the mode and the change flag, and task 5 is the last one sent.
    void regulationSwitchSetsTheControllerMode() {
        Start();
        auto* panel = view_->regulationPanel;
        QTest::mouseClick(panel->regulateButton, Qt::LeftButton);
        QCOMPARE(dev_->controllerMode, 1);
        QCOMPARE(dev_->regulationChanged, 1);
        QVERIFY(panel->regulateButton->isHidden());
        QVERIFY(!panel->stopRegulationButton->isHidden());
        QCOMPARE(fake_.Tasks().back(), 5u);
        QTest::mouseClick(panel->stopRegulationButton, Qt::LeftButton);
        QCOMPARE(dev_->controllerMode, 0);
    }

    // The switch follows the record: after venting and after a lost link it
    // no longer offers to stop a regulation that does not run.
    void regulationSwitchFollowsTheControllerMode() {
        Start();
        auto* panel = view_->regulationPanel;
        QTest::mouseClick(panel->regulateButton, Qt::LeftButton);
        QVERIFY(!panel->stopRegulationButton->isHidden());
        dev_->controllerMode = 2;  // vented from the main window
        fake_.Notify(2);
        QVERIFY(panel->stopRegulationButton->isHidden());
        QVERIFY(!panel->regulateButton->isHidden());
        dev_->controllerMode = 1;
        fake_.Notify(2);
        QVERIFY(!panel->stopRegulationButton->isHidden());
        dev_->connected = 0;
        dev_->linkState = 0;
        // The mode in the record is still 1, so the missing link alone must take the stop button
        // away.
        fake_.Notify(1);
        QVERIFY(panel->stopRegulationButton->isHidden());
    }

    // The note quotes the limit with the display decimals, hence "600.000" for 600. A valid entry
    // afterwards has to clear it, or the operator would read an old complaint beside an accepted
    // value.
    void setpointBeyondTheRangeIsNamedWhereItIsTyped() {
        Start();
        UseUnit(0, 1.0f, 3);
        dev_->lowerLimit = 0.0f;
        dev_->upperLimit = 600.0f;
        // Kept equal to the upper limit minus the lower one, so the record describes one
        // consistent range.
        dev_->span = 600.0f;
        auto* panel = view_->regulationPanel;
        QLineEdit* edit = panel->setpointEdit;
        edit->setFocus();
        edit->clear();
        TypeText(edit, "700");
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY2(panel->setpointNote->text().contains("600.000"),
                 qPrintable(panel->setpointNote->text()));
        edit->clear();
        TypeText(edit, "300");
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(panel->setpointNote->text().isEmpty());
    }
};

static RegisterTest<MeasurementViewTest> registered;

}  // namespace shelltest

#include "measurement_view_test.moc"
