// The calibrator settings views of both families against a shared record
// that a fake library fills the way the real one does after a read.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>
#include <vector>

#include "brask_settings_view.h"
#include "orvel/tdev.h"
#include "orvel_settings_view.h"
#include "settings_texts.h"
#include "support/button_panel.h"
#include "support/dialogs.h"
#include "support/model_catalog.h"
#include "support/record_qstring.h"
#include "tests/support/artefact_main.h"

using arm::BraskSettingsView;
using arm::OrvelSettingsView;

namespace {

// The record as the library leaves it after reading a connected
// calibrator, and a SetTask that records what it was asked and marks the
// running task as the library does.
struct Calibrator {
    // The view works on this same record through Context, so a test can change a field at any time
    // and the view sees it at the next message or call.
    std::unique_ptr<orvel::TDev> dev = std::make_unique<orvel::TDev>();
    // Task codes in the order they were started. Comparing the whole vector also proves that
    // nothing else was started.
    std::vector<uint32_t> tasks;
    ws::ModelInfo model{};
    // When false, the modelInfo link returns null, as for a model without a catalog record.
    bool modelLoaded = true;
    QStringList setpointTexts;
    int graphRestarts = 0;
    int channelLimitRefreshes = 0;
    std::vector<int> sensorChoices;

    // Sets up a connected calibrator in its measuring loop: connected 1, linkState 2, taskCode 4.
    // Tests break one of these at a time to see the views refuse. The family decides which part of
    // the model field is filled: a numeric code for 0, a text for 1.
    explicit Calibrator(int family) {
        orvel::TDev& d = *dev;
        d.family = family;
        d.connected = 1;
        d.linkState = 2;
        d.taskCode = 4;
        d.pressureType = 1;
        d.unitIndex = 0;
        d.decimals = 3;
        d.averaging = 5;
        d.readinessCorridor1 = 0.5f;
        d.readinessCorridor2 = 0.1f;
        d.unitFactor = 1.0f;
        d.unitFactorInverse = 1.0f;
        d.storedSetpoint = 100.0f;
        d.lowerLimit = 0.0f;
        d.upperLimit = 250.0f;
        d.firmwareVersion = 105;
        d.autoRange = 0;
        ws::SetFieldText(d.serialNumber, sizeof d.serialNumber, QStringLiteral("12345"));
        ws::SetFieldText(d.productionDate, sizeof d.productionDate, QStringLiteral("01.02.2024"));
        if (family == 0) {
            d.model.brask.modelCode = 600;
        } else {
            ws::SetFieldText(d.model.modelText, sizeof d.model.modelText,
                             QStringLiteral("Orvel-2"));
        }
        // Property 1 offers gauge pressure alone, which matches the pressureType of 1 set above.
        model.vpCont = 1;
        // Ranges of the first sensor in kPa, largest first. The entries not set here stay zero
        // from the initializer, and a zero ends the list of sub-ranges.
        model.gauge1[0] = 600.0f;
        model.gauge1[1] = 250.0f;
        model.gauge1[2] = 60.0f;
        model.abs1[0] = 700.0f;
        model.sensorCount = 1;
    }

    arm::SetTaskFn SetTask() {
        // The lambda captures this, so the Calibrator has to outlive the view; the tests declare
        // it first. Storing the code as the running task keeps the record busy until ReadDone puts
        // 4 back, or the test does so itself.
        return [this](uint32_t code, uint32_t*) {
            tasks.push_back(code);
            dev->taskCode = static_cast<int32_t>(code);
            return 0;
        };
    }

    arm::SessionState session;
    arm::ViewContext Context() { return {*dev, SetTask(), session}; }

    arm::SettingsViewLinks Links() {
        arm::SettingsViewLinks links;
        // Gives out a pointer to the live model and looks at modelLoaded on each call, so a test
        // can change the catalog data between two reads of the same view.
        links.modelInfo = [this]() -> const ws::ModelInfo* {
            return modelLoaded ? &model : nullptr;
        };
        links.showSetpointText = [this](const QString& text) { setpointTexts << text; };
        links.restartGraph = [this] { ++graphRestarts; };
        links.refreshChannelLimits = [this] { ++channelLimitRefreshes; };
        links.sensorChoiceChanged = [this](int code) { sensorChoices.push_back(code); };
        return links;
    }

