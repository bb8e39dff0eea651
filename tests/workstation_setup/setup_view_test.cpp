// The verification set-up view on a record of its own: what it offers the
// run view, its checks of a job, and its project file.
#include "setup_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QtTest>
#include <cmath>
#include <memory>

#include "device_grid.h"
#include "orvel/tdev.h"
#include "point_list.h"
#include "support/labeled_edit.h"
#include "support/record_qstring.h"
#include "support/table_cell_editor.h"
#include "support/text_codec.h"

namespace {

// Exercises a SetupView on a record filled by hand, with no device behind it: the functions it
// lends to the session, its checks of a job, and how the grid and the record follow each other. A
// test types into the grid or writes the record, then calls an apply, a link function or
// OnLibraryEvent, and compares the record, the cells and the error label. The bench's task
// function only notes the codes and returns 0. It holds the bench's address, so a bench must stay
// where it was built, and the view is declared last so that it goes before the record and session
// it uses.
struct Bench {
    std::unique_ptr<orvel::TDev> dev = std::make_unique<orvel::TDev>();
    arm::SessionState session;
    std::vector<uint32_t> tasks;
    std::unique_ptr<arm::SetupView> view;

    Bench() {
        // The working directory will do for both folders, because no test here loads or saves a
        // project.
        session.programFolder = QDir::currentPath();
        session.dataFolder = session.programFolder;
        arm::SetTaskFn setTask = [this](uint32_t code, uint32_t*) {
            tasks.push_back(code);
            return 0;
        };
        view = std::make_unique<arm::SetupView>(arm::ViewContext{*dev, setTask, session}, nullptr);
        view->InitView();
    }
    // Enables a channel with a range in kPa, as typed into the grid.
    void Enable(int ch, float lower, float upper, float allowed = 0.2f) {
        ws::TableCellEditor* ed = view->deviceGrid->editor();
        // A click toggles the cell, so it is made only while the channel is off; a second call for
        // the same channel would otherwise disable it.
        if (ed->GetText(0, ch) != QStringLiteral("Да")) ed->Click(0, ch);
        // QString::number gives six significant digits, which turns 0.2f into "0.2". Values passed
        // in should need no more than that, or the cell would hold a rounded limit.
        ed->SetText(7, ch, QString::number(static_cast<double>(lower)));
        ed->SetText(6, ch, QString::number(static_cast<double>(upper)));
        ed->SetText(11, ch, QString::number(static_cast<double>(allowed)));
        // Entry 0 of the unit list is kPa, so the limits typed equal those in kPa.
        ed->SetChoiceIndex(8, ch, 0);
        // The cells are written directly, so the channel has to be applied for the values to reach
        // the record.
        view->deviceGrid->ApplyChannel(ch);
    }
};

}  // namespace

class ParamViewTest : public QObject {
    Q_OBJECT
  private slots:
    void sessionLinksAreOfferedAndWithdrawn();
    void validation_data();
    void validation();
    void limitsSurviveARedisplay_data();
    void limitsSurviveARedisplay();
    void typedLimitIsKeptWhenAnotherCellIsClicked();
    void hartDefaultsOnlyWhenHartInformationArrives_data();
    void hartDefaultsOnlyWhenHartInformationArrives();
    void referenceEquipmentFollowsTheBench_data();
    void referenceEquipmentFollowsTheBench();
};

