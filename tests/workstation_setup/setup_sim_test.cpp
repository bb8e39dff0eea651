// The set-up view against the link library's core and the simulated bench,
// on the virtual clock: a HART search fills the grid and the point list
// takes the range; a signal type chosen in one column reaches every record.
// Leaves screenshots of the five panels with a filled job (param_*.png).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "device_grid.h"
#include "orvel/tdev.h"
#include "point_list.h"
#include "setup_view.h"
#include "sim/bench.h"
#include "support/button_panel.h"
#include "support/dialogs.h"
#include "support/labeled_edit.h"
#include "support/record_qstring.h"
#include "support/table_cell_editor.h"
#include "tests/support/sim_station.h"

namespace {

sim::BenchConfig TwoTransmitters() {
    sim::BenchConfig config = sim::BenchConfig::Brask();
    sim::TransmitterConfig& first = config.channels[0].front();
    first.manufacturer = 0x26;
    first.device_type = 0x0D;  // "3044C"
    first.device_id = 4711;
    sim::TransmitterConfig second;
    second.manufacturer = 0x11;
    second.device_type = 0x22;  // "FMP55"
    second.device_id = 4712;
    second.polling_address = 0;
    second.units = 237;  // MPa
    second.lower_range = 0;
    second.upper_range = 0.6;
    config.channels[1].push_back(second);
    return config;
}

using Station = testsupport::SimStation;

void Shoot(QWidget* view, const char* name) {
    QVERIFY(view->grab().save(QStringLiteral(SCREENSHOT_DIR "/") + name));
}

}  // namespace

class ParamSimTest : public QObject {
    Q_OBJECT
  private slots:
    void hartSearchFillsTheGridAndThePointRange();
    void hartReadTakesTheTransmittersUnitWithItsFactor();
};

void ParamSimTest::hartSearchFillsTheGridAndThePointRange() {
    QTemporaryDir program;
    QFile codes(program.filePath("ModelCodes.ini"));
    QVERIFY(codes.open(QIODevice::WriteOnly));
    codes.write(
        "[Family_1]\r\nkeyword=3044C\r\nsteps=100:RA; 1000:RB\r\n"
        "[Family_2]\r\nkeyword=FMP55\r\nsteps=1000:EB\r\n");
    codes.close();
    qputenv("XDG_CONFIG_HOME", program.filePath("config").toLocal8Bit());

    Station station(TwoTransmitters());
    arm::SessionState session;
    session.isBrask = true;
    session.programFolder = program.path();
    session.dataFolder = session.programFolder;
    arm::SetupView view(arm::ViewContext{Station::Dev(), Station::SetTaskFn(), session}, nullptr);
    view.InitView();
    station.SetView(&view);
    QVERIFY(station.Connect());
    QVERIFY(view.ed_Orvel_SN->text().startsWith(QStringLiteral("Brask №")));

    // The channels' status is read by a task of its own, not by the connect;
    // the bench has two healthy inputs.
    Station::Dev().healthyChannels = 2;
    view.ReadHartDevices();
    QVERIFY(Station::RunUntil([&] { return station.Messages(ORVEL_MSG_HART_SEARCH_DONE) > 0; },
                              120000));

    ws::TableCellEditor* grid = view.deviceGrid->editor();
    QCOMPARE(grid->GetText(0, 0), QStringLiteral("Да"));
    QCOMPARE(grid->GetText(1, 0), QStringLiteral("3044C"));
    QCOMPARE(grid->GetText(2, 0), QStringLiteral("RB"));
    QCOMPARE(grid->GetText(3, 0), QStringLiteral("4711"));
    QCOMPARE(grid->GetText(6, 0), QStringLiteral("600"));
    QCOMPARE(grid->GetText(8, 0), QStringLiteral("кПа"));
    QCOMPARE(grid->GetText(1, 1), QStringLiteral("FMP55"));
    QCOMPARE(grid->GetText(3, 1), QStringLiteral("4712"));
    QCOMPARE(grid->GetText(6, 1), QStringLiteral("0.6"));
    QCOMPARE(grid->GetText(8, 1), QStringLiteral("МПа"));
    QCOMPARE(grid->GetText(0, 2), QStringLiteral("нет"));
    QCOMPARE(Station::Dev().dut[1].upperLimitKpa, 600.0f);
    // The point list shows the pressures of the range found.
    QCOMPARE(view.pointList->Sets().Upper(), 600.0f);
    QCOMPARE(view.pointList->pointTable->item(1, 3)->text(), QStringLiteral("150"));
    QVERIFY(session.setup.parametersValid());

    // One signal type for all: chosen in the first column, it reaches the
    // four records and the measuring channels' input.
    QVERIFY(grid->Click(12, 0));
    auto* choice = qobject_cast<QComboBox*>(grid->OpenEditor());
    QVERIFY(choice);
    choice->setCurrentIndex(2);
    emit choice->activated(2);
    for (const orvel::TDeviceUnderTest& d : Station::Dev().dut) QCOMPARE(d.signalType, 2);
    QCOMPARE(grid->GetText(12, 1), QStringLiteral("0..5 мА"));
    QCOMPARE(Station::Dev().dut[0].outputHigh, 5.0f);
    QCOMPARE(Station::Dev().inputMode, 6);
    QCOMPARE(Station::Dev().taskCode, 9);
    QVERIFY(Station::RunUntilMeasuring(10000));

    // A filled job, as an operator leaves it, on each panel.
    grid->SetChoiceIndex(12, 0, 0);
    grid->SetChoiceIndex(12, 1, 0);
    view.deviceGrid->OnCellEdited(12, 0, QStringLiteral("4..20 мА"));
    grid->SetText(4, 0, QStringLiteral("И-1021"));
    grid->SetText(5, 0, QStringLiteral("ООО \"Теплоэнерго\""));
    view.deviceGrid->ApplyChannel(0);
    view.amp_D1_SH_NUM->setText(QStringLiteral("17/2025"));
    view.amp_CD_ORG->setText(QStringLiteral("ООО \"Метрология\""));
    view.amp_CD_CRT_NUM->setText(QStringLiteral("RA.RU.311234"));
    view.amp_CD_ADDRESS->setPlainText(QStringLiteral("г. Москва, ул. Ленина, 1"));
    view.amp_CD_VERIF->setText(QStringLiteral("Иванов И. И."));
    view.amp_CD_VERIF_POS->setText(QStringLiteral("инженер-метролог"));
    view.amp_CD_CHEF->setText(QStringLiteral("Петров П. П."));
    view.amp_CD_CHEF_POS->setText(QStringLiteral("начальник лаборатории"));
    view.CD_ET_AUX_LST->setPlainText(QStringLiteral("Термогигрометр ИВТМ-7М № 2281"));
    view.ed_Temp->setText("22");
    view.ed_Hum->setText("45");
    view.ed_AtmPress->setText("745");
    view.ed_IVTM_SN->setText("2281");
    view.cbRelay_1->setChecked(true);
    view.edRelay1_P->setText("250");
    view.edRelay1_Hyst->setText("5");
    view.methodsGrid->item(0, 0)->setText(QStringLiteral("3044C, FMP55"));
    view.methodsGrid->item(0, 1)->setText(QStringLiteral("МИ 1997-89"));
    QCOMPARE(session.setup.methodDocument(QStringLiteral("FMP55")), QStringLiteral("МИ 1997-89"));
    QVERIFY(
        ws::FieldText(Station::Dev().referenceEquipment, sizeof Station::Dev().referenceEquipment)
            .endsWith(QStringLiteral(", Термогигрометр ИВТМ-7М № 2281")));

    view.resize(1000, 680);
    view.ShowView(true);
    const char* shots[] = {"param_devices.png", "param_protocol.png", "param_points.png",
                           "param_relay.png", "param_methods.png"};
    for (int panel = 0; panel < 5; ++panel) {
        view.ShowPanel(panel);
        QCOMPARE(view.ShownPanel(), panel);
        Shoot(&view, shots[panel]);
    }
}