    // The library finished a settings read: flags set, kind 3 sent, the
    // measurement loop running again.
    template <typename View>
    void ReadDone(View& view) {
        // The flags and the task code are set before the message, because the view looks at the
        // record while it handles the event. The settings themselves are left alone, so after a
        // write this shows what the write put into the record.
        dev->settingsRead = 1;
        dev->identityRead = 1;
        dev->taskCode = 4;
        view.OnLibraryEvent(3, 0, 0);
    }
};

// The texts in list order, so a comparison checks the order of the entries as well as their
// presence.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

bool Enabled(const QWidget* w) {
    return w->isEnabled();
}

}  // namespace

class SettingsViewTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs this after each test function and each data row. The message dialog is shared
    // by the whole process, and one left open would fail the check that no dialog is visible while
    // a zero adjustment is timed.
    void cleanup() { ws::ShowMessageText(QString()), ws::ZDialog()->hide(); }

    void braskReadShowsSettingsAndIdentity();
    void braskModelText_data();
    void braskModelText();
    void changingUnitDuringReadDoesNotEnableWrite();
    void writeCopiesControlsClearsAndStartsTask();
    void writeKeepsFieldsWhoseListHasNoSelection();
    void writeAndReadNeedAnEstablishedLink();
    void zeroAdjustmentOnlyWhileVenting();
    void zeroAdjustmentEndsAfterThirteenSeconds();
    void braskWorkingRangeFollowsExternalModule();
    void braskOneSensorModelDisablesAutoRange();
    void pressureTypeListFromModelProperty_data();
    void pressureTypeListFromModelProperty();
    void externalModuleLine();
    void orvelOneSensorWithExternalModule();
    void orvelSubRangesAndModuleTexts();
    void orvelAutoSensorResetsSubRange();
    void orvelReadDerivesRangeLimits();
    void orvelLostLinkEmptiesControls();
    void orvelZeroNeedsVentAndOwnSensor();
    void pastedCorridorIsReadAsTyped_data();
    void pastedCorridorIsReadAsTyped();
};

// The pictures of both views for people to look at.
class SettingsScreenshots : public QObject {
    Q_OBJECT
  private slots:
    void screenshots();
};

// The record holds pressures in kPa and the view scales them: a set-point of 500 times the factor
// 0.001 at 3 decimals is sent on as "0.500". The working range stays in kPa although the display
// unit is MPa.
void SettingsViewTest::braskReadShowsSettingsAndIdentity() {
    Calibrator c(0);
    c.dev->storedSetpoint = 500.0f;
    c.dev->unitIndex = 1;  // MPa
    c.dev->unitFactor = 0.001f;
    BraskSettingsView view(c.Context(), c.Links());
    c.ReadDone(view);

    QCOMPARE(view.pressureTypeCombo->currentText(), QStringLiteral("Избыточное"));
    QCOMPARE(view.unitCombo->currentText(), QStringLiteral("МПа"));
    QCOMPARE(view.decimalsCombo->currentText(), QStringLiteral("3"));
    QCOMPARE(view.averagingCombo->currentText(), QStringLiteral("5"));
    // An autoRange of 0 in the record means on, so a cleared field reads as automatic selection.
    QCOMPARE(view.autoRangeCombo->currentText(), QStringLiteral("ВКЛ"));
    QCOMPARE(view.corridor1Edit->text(), QStringLiteral("0.500"));
    QCOMPARE(view.corridor2Edit->text(), QStringLiteral("0.100"));
    QCOMPARE(view.serialEdit->text(), QStringLiteral("12345"));
    QCOMPARE(view.productionDateEdit->text(), QStringLiteral("01.02.2024"));
    QCOMPARE(view.firmwareEdit->text(), QStringLiteral("105"));
    QCOMPARE(view.workingRangeEdit->text(), QStringLiteral("0 . . .250 кПа"));
    QCOMPARE(view.externalModuleEdit->text(), QStringLiteral(" Неактивен"));
    QCOMPARE(c.setpointTexts.last(), QStringLiteral("0.500"));
    QVERIFY(!Enabled(view.writeButton));
    QVERIFY(Enabled(view.readButton));
    // Shown once per read: a later message does not refill the controls.
    QCOMPARE(c.dev->identityRead, 0);
    view.decimalsCombo->setCurrentIndex(1);
    view.OnLibraryEvent(2, 0, 0);
    QCOMPARE(view.decimalsCombo->currentText(), QStringLiteral("1"));

    // Any field the calibrator leaves unknown shows the first type.
    c.dev->pressureType = 7;
    c.ReadDone(view);
    QCOMPARE(view.pressureTypeCombo->currentIndex(), 0);
}