// The view fills a set of functions in the session for others to call, and must clear them when it
// is destroyed.
void ParamViewTest::sessionLinksAreOfferedAndWithdrawn() {
    Bench b;
    // The link belongs to the session, so this reference stays valid after the view is gone.
    arm::VerificationSetupLink& link = b.session.setup;
    QVERIFY(link.parametersValid && link.copyPointsToDevice && link.setSetupEnabled &&
            link.templatePath && link.documentPairs && link.methodDocument);

    // The initial point set goes to the record as it is.
    QCOMPARE(link.copyPointsToDevice(), 9);
    const float expected[] = {0, 25, 50, 75, 100, 75, 50, 20, 0};
    for (int i = 0; i < 9; ++i) QCOMPARE(b.dev->points[i].percent, expected[i]);
    QCOMPARE(b.dev->pointCount, 9);

    b.view->amp_CD_ORG->setText(QStringLiteral("ООО Ромашка"));
    // The order of the pairs matters for anyone replacing the keys one after another: with
    // &CD_VERIF first, the text &CD_VERIF_POS would become a name followed by a stray _POS.
    const auto pairs = link.documentPairs();
    QCOMPARE(pairs.size(), size_t{10});
    QCOMPARE(pairs.front().first, QStringLiteral("&D1_SH_NUM"));
    QCOMPARE(pairs[2], std::make_pair(QStringLiteral("&CD_ORG"), QStringLiteral("ООО Ромашка")));
    QCOMPARE(pairs[5].first, QStringLiteral("&CD_VERIF_POS"));  // before the shorter key
    QCOMPARE(pairs.back().first, QStringLiteral("&CD_VRCOEFF"));

    // Switching off and on again is checked on every panel, so that none stays locked after a run.
    link.setSetupEnabled(false);
    for (QWidget* panel : b.view->panels) QVERIFY(!panel->isEnabled());
    link.setSetupEnabled(true);
    for (QWidget* panel : b.view->panels) QVERIFY(panel->isEnabled());

    // Only the view is destroyed here. A function left in the link would then call into a dead
    // object.
    b.view.reset();
    QVERIFY(!link.parametersValid && !link.copyPointsToDevice && !link.setSetupEnabled &&
            !link.templatePath && !link.documentPairs && !link.methodDocument);
}

// Ranges come in threes per channel: lower limit, upper limit, allowed error. The calibrator
// limits of 0..600 are set in the test itself and matter only in the row marked as connected.
void ParamViewTest::validation_data() {
    QTest::addColumn<QList<float>>("ranges");  // lower, upper, allowed error per channel
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("readyCorridor");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    const QString ok;
    // With no channel on, the job is invalid but the error label stays empty.
    QTest::newRow("none enabled") << QList<float>{} << false << "0.05" << false << ok;
    QTest::newRow("one device") << QList<float>{0, 1000, 0.2f} << false << "0.05" << true << ok;
    // Upper limits of 1000 and 1040 differ by 4 % and pass; the next row's 6 % does not. The
    // tolerance lies between the two.
    QTest::newRow("4 % apart") << QList<float>{0, 1000, 0.2f, 0, 1040, 0.2f} << false << "0.05"
                               << true << ok;
    QTest::newRow("6 % apart") << QList<float>{0, 1000, 0.2f, 0, 1060, 0.2f} << false << "0.05"
                               << false << "Диапазоны датчиков не совпадают!";
    QTest::newRow("Pн = Pв") << QList<float>{100, 100, 0.2f} << false << "0.05" << false
                             << "Диапазон датчика не задан (Pв = Pн)!";
    // The device needs 1000 and the calibrator reaches 600. The next row has the same numbers
    // without a connection and is valid.
    QTest::newRow("beyond calibrator") << QList<float>{0, 1000, 0.2f} << true << "0.05" << false
                                       << "Диапазон калибратора меньше диапазона датчика !";
    QTest::newRow("beyond, not connected")
        << QList<float>{0, 1000, 0.2f} << false << "0.05" << true << ok;
    QTest::newRow("allowed error 0") << QList<float>{0, 1000, 0} << false << "0.05" << false
                                     << "Допустимая погрешность слишком мала!";
    // Two faults at once: the label shows the allowed error, so that check takes precedence over
    // the comparison of ranges.
    QTest::newRow("ranges apart and allowed error 0")
        << QList<float>{0, 1000, 0, 0, 1060, 0.2f} << false << "0.05" << false
        << "Допустимая погрешность слишком мала!";
    QTest::newRow("readiness corridor 0")
        << QList<float>{0, 1000, 0.2f} << false << "0" << false
        << "Коридор готовности и коэффициент для анализа должны быть больше 0!";
}