// A transmitter ranged in metres of water (HART code 171): "Считать HART"
// shows that unit and takes its factor, so the range in kPa that the run
// and the range check use is the transmitter's own.
void ParamSimTest::hartReadTakesTheTransmittersUnitWithItsFactor() {
    QTemporaryDir program;
    qputenv("XDG_CONFIG_HOME", program.filePath("config").toLocal8Bit());
    sim::BenchConfig config = sim::BenchConfig::Brask();
    sim::TransmitterConfig& transmitter = config.channels[0].front();
    transmitter.units = 171;
    transmitter.lower_range = 0;
    transmitter.upper_range = 10;

    Station station(config);
    arm::SessionState session;
    session.isBrask = true;
    session.programFolder = program.path();
    session.dataFolder = session.programFolder;
    arm::SetupView view(arm::ViewContext{Station::Dev(), Station::SetTaskFn(), session}, nullptr);
    view.InitView();
    station.SetView(&view);
    QVERIFY(station.Connect());
    Station::Dev().healthyChannels = 1;

    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QTest::mouseClick(view.readHartButton, Qt::LeftButton);
    QVERIFY(Station::RunUntil([&] { return station.Messages(ORVEL_MSG_HART_SEARCH_DONE) > 0; },
                              120000));

    ws::TableCellEditor* grid = view.deviceGrid->editor();
    QCOMPARE(grid->GetText(6, 0), QStringLiteral("10"));
    QCOMPARE(grid->GetText(8, 0), QStringLiteral("м вод. ст."));
    const orvel::TDeviceUnderTest& d = Station::Dev().dut[0];
    QCOMPARE(ws::FieldText(d.unit), QStringLiteral("м вод. ст."));
    QCOMPARE(d.kpaFactor, 9.80638f);
    QCOMPARE(d.upperLimitKpa, 10 * 9.80638f);
    QCOMPARE(view.pointList->Sets().Upper(), 10 * 9.80638f);
}

QTEST_MAIN(ParamSimTest)
#include "setup_sim_test.moc"