// A paste into a readiness corridor goes through the typing rule: "1,5"
// is 1.5 and ",5" is 0.5 (not 1 and 0), and it counts as a change.
void SettingsViewTest::pastedCorridorIsReadAsTyped_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<float>("corridor");
    QTest::newRow("Brask 1,5") << 0 << "1,5" << 1.5f;
    QTest::newRow("Brask ,5") << 0 << ",5" << 0.5f;
    QTest::newRow("Orvel 2,25") << 1 << "2,25" << 2.25f;
}

// Runs once per row of the data function above, through the common base class, so the same steps
// cover both families.
void SettingsViewTest::pastedCorridorIsReadAsTyped() {
    QFETCH(int, family);
    QFETCH(QString, pasted);
    QFETCH(float, corridor);
    Calibrator c(family);
    std::unique_ptr<arm::SettingsViewBase> view;
    if (family == 0)
        view = std::make_unique<BraskSettingsView>(c.Context(), c.Links());
    else
        view = std::make_unique<OrvelSettingsView>(c.Context(), c.Links());
    c.ReadDone(*view);
    QVERIFY(!view->writeButton->isEnabled());
    QGuiApplication::clipboard()->setText(pasted);
    // Selecting everything makes the paste replace the "0.500" from the read. The key press takes
    // the real paste path of the field, which setText would not exercise.
    view->corridor1Edit->selectAll();
    QTest::keyClick(view->corridor1Edit, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(view->writeButton->isEnabled());
    // Called directly; the point is the number that lands in the record, not the button.
    view->WriteSettings();
    QCOMPARE(c.dev->readinessCorridor1, corridor);
}

// The text is the code divided by ten without remainder, padded with zeros to three digits: 600
// gives 60 and "060", 999 gives 99 and "099". The rows 999 and 1000 lie on either side of the
// point where padding stops.
void SettingsViewTest::braskModelText_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("600") << 600 << "060";
    QTest::newRow("1600") << 1600 << "160";
    QTest::newRow("999") << 999 << "099";
    QTest::newRow("1000") << 1000 << "100";
}

void SettingsViewTest::braskModelText() {
    QFETCH(int, code);
    QFETCH(QString, text);
    Calibrator c(0);
    c.dev->model.brask.modelCode = code;
    BraskSettingsView view(c.Context(), c.Links());
    c.ReadDone(view);
    QCOMPARE(view.modelEdit->text(), text);
}

// An edit counts only when the controls show a finished read. Pressing read starts task 7 and
// empties the lists, so the unit picked then belongs to no known state, and the answer replaces it
// without enabling the write button.
void SettingsViewTest::changingUnitDuringReadDoesNotEnableWrite() {
    Calibrator c(0);
    BraskSettingsView view(c.Context(), c.Links());
    c.ReadDone(view);

    view.readButton->press();
    QCOMPARE(c.tasks, std::vector<uint32_t>{7});
    QVERIFY(!Enabled(view.readButton));
    QCOMPARE(view.unitCombo->currentIndex(), -1);  // emptied until the answer
    view.unitCombo->setCurrentIndex(2);
    QVERIFY(!Enabled(view.writeButton));

    c.ReadDone(view);
    QVERIFY(!Enabled(view.writeButton));
    // The read has put the unit back to index 0, so choosing 2 is a real change of the list.
    // Setting an index that is already current would send no signal and prove nothing.
    view.unitCombo->setCurrentIndex(2);
    QVERIFY(Enabled(view.writeButton));
}