void ParamViewTest::validation() {
    QFETCH(QList<float>, ranges);
    QFETCH(bool, connected);
    QFETCH(QString, readyCorridor);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    Bench b;
    b.dev->connected = connected ? 1 : 0;
    b.dev->lowerLimit = 0;
    b.dev->upperLimit = 600;
    b.view->ed_d_Rdy->setText(readyCorridor);
    // The message for a zero corridor covers this coefficient as well, so it is kept above 0 and
    // the corridor alone decides.
    b.view->amp_CD_VRCOEFF->setText(QStringLiteral("0.5"));
    // Three values make one channel: i = 0 gives channel 0 and i = 3 gives channel 1. An empty
    // list enables none.
    for (int i = 0; i + 2 < ranges.size(); i += 3)
        b.Enable(i / 3, ranges[i], ranges[i + 1], ranges[i + 2]);
    b.view->ApplyToDevice();
    QCOMPARE(b.session.setup.parametersValid(), valid);
    QCOMPARE(b.view->errorLabel->text(), message);
    // Valid rows have at least one channel, so the first values exist. With two channels the run's
    // range is taken from the first: 0..1000, not 0..1040.
    if (valid) {
        QCOMPARE(b.dev->rangeBase, ranges[0]);
        QCOMPARE(b.dev->rangeSpan, ranges[1] - ranges[0]);
    }
}

// Limits large enough to lose digits or turn into exponent form if shown with the usual six
// significant digits.
void ParamViewTest::limitsSurviveARedisplay_data() {
    QTest::addColumn<float>("upper");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<float>("upperKpa");
    QTest::newRow("100 MPa in kPa") << 100000.f << "кПа"
                                    << "100000" << 100000.f;
    // Seven digits have to survive; six would show 123457.
    QTest::newRow("six digits") << 123456.7f << "кПа"
                                << "123456.7" << 123456.7f;
    QTest::newRow("1 GPa in kPa") << 1e6f << "кПа"
                                  << "1000000" << 1e6f;
    QTest::newRow("1.6 MPa") << 1.6f << "МПа"
                             << "1.6" << 1600.f;
    // Seven significant digits turn 10197162 into 10197160, a relative change of about 2e-7 and
    // within the test's tolerance.
    QTest::newRow("100 MPa in kgf/m2") << 10197162.f << "кгс/м2"
                                       << "10197160" << 100000.2f;
}

// A channel shown in the grid and applied again keeps its range, however
// large.
void ParamViewTest::limitsSurviveARedisplay() {
    QFETCH(float, upper);
    QFETCH(QString, unit);
    QFETCH(QString, shown);
    QFETCH(float, upperKpa);
    Bench b;
    // Makes the channel valid first; the limit and the unit under test then go straight into the
    // record, past the grid.
    b.Enable(0, 0, 1000);
    orvel::TDeviceUnderTest& d = b.dev->dut[0];
    d.upperLimit = upper;
    ws::SetFieldText(d.unit, sizeof d.unit, unit);
    // Record to grid here, grid to record in ApplyToDevice below: together they are the round trip
    // that could lose digits.
    b.view->deviceGrid->ShowChannel(0);
    QCOMPARE(b.view->deviceGrid->editor()->GetText(6, 0), shown);
    b.view->ApplyToDevice();
    // The tolerance is relative, since one fixed amount could not suit both 1.6 and 10197162. For
    // the latter it allows about 10, and the display costs 2.
    QVERIFY2(std::fabs(d.upperLimit - upper) <= upper * 1e-6f,
             qPrintable(QString::number(double(d.upperLimit))));
    // Ten times wider than the check above, because the unit's factor adds its own rounding.
    QVERIFY2(std::fabs(d.upperLimitKpa - upperKpa) <= upperKpa * 1e-5f,
             qPrintable(QString::number(double(d.upperLimitKpa))));
    QCOMPARE(b.view->errorLabel->text(), QString());
}

