/*
 * Shows the device records of the four channels in an editable table and carries values both ways
 * between the cells and the shared record. A committed edit reaches OnCellEdited, which reports
 * the change, handles the touched row and has ApplyChannel read the column back into the record;
 * ShowChannel goes from record to cells. The on/off row governs both directions: the other cells
 * of a channel that is off are blank and are not read. The record is held by reference and must
 * outlive the frame.
 */
#include "device_grid.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "device_fields.h"
#include "host/pressure_units.h"
#include "orvel/tdev.h"
#include "pressure_units.h"
#include "support/dialogs.h"
#include "support/number_format.h"
#include "support/record_qstring.h"
#include "support/table_cell_editor.h"

namespace arm {

using namespace param;

namespace {

const QString kOff = QStringLiteral("нет");
const QString kOn = QStringLiteral("Да");

// All three marks must agree, so a zeroed block, or one of a different size, is not taken for HART
// data.
bool HartInfoPresent(const orvel::TDev& dev, int j) {
    const orvel::THartDev& h = dev.hart[j];
    return h.present != 0 && h.size == sizeof(orvel::THartDev) && h.magic == orvel::kHartDevMagic;
}

// The measuring-channel input a signal type needs.
int InputModeFor(int signalType) {
    switch (signalType) {
        case ORVEL_SIGNAL_4_20_MA:
        case ORVEL_SIGNAL_20_4_MA:
            return ORVEL_INPUT_CURRENT;
        // These milliampere types go to the voltage input along with the voltage signal, so moving
        // from 0-5 mA to 4-20 mA does change the input mode.
        case ORVEL_SIGNAL_0_5_MA:
        case ORVEL_SIGNAL_5_0_MA:
        case ORVEL_SIGNAL_VOLTAGE:
            return ORVEL_INPUT_VOLTAGE;
        default:
            return ORVEL_INPUT_NONE;
    }
}

}  // namespace

DeviceGrid::DeviceGrid(orvel::TDev& dev, Links links, QWidget* parent)
    : QFrame(parent), dev_(dev), links_(std::move(links)) {
    setObjectName(QStringLiteral("Frame_ParamDevGrid1"));
    table = new QTableWidget(kGridRows, kChannels + 1, this);
    table->setObjectName(QStringLiteral("ListView1"));
    table->setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Канал 1"),
                                      QStringLiteral("Канал 2"), QStringLiteral("Канал 3"),
                                      QStringLiteral("Канал 4")});
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->verticalHeader()->setDefaultSectionSize(22);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);

    // Column 0 of the table holds the captions, so editor column j is channel j and table column j
    // + 1.
    editor_ = new ws::TableCellEditor(table, kGridRows, ws::TableCellEditor::Choose::ByRow);
    editor_->SetToggleRow(kRowEnabled, kOff, kOn);
    for (int r = kRowName; r <= kRowOwner; ++r) editor_->SetTextRow(r);
    for (int r : {kRowUpper, kRowLower, kRowDamping, kRowAllowedError}) editor_->SetNumberRow(r);
    editor_->SetChoiceRow(kRowUnit, PressureUnitNames());
    const QStringList functions = TransferFunctionTexts();
    editor_->SetToggleRow(kRowFunction, functions.at(0), functions.at(1));
    editor_->SetChoiceRow(kRowSignal, SignalTexts());
    // Only the " Подключен" cell of a channel that is off can be changed.
    editor_->beforeEdit = [this](int row, int column) {
        // True refuses the edit. The test reads the cell and not the record, so the on/off cell
        // has to match the record.
        return row != kRowEnabled && editor_->GetText(kRowEnabled, column) != kOn;
    };
    editor_->afterEdit = [this](int row, const QString& text, int column) {
        OnCellEdited(row, column, text);
    };
    InitGrid();
}