void SettingsViewTest::writeCopiesControlsClearsAndStartsTask() {
    Calibrator c(0);
    BraskSettingsView view(c.Context(), c.Links());
    c.ReadDone(view);

    // Looked up by text because the list depends on the model. Here it has one entry at index 0,
    // yet the type code written to the record is 1.
    view.pressureTypeCombo->setCurrentIndex(
        view.pressureTypeCombo->findText(QStringLiteral("Избыточное")));
    view.unitCombo->setCurrentIndex(3);
    view.decimalsCombo->setCurrentIndex(2);
    view.averagingCombo->setCurrentIndex(9);
    view.autoRangeCombo->setCurrentIndex(1);
    view.corridor1Edit->setText(QStringLiteral("0.25"));
    view.corridor2Edit->setText(QStringLiteral("0.05"));
    QVERIFY(Enabled(view.writeButton));
    view.writeButton->press();

    // The record is filled before the library does any work, since the write task takes its values
    // from there. Averaging is the index plus one, 9 to 10, while unit and decimals are the index
    // itself.
    QCOMPARE(c.dev->pressureType, 1);
    QCOMPARE(c.dev->unitIndex, 3);
    QCOMPARE(c.dev->decimals, 2);
    QCOMPARE(c.dev->averaging, 10);
    QCOMPARE(c.dev->autoRange, BraskSettingsView::kAutoRangeOff);
    QCOMPARE(c.dev->readinessCorridor1, 0.25f);
    QCOMPARE(c.dev->readinessCorridor2, 0.05f);
    QCOMPARE(c.tasks, std::vector<uint32_t>{8});
    QCOMPARE(c.graphRestarts, 1);
    // Both buttons stay off and the controls stay empty from the write until the read that ends
    // it, so a second task cannot be started from the view in between.
    QVERIFY(!Enabled(view.writeButton));
    QVERIFY(!Enabled(view.readButton));
    QCOMPARE(view.unitCombo->currentIndex(), -1);
    QVERIFY(view.serialEdit->text().isEmpty());

    // The write ends in a read; its answer shows the stored values and the
    // coding of the automatic range selection reads back as written.
    c.ReadDone(view);
    QCOMPARE(view.autoRangeCombo->currentText(), QStringLiteral("Выкл."));
    QCOMPARE(view.unitCombo->currentText(), QStringLiteral("кгс/см2"));
}

// After a read that never answered the lists are empty; writing then must
// not send index -1 (or an averaging of 0) to the calibrator.
void SettingsViewTest::writeKeepsFieldsWhoseListHasNoSelection() {
    Calibrator c(0);
    c.dev->unitIndex = 2;
    c.dev->decimals = 4;
    c.dev->averaging = 7;
    c.dev->autoRange = 2;
    // Non-default values are set before the view exists, so a field overwritten from an empty list
    // would show up as a difference below.
    BraskSettingsView view(c.Context(), c.Links());
    view.readButton->press();
    // Only the task code is put back. The read flags stay unset and no message is sent, so the
    // lists keep index -1 while the view accepts edits again.
    c.dev->taskCode = 4;  // the read failed and the library measures again
    // Typed key by key because the change from comma to point happens on input; the field holds
    // "0.3" and the record gets 0.3.
    QTest::keyClicks(view.corridor1Edit, QStringLiteral("0,3"));  // typed with the "," key
    QCOMPARE(view.corridor1Edit->text(), QStringLiteral("0.3"));
    QVERIFY(Enabled(view.writeButton));
    view.writeButton->press();
    QCOMPARE(c.tasks, (std::vector<uint32_t>{7, 8}));
    // Each field is copied only if its list has a selection. Without that rule the unit would
    // become -1, and averaging, being index plus one, would become 0.
    QCOMPARE(c.dev->unitIndex, 2);
    QCOMPARE(c.dev->decimals, 4);
    QCOMPARE(c.dev->averaging, 7);
    QCOMPARE(c.dev->autoRange, 2);
    QCOMPARE(c.dev->pressureType, 1);
    QCOMPARE(c.dev->readinessCorridor1, 0.3f);
}

void SettingsViewTest::writeAndReadNeedAnEstablishedLink() {
    Calibrator c(0);
    BraskSettingsView view(c.Context(), c.Links());
    c.ReadDone(view);
    // Still marked connected, but the link is not at state 2. Both ways into a task must refuse:
    // the read button, and WriteSettings called directly because no edit has enabled the write
    // button.
    c.dev->linkState = 1;
    view.readButton->press();
    view.WriteSettings();
    QVERIFY(c.tasks.empty());
    // Nor does an edit count while no calibrator is present.
    c.dev->connected = 0;
    view.unitCombo->setCurrentIndex(1);
    QVERIFY(!Enabled(view.writeButton));
}

void SettingsViewTest::zeroAdjustmentOnlyWhileVenting() {
    // Zero adjustment is offered for controller mode 2 with source 0 alone. The last case shows
    // that mode 2 is not enough when the source is 3, the external module.
    struct Case {
        int controllerMode;
        int source;
        bool offered;
    };
    for (const Case k :
         {Case{0, 0, false}, Case{1, 0, false}, Case{2, 0, true}, Case{2, 3, false}}) {
        // A new record and view for each case, so no button state carries over from the one
        // before.
        Calibrator c(0);
        BraskSettingsView view(c.Context(), c.Links());
        c.dev->controllerMode = k.controllerMode;
        c.dev->pressureSource = k.source;
        view.OnLibraryEvent(2, 0, 0);
        QCOMPARE(Enabled(view.zeroButton), k.offered);
        QCOMPARE(Enabled(view.zeroButton->captionLabel()), k.offered);
        // The hint is the counterpart of the button: hidden exactly when adjustment is offered.
        // isHidden is used because the view is never shown here, and isVisible would be false in
        // either case.
        QCOMPARE(view.zeroHint->isHidden(), k.offered);
    }
}