// Real mouse and keys on the shown view: a new Pв typed, then Pн pressed.
void ParamViewTest::typedLimitIsKeptWhenAnotherCellIsClicked() {
    Bench b;
    b.Enable(0, 0, 1000);
    b.view->deviceGrid->ShowChannel(0);
    b.view->resize(900, 600);
    b.view->show();
    // Mouse events need a window that is really on screen and laid out, or the cell positions
    // would not be reliable.
    QVERIFY(QTest::qWaitForWindowExposed(b.view.get()));
    QTableWidget* table = b.view->deviceGrid->table;
    // visualRect gives viewport coordinates, which is why the clicks go to the viewport and not to
    // the table. Channel 0 is column 1 of the table.
    auto centre = [table](int row, int column) {
        return table->visualRect(table->model()->index(row, column)).center();
    };
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre(6, 1));
    auto* box = qobject_cast<QLineEdit*>(b.view->deviceGrid->editor()->OpenEditor());
    QVERIFY(box);
    // Focus arrives through the event loop, so the check is repeated until it holds or times out.
    QTRY_VERIFY(box->hasFocus());
    // The old limit is selected so that the typed digits replace it instead of joining it.
    box->selectAll();
    QTest::keyClicks(box, "2500");
    // No Enter is pressed: leaving for another cell must be enough to commit the typed value.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre(7, 1));
    // Gives events queued by the click time to run before the results are read.
    QTest::qWait(20);
    QCOMPARE(b.view->deviceGrid->editor()->GetText(6, 0), QStringLiteral("2500"));
    QCOMPARE(b.dev->dut[0].upperLimit, 2500.0f);
    // The edit has to go all the way to the run's range: 2500 - 0 = 2500.
    QCOMPARE(b.dev->rangeSpan, 2500.0f);
    QVERIFY(b.session.projectChanged);
    // The Pн cell's editor is open now.
    QVERIFY(b.view->deviceGrid->editor()->OpenEditor());
    QVERIFY(b.view->grab().save(QStringLiteral(SCREENSHOT_DIR "/setup_grid_edit.png")));
}

// 0.5 and МОЯ are the operator's own values, 0.2 and B4 the ones HART data brings in. Rows with an
// old notice of 4 make sure that the stored notice alone does not overwrite the operator's values.
void ParamViewTest::hartDefaultsOnlyWhenHartInformationArrives_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("notice");  // the library's last notice
    QTest::addColumn<float>("allowed");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("redisplay") << "redisplay" << 0 << 0.5f << "МОЯ" << true;
    QTest::newRow("redisplay, last notice 4") << "redisplay" << 4 << 0.5f << "МОЯ" << true;
    QTest::newRow("switched off, last notice 4") << "off" << 4 << 0.5f << "МОЯ" << false;
    QTest::newRow("search done") << "search" << 0 << 0.2f << "B4" << true;
    QTest::newRow("information read") << "info" << 0 << 0.2f << "B4" << true;
    QTest::newRow("parameters written") << "written" << 4 << 0.2f << "B4" << true;
}