void DeviceGrid::InitGrid() {
    const QStringList captions = GridRowCaptions();
    for (int r = 0; r < kGridRows; ++r) {
        auto* caption = new QTableWidgetItem(captions.at(r));
        caption->setFlags(Qt::ItemIsEnabled);
        table->setItem(r, 0, caption);
        for (int j = 0; j < kChannels; ++j) editor_->SetText(r, j, QString());
    }
    for (int j = 0; j < kChannels; ++j) editor_->SetText(kRowEnabled, j, kOff);
}

// For a channel that is off this stops after the flag: its other cells are blank, and reading them
// would wipe the values the record keeps for when the channel is switched on again.
void DeviceGrid::ApplyChannel(int j) {
    orvel::TDeviceUnderTest& d = dev_.dut[j];
    d.enabled = editor_->GetText(kRowEnabled, j) == kOn ? 1 : 0;
    if (!d.enabled) return;
    const host::PressureUnit& unit = DeviceUnit(editor_->GetChoiceIndex(kRowUnit, j));
    // The factor is set ahead of the limits because both kPa values are multiplied by it: with a
    // factor of 100, an upper limit of 6 becomes 600 kPa.
    d.kpaFactor = unit.kpaFactor;
    ws::SetFieldText(d.name, sizeof d.name, editor_->GetText(kRowName, j));
    ws::SetFieldText(d.model, sizeof d.model, editor_->GetText(kRowModel, j));
    ws::SetFieldText(d.serial, sizeof d.serial, editor_->GetText(kRowSerial, j));
    ws::SetFieldText(d.inventory, sizeof d.inventory, editor_->GetText(kRowInventory, j));
    ws::SetFieldText(d.owner, sizeof d.owner, editor_->GetText(kRowOwner, j));
    d.upperLimit = editor_->GetFloat(kRowUpper, j);
    d.upperLimitKpa = d.upperLimit * d.kpaFactor;
    d.lowerLimit = editor_->GetFloat(kRowLower, j);
    d.lowerLimitKpa = d.lowerLimit * d.kpaFactor;
    ws::SetFieldText(d.unit, sizeof d.unit, QString::fromUtf8(unit.name));
    d.damping = editor_->GetFloat(kRowDamping, j);
    d.transferFunction = std::max(editor_->GetChoiceIndex(kRowFunction, j), 0);
    d.allowedError = editor_->GetFloat(kRowAllowedError, j);
    const int signal = editor_->GetChoiceIndex(kRowSignal, j);
    // Without a valid choice the record keeps the signal type it had, and the next call works from
    // that one.
    if (signal >= 0) d.signalType = signal;
    ApplySignalType(d, d.signalType);
}

void DeviceGrid::ShowChannel(int j, Shown reason) {
    orvel::TDeviceUnderTest& d = dev_.dut[j];
    if (reason != Shown::Redisplay && HartInfoPresent(dev_, j)) {
        if (links_.modelCodes) {
            // The lookup uses the limit in kPa, so upperLimitKpa has to be current by now. If no
            // family fits, the code is empty and replaces the earlier model as well.
            const QString code = ModelCodeFor(
                *links_.modelCodes, ws::FieldText(d.name, sizeof d.name), d.upperLimitKpa);
            ws::SetFieldText(d.model, sizeof d.model, code);
        }
        d.allowedError = 0.2f;
        if (reason == Shown::HartSearchDone || reason == Shown::HartParamsWritten) d.enabled = 1;
    }
    // Only the cells are blanked. The record keeps its name, limits and the rest, and they
    // reappear when the channel is switched on.
    if (!d.enabled) {
        for (int r = kRowName; r < kGridRows; ++r) editor_->SetText(r, j, QString());
        editor_->SetText(kRowEnabled, j, kOff);
        return;
    }
    editor_->SetText(kRowEnabled, j, kOn);
    editor_->SetText(kRowName, j, ws::FieldText(d.name, sizeof d.name));
    editor_->SetText(kRowModel, j, ws::FieldText(d.model, sizeof d.model));
    editor_->SetText(kRowSerial, j, ws::FieldText(d.serial, sizeof d.serial));
    editor_->SetText(kRowInventory, j, ws::FieldText(d.inventory, sizeof d.inventory));
    editor_->SetText(kRowOwner, j, ws::FieldText(d.owner, sizeof d.owner));
    // Limits in a form the number cells read back: a general format's
    // "1E5" would come back from the next apply as a range of 0.
    editor_->SetText(kRowUpper, j, ws::FormatPlain(d.upperLimit));
    editor_->SetText(kRowLower, j, ws::FormatPlain(d.lowerLimit));
    editor_->SetText(kRowUnit, j, ws::FieldText(d.unit, sizeof d.unit));
    editor_->SetText(kRowDamping, j, ws::FormatValue(d.damping, 1));
    editor_->SetChoiceIndex(kRowFunction, j, d.transferFunction == 1 ? 1 : 0);
    editor_->SetText(kRowAllowedError, j, ws::FormatGeneral(d.allowedError));
    editor_->SetChoiceIndex(kRowSignal, j, d.signalType);
}