// The test doesn't wait 13 seconds. It checks that the timer runs with an interval of 13000 ms and
// then calls the end step itself.
void SettingsViewTest::zeroAdjustmentEndsAfterThirteenSeconds() {
    Calibrator c(0);
    BraskSettingsView view(c.Context(), c.Links());
    c.dev->controllerMode = 2;
    view.OnLibraryEvent(2, 0, 0);
    view.zeroButton->press();
    QCOMPARE(c.tasks, std::vector<uint32_t>{18});
    QVERIFY(view.zeroTimer.isActive());
    QCOMPARE(view.zeroTimer.interval(), 13000);
    QVERIFY(!Enabled(view.zeroButton));
    // Still venting: not offered again while the adjustment is timed.
    view.OnLibraryEvent(2, 0, 0);
    QVERIFY(!Enabled(view.zeroButton));
    QVERIFY(!ws::ZDialog()->isVisible());

    view.EndZeroAdjustment();  // the 13 s have passed
    QVERIFY(!view.zeroTimer.isActive());
    QVERIFY(Enabled(view.zeroButton));
    QVERIFY(ws::ZDialog()->isVisible());
    QCOMPARE(ws::ZDialog()->text(), QStringLiteral("Подстройка нуля завершена."));
    // The dialog only informs, so there is nothing to confirm.
    QVERIFY(ws::ZDialog()->yesButton()->isHidden());
}

// With a module identified but source 0, the range comes from the model's own sensor: gauge range
// 600 gives -100 to 600, not the module's 0 to 1000. The view also writes these limits back into
// the record, replacing the 0 and 250 that were read.
void SettingsViewTest::braskWorkingRangeFollowsExternalModule() {
    Calibrator c(0);
    c.model.gauge1[0] = 600.0f;
    c.dev->pressureType = 1;
    c.dev->pressureSource = 0;
    c.dev->extIdentified = 1;
    c.dev->extLowerLimit = 0.0f;
    c.dev->extUpperLimit = 1000.0f;
    c.dev->extSerial = 4321;
    BraskSettingsView view(c.Context(), c.Links());
    c.ReadDone(view);
    QCOMPARE(view.workingRangeEdit->text(), QStringLiteral("-100 . . .600 кПа"));
    QCOMPARE(view.externalModuleEdit->text(), QStringLiteral("0..1000 кПа   №4321"));
    QCOMPARE(c.dev->lowerLimit, -100.0f);
    QCOMPARE(c.dev->upperLimit, 600.0f);

    // Without an identified module the limits read from the calibrator stay.
    Calibrator plain(0);
    BraskSettingsView other(plain.Context(), plain.Links());
    plain.ReadDone(other);
    QCOMPARE(other.workingRangeEdit->text(), QStringLiteral("0 . . .250 кПа"));

    // Nor does a missing catalog record clamp the set-point to nothing.
    Calibrator noCatalog(0);
    noCatalog.modelLoaded = false;
    noCatalog.dev->extIdentified = 1;
    BraskSettingsView third(noCatalog.Context(), noCatalog.Links());
    noCatalog.ReadDone(third);
    // With no model record there is no range to derive, and a limit of 0 would leave no room for a
    // set-point, so the 250 from the calibrator is kept.
    QCOMPARE(noCatalog.dev->upperLimit, 250.0f);
}

void SettingsViewTest::braskOneSensorModelDisablesAutoRange() {
    Calibrator c(0);
    BraskSettingsView view(c.Context(), c.Links());
    c.ReadDone(view);
    QVERIFY(!view.autoRangeCombo->isEnabled());
    // The link returns the live model, so the same view picks up the second sensor at the next
    // read. With a single sensor there is nothing to choose between automatically.
    c.model.sensorCount = 2;
    c.model.gauge2[0] = 60.0f;
    c.ReadDone(view);
    QVERIFY(view.autoRangeCombo->isEnabled());
}