// A HART-found channel whose model and allowed error the operator changed
// afterwards.
void ParamViewTest::hartDefaultsOnlyWhenHartInformationArrives() {
    QFETCH(QString, event);
    QFETCH(int, notice);
    QFETCH(float, allowed);
    QFETCH(QString, model);
    QFETCH(bool, enabled);
    Bench b;
    // The transmitter's upper limit of 1000 kPa is above 400 and not above 4000, so the code
    // looked up is B4.
    b.view->SetModelCodes({{QStringLiteral("SIM-PT"), {{400, "B3"}, {4000, "B4"}}}});
    // Filled by hand to look like a transmitter the search has found, with its size, mark and
    // presence set.
    orvel::THartDev& h = b.dev->hart[0];
    h.size = sizeof h;
    h.magic = orvel::kHartDevMagic;
    h.present = 1;
    ws::SetFieldText(h.modelName, sizeof h.modelName, QStringLiteral("SIM-PT 100"));
    h.rangeUnits = 12;  // kPa
    h.lowerRangeValue = 0;
    h.upperRangeValue = 1000;
    b.Enable(0, 0, 1000, 0.5f);
    ws::TableCellEditor* ed = b.view->deviceGrid->editor();
    ed->SetText(1, 0, QStringLiteral("SIM-PT 100"));
    ed->SetText(2, 0, QStringLiteral("МОЯ"));
    // Puts the operator's model into the record before the event, so a later B4 can come only from
    // the event.
    b.view->deviceGrid->ApplyChannel(0);
    b.dev->noticeCode = notice;
    // The set-up above edits the grid, so the flag is cleared to leave only the effect of the
    // event.
    b.session.projectChanged = false;

    if (event == "redisplay") {
        b.view->OnLibraryEvent(ORVEL_MSG_SETTINGS_READ, 0, 0);
    } else if (event == "off") {
        // Switching a channel off is the operator's edit; it must not bring the HART values back.
        QVERIFY(ed->Click(0, 0));
    } else if (event == "search") {
        b.view->OnLibraryEvent(ORVEL_MSG_HART_SEARCH_DONE, 0, 0);
    } else if (event == "info") {
        // The channel whose information arrived is named in the record, so it is set before the
        // event.
        b.dev->hartChannel = 0;
        b.view->OnLibraryEvent(ORVEL_MSG_HART_INFO_READ, 1, 0);
    } else {
        b.view->OnLibraryEvent(ORVEL_MSG_CHANGE, ORVEL_NOTICE_HART_PARAMS_WRITTEN, 0);
    }
    const orvel::TDeviceUnderTest& d = b.dev->dut[0];
    QCOMPARE(d.enabled != 0, enabled);
    QCOMPARE(ed->GetText(0, 0), enabled ? QStringLiteral("Да") : QStringLiteral("нет"));
    QCOMPARE(d.allowedError, allowed);
    QCOMPARE(ws::FieldText(d.model, sizeof d.model), model);
    // The allowed error's cell is compared only for a channel that is on; for one switched off
    // only the record is checked.
    if (enabled) QCOMPARE(ed->GetText(11, 0), QString::number(double(allowed)));
    // Only the operator's own edit changes the project.
    QCOMPARE(b.session.projectChanged, event == "off");
}

// A kind of -1 sends no event. The expected text has the calibrator first, then the module, then
// what the operator typed.
void ParamViewTest::referenceEquipmentFollowsTheBench_data() {
    QTest::addColumn<int>("kind");  // the library's message, no edit after it
    QTest::addColumn<bool>("module");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing connected") << -1 << false << "Манометр МО №5";
    QTest::newRow("settings read")
        << int(ORVEL_MSG_SETTINGS_READ) << false << "Brask №4711, Манометр МО №5";
    QTest::newRow("HART search done")
        << int(ORVEL_MSG_HART_SEARCH_DONE) << false << "Brask №4711, Манометр МО №5";
    QTest::newRow("module identified after the calibrator")
        << int(ORVEL_MSG_EXTERNAL_INFO) << true << "Brask №4711, Tulm №77, Манометр МО №5";
}

void ParamViewTest::referenceEquipmentFollowsTheBench() {
    QFETCH(int, kind);
    QFETCH(bool, module);
    QFETCH(QString, expected);
    Bench b;
    b.view->CD_ET_AUX_LST->setPlainText(QStringLiteral("Манометр МО №5"));
    // Written straight into the record, so the view can learn of the serial number only from an
    // event.
    ws::SetFieldText(b.dev->serialNumber, sizeof b.dev->serialNumber, QStringLiteral("4711"));
    // For the module's row the calibrator is announced first, so the second event has to add to a
    // text that already exists.
    if (kind == ORVEL_MSG_EXTERNAL_INFO) b.view->OnLibraryEvent(ORVEL_MSG_SETTINGS_READ, 0, 0);
    // Set after the first event, so the module's number can have come only from the second one.
    if (module) {
        b.dev->extIdentified = 1;
        b.dev->extSerial = 77;
    }
    if (kind >= 0) b.view->OnLibraryEvent(kind, 0, 0);
    QCOMPARE(ws::FieldText(b.dev->referenceEquipment, sizeof b.dev->referenceEquipment), expected);
}

// The class is defined in this source file, so its generated .moc has to be included here as well.
QTEST_MAIN(ParamViewTest)
#include "setup_view_test.moc"