void DeviceGrid::OnCellEdited(int row, int channel, const QString& text) {
    if (links_.projectChanged) links_.projectChanged();
    if (row == kRowEnabled) {
        dev_.dut[channel].enabled = text == kOn ? 1 : 0;
        // The kept values must be shown before the column is applied; in the other order
        // ApplyChannel would read blank cells over them.
        ShowChannel(channel);
        if (dev_.dut[channel].enabled) ApplyChannel(channel);
    } else if (row == kRowSignal) {
        SetSignalType(channel, editor_->GetChoiceIndex(kRowSignal, channel));
    } else if (duplicateToAll_ && row != kRowSerial && row != kRowInventory) {
        // Serial and inventory numbers belong to one device and are not copied. With channels 1, 2
        // and 4 on, an owner typed in channel 1 also goes to 2 and 4, while 3 stays blank.
        const ws::TableCellEditor::Kind kind = editor_->KindOf(row, channel);
        const bool byIndex =
            kind == ws::TableCellEditor::kChoice || kind == ws::TableCellEditor::kToggle;
        const int index = editor_->GetChoiceIndex(row, channel);
        for (int j = 0; j < kChannels; ++j) {
            if (j == channel || !dev_.dut[j].enabled) continue;
            if (byIndex)
                editor_->SetChoiceIndex(row, j, index);
            else
                editor_->SetText(row, j, text);
            ApplyChannel(j);
        }
    }
    ApplyChannel(channel);
    if (links_.gridEdited) links_.gridEdited(channel);
}

// OnCellEdited calls this before ApplyChannel, so the record still holds the old signal type and
// the comparison below can see a change.
void DeviceGrid::SetSignalType(int channel, int type) {
    if (type < 0 || type >= ORVEL_SIGNAL_COUNT) return;
    if (type == ORVEL_SIGNAL_VOLTAGE) {
        ws::VoltageRangeDialog* dialog = ws::Dialog_u_diap();
        // The output limits go to all the records, on or off. Any other answer leaves them alone,
        // but the voltage type is still taken.
        if (dialog->Run() == ws::kModalYes)
            for (orvel::TDeviceUnderTest& d : dev_.dut) {
                d.outputLow = dialog->lower();
                d.outputHigh = dialog->upper();
            }
    }
    if (type != dev_.dut[channel].signalType) {
        const int mode = InputModeFor(type);
        const bool inputsPresent = dev_.moduleFitted != 0;
        // Going from 4-20 to 20-4 mA starts no task once the current input is set, because both
        // types need it.
        if (dev_.connected && inputsPresent && mode != dev_.inputMode) {
            dev_.inputMode = mode;
            if (links_.startTask) links_.startTask(ORVEL_TASK_SENSOR_TYPE);
        }
    }
    // All channels share one signal type.
    for (int j = 0; j < kChannels; ++j) {
        dev_.dut[j].signalType = type;
        // A channel that is off gets the type in its record but keeps a blank cell; ShowChannel
        // fills it in later.
        if (dev_.dut[j].enabled) editor_->SetChoiceIndex(kRowSignal, j, type);
    }
}

}  // namespace arm