// Each property offers its own types in its own order: 3 puts gauge-vacuum first, 8 puts it last.
// A list index therefore says nothing about the type code without the property.
void SettingsViewTest::pressureTypeListFromModelProperty_data() {
    QTest::addColumn<int>("property");
    QTest::addColumn<QStringList>("types");
    const QString a = QStringLiteral("Абсолютное");
    const QString g = QStringLiteral("Избыточное");
    const QString gv = QStringLiteral("Избыточное-разрежение");
    QTest::newRow("0") << 0 << QStringList{a};
    QTest::newRow("1") << 1 << QStringList{g};
    QTest::newRow("3") << 3 << QStringList{gv, g};
    QTest::newRow("8") << 8 << QStringList{a, g, gv};
}

void SettingsViewTest::pressureTypeListFromModelProperty() {
    // Both families are checked against the same rows, so a change to the list for one of them
    // alone shows up here.
    QFETCH(int, property);
    QFETCH(QStringList, types);
    Calibrator brask(0);
    brask.model.vpCont = property;
    BraskSettingsView b(brask.Context(), brask.Links());
    brask.ReadDone(b);
    QCOMPARE(Items(b.pressureTypeCombo), types);

    Calibrator orvel(1);
    orvel.model.vpCont = property;
    OrvelSettingsView o(orvel.Context(), orvel.Links());
    orvel.ReadDone(o);
    QCOMPARE(Items(o.pressureTypeCombo), types);
    // With the external module as the source every type is offered.
    orvel.dev->pressureSource = 3;
    orvel.ReadDone(o);
    QCOMPARE(Items(o.pressureTypeCombo).size(), 3);
}

void SettingsViewTest::externalModuleLine() {
    // The line is built from the record alone, without a view. Its spacing is part of the expected
    // text, including the leading space when inactive.
    orvel::TDev dev{};
    QCOMPARE(arm::ExternalModuleLine(dev), QStringLiteral(" Неактивен"));
    dev.extIdentified = 1;
    dev.extLowerLimit = -100.0f;
    dev.extUpperLimit = 2500.0f;
    dev.extSerial = 77;
    QCOMPARE(arm::ExternalModuleLine(dev), QStringLiteral("-100..2500 кПа   №77"));
}

// The position in the sensor list is not the sensor code. With one sensor the list is auto, module
// 1, external, so index 2 is code 3; with two sensors index 2 is module 2, code 2. Writing the
// index would select the wrong source.
void SettingsViewTest::orvelOneSensorWithExternalModule() {
    Calibrator c(1);
    c.dev->pressureSource = 3;
    OrvelSettingsView view(c.Context(), c.Links());
    c.ReadDone(view);
    QCOMPARE(Items(view.sensorCombo),
             (QStringList{QStringLiteral("Автовыбор"), QStringLiteral("Модуль №1"),
                          QStringLiteral("Внешний Tulm")}));
    QCOMPARE(view.sensorCombo->currentIndex(), 2);
    QCOMPARE(view.SensorCode(2), 3);
    // For the external module the accuracy class takes the place of the sub-range, and the shared
    // label changes with it.
    QVERIFY(!view.externalClassCombo->isHidden());
    QCOMPARE(view.externalClassCombo->currentText(), QStringLiteral("A"));
    QVERIFY(view.subRangeCombo->isHidden());
    QCOMPARE(view.subRangeLabel->text(), QStringLiteral("Класс точности"));

    view.externalClassCombo->setCurrentIndex(2);
    view.writeButton->press();
    // The source is written as code 3 and the class as its list index. The sub-range stays 0
    // because it has no meaning for the external module.
    QCOMPARE(c.dev->pressureSource, 3);
    QCOMPARE(c.dev->extAccuracyIndex, 2);
    QCOMPARE(c.dev->subRange, 0);

    // Two sensors: the third entry is module 2, code 2.
    Calibrator two(1);
    two.model.sensorCount = 2;
    two.model.gauge2[0] = 60.0f;
    two.dev->pressureSource = 2;
    OrvelSettingsView second(two.Context(), two.Links());
    two.ReadDone(second);
    QCOMPARE(second.sensorCombo->count(), 4);
    QCOMPARE(second.sensorCombo->currentText(), QStringLiteral("Модуль №2"));
    QCOMPARE(second.SensorCode(2), 2);
    QVERIFY(second.externalClassCombo->isHidden());
}

// For gauge-vacuum, type 2, the lower end mirrors the upper one but goes no further than -100 kPa:
// 250 and 100 both start at -100, 25 starts at -25. The zero in gauge1[3] ends the list.
void SettingsViewTest::orvelSubRangesAndModuleTexts() {
    Calibrator c(1);
    c.model.vpCont = 3;
    c.model.gauge1[0] = 250.0f;
    c.model.gauge1[1] = 100.0f;
    c.model.gauge1[2] = 25.0f;
    c.model.gauge1[3] = 0.0f;
    c.dev->pressureType = 2;
    c.dev->subRange = 2;
    c.dev->accuracyClass1 = 2;
    OrvelSettingsView view(c.Context(), c.Links());
    c.ReadDone(view);
    QCOMPARE(Items(view.subRangeCombo),
             (QStringList{QStringLiteral("Автовыбор"), QStringLiteral("-100...250 кПа"),
                          QStringLiteral("-100...100 кПа"), QStringLiteral("-25...25 кПа")}));
    QCOMPARE(view.subRangeCombo->currentIndex(), 2);
    QCOMPARE(view.subRangeLabel->text(), QStringLiteral("Поддиапазон"));
    QCOMPARE(view.pressureTypeCombo->currentText(), QStringLiteral("Избыточное-разрежение"));
    QCOMPARE(view.module1RangeEdit->text(), QStringLiteral(" -100..250 кПа 'ДИВ'  класс B"));
    // The model has one sensor, so the second line shows dashes in place of a range.
    QCOMPARE(view.module2RangeEdit->text(), QStringLiteral("- - -"));
    QCOMPARE(view.modelEdit->text(), QStringLiteral("Orvel-2"));
    QVERIFY(view.firmwareEdit->isHidden());

    // In MPa the entries follow the display unit.
    ws::ModelInfo m{};
    m.gauge1[0] = 600.0f;
    // 600 kPa times 0.001 gives 0.6, and gauge pressure starts at 0. Only the first range is set,
    // so a single entry follows the automatic one.
    QCOMPARE(arm::OrvelSubRangeEntries(m, 1, 1, 0.001f, arm::DisplayUnitName(1)),
             (QStringList{QStringLiteral("Автовыбор"), QStringLiteral("0...0.6 МПа")}));

    struct Text {
        int property;
        int module;
        const char* text;
    };
    ws::ModelInfo two{};
    two.sensorCount = 2;
    two.gauge1[0] = 1000.0f;
    two.abs1[0] = 1100.0f;
    two.gauge2[0] = 60.0f;
    two.abs2[0] = 160.0f;
    // The property picks the data: 0 uses the absolute ranges, 1 and 3 the gauge ranges, 8 joins
    // both in one line. Under 3 the 60 kPa module starts at -60, the same mirroring as in the
    // sub-range list. The uneven spaces belong to the texts.
    for (const Text t :
         {Text{0, 1, " 0..1100 кПа  'ДА' класс A0"}, Text{0, 2, " 0..160 кПа  'ДА'  класс A0"},
          Text{1, 1, " 0..1000 кПа  'ДИ'  класс A0"}, Text{3, 2, " -60..60 кПа 'ДИВ'  класс A0"},
          Text{8, 1, " -100..1000 кПа 'ДИВ' / 0..1100 кПа 'ДА'  класс A0"}}) {
        two.vpCont = t.property;
        // The expected strings are plain char literals holding Cyrillic, so they have to be
        // decoded as UTF-8 before comparing.
        QCOMPARE(arm::OrvelModuleRangeText(two, t.module, 0), QString::fromUtf8(t.text));
    }
}

void SettingsViewTest::orvelAutoSensorResetsSubRange() {
    Calibrator c(1);
    c.dev->pressureSource = 1;
    c.dev->subRange = 1;
    OrvelSettingsView view(c.Context(), c.Links());
    c.ReadDone(view);
    QVERIFY(view.subRangeCombo->isEnabled());
    QCOMPARE(view.subRangeCombo->currentIndex(), 1);

    view.sensorCombo->setCurrentIndex(0);
    // With automatic sensor choice no particular sensor is known whose sub-range could be picked,
    // so the list goes back to its automatic entry and is locked until a sensor is chosen.
    QCOMPARE(view.subRangeCombo->currentIndex(), 0);
    QVERIFY(!view.subRangeCombo->isEnabled());
    // Only the operator's choice is reported; filling the list from the read added nothing. The
    // link gets the sensor code, so index 2 below arrives as 3.
    QCOMPARE(c.sensorChoices, std::vector<int>{0});
    QVERIFY(Enabled(view.writeButton));
    view.sensorCombo->setCurrentIndex(2);  // one sensor: the external module
    QVERIFY(view.subRangeCombo->isEnabled());
    QCOMPARE(c.sensorChoices, (std::vector<int>{0, 3}));
}

void SettingsViewTest::orvelReadDerivesRangeLimits() {
    Calibrator c(1);
    c.dev->pressureType = 1;
    // Deliberately different from the model's range, so the 600 below can only have been derived
    // from gauge1[0] by the view.
    c.dev->upperLimit = 6000.0f;
    OrvelSettingsView view(c.Context(), c.Links());
    c.ReadDone(view);
    QCOMPARE(c.dev->upperLimit, 600.0f);
    QCOMPARE(c.dev->lowerLimit, -100.0f);
    QCOMPARE(c.channelLimitRefreshes, 1);

    // For type 0 the limit comes from the absolute range instead. The lower limit follows the
    // upper one down: 600 gave -100, 60 gives -60.
    c.dev->pressureType = 0;
    c.model.abs1[0] = 60.0f;
    c.ReadDone(view);
    QCOMPARE(c.dev->upperLimit, 60.0f);
    QCOMPARE(c.dev->lowerLimit, -60.0f);
}

void SettingsViewTest::orvelLostLinkEmptiesControls() {
    Calibrator c(1);
    OrvelSettingsView view(c.Context(), c.Links());
    c.ReadDone(view);
    // Checked first, since empty fields after the loss would prove nothing if they had never been
    // filled.
    QVERIFY(!view.serialEdit->text().isEmpty());
    // The state is changed before the message, as the view decides from the record whether the
    // link is gone.
    c.dev->linkState = 0;
    view.OnLibraryEvent(1, 1, 0);
    for (QComboBox* combo : {view.pressureTypeCombo, view.unitCombo, view.decimalsCombo,
                             view.averagingCombo, view.sensorCombo, view.subRangeCombo}) {
        QCOMPARE(combo->currentIndex(), -1);
    }
    for (QLineEdit* edit :
         {view.corridor1Edit, view.serialEdit, view.productionDateEdit, view.externalModuleEdit,
          view.module1RangeEdit, view.module2RangeEdit, view.modelEdit}) {
        QVERIFY(edit->text().isEmpty());
    }
    QVERIFY(!Enabled(view.writeButton));
}

// For this family the vent valve decides, where the Brask view looks at the controller mode.
void SettingsViewTest::orvelZeroNeedsVentAndOwnSensor() {
    Calibrator c(1);
    OrvelSettingsView view(c.Context(), c.Links());
    view.OnLibraryEvent(2, 0, 0);
    QVERIFY(!Enabled(view.zeroButton));
    c.dev->ventValve = 1;
    view.OnLibraryEvent(2, 0, 0);
    QVERIFY(Enabled(view.zeroButton));
    c.dev->pressureSource = 3;
    // No message follows the change of source, so the button has not been updated. AdjustZero has
    // to look at the record itself and start neither the task nor the timer.
    view.AdjustZero();
    QVERIFY(c.tasks.empty());
    QVERIFY(!view.zeroTimer.isActive());
}

void SettingsScreenshots::screenshots() {
    Calibrator b(0);
    b.dev->extIdentified = 1;
    b.dev->extUpperLimit = 1000.0f;
    b.dev->extSerial = 1502;
    b.dev->controllerMode = 2;
    BraskSettingsView brask(b.Context(), b.Links());
    brask.resize(900, 420);
    // Shown before the read, so the picture has the controls as a read fills them in an open
    // window.
    brask.show();
    b.ReadDone(brask);
    brask.unitCombo->setCurrentIndex(1);  // an edit waiting to be written
    // The directory is joined to the file name at compile time and must already exist: saving a
    // pixmap creates no directories and returns false, which fails the test.
    QVERIFY(brask.grab().save(QStringLiteral(SCREENSHOT_DIR "/settings_brask.png")));

    Calibrator o(1);
    // Two sensors and property 8 give the fullest picture: both module lines carry a gauge-vacuum
    // and an absolute range.
    o.model.sensorCount = 2;
    o.model.vpCont = 8;
    o.model.gauge2[0] = 60.0f;
    o.model.abs2[0] = 160.0f;
    o.dev->pressureSource = 1;
    o.dev->subRange = 1;
    OrvelSettingsView orvel(o.Context(), o.Links());
    orvel.resize(900, 420);
    orvel.show();
    o.ReadDone(orvel);
    QVERIFY(orvel.grab().save(QStringLiteral(SCREENSHOT_DIR "/settings_orvel.png")));
}

ORVEL_TEST_MAIN_WITH_ARTEFACTS(SettingsViewTest, SettingsScreenshots)
#include "settings_view_test.moc"
