/*
 * Finds transmitters on the four channels, shows the selected one's parameters and runs the
 * operations that change it. A press starts a library task after filling the record or the task
 * argument; the library's events then repaint the page from the record. The table of operations
 * drives both the button connections and RunOperation, so the common steps are written once. A
 * started operation is followed by WatchOperation until its end notice or a change of task, and
 * its outcome goes to the session's events.
 */
#include "device_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "hart_texts.h"
#include "hart_widgets.h"
#include "host/pressure_units.h"
#include "orvel/tdev.h"
#include "pressure_units.h"
#include "support/button_panel.h"
#include "support/device_utils.h"
#include "support/dialogs.h"
#include "support/number_format.h"
#include "support/number_keys.h"
#include "support/record_qstring.h"
#include "support/widget_tree.h"

namespace arm {

namespace {

const QColor kConnectedColor(0, 160, 0);
const QColor kWarningColor(200, 0, 0);

// The result may be empty. StoreWriteRequest passes it on as it is, so that CheckWriteForm judges
// the field instead of a made-up number being written.
std::optional<double> EditNumber(const QLineEdit* edit) {
    return ws::ParseDecimal(edit->text());
}

// One wording for the running search and for its end, so a channel's text does not change when the
// search finishes.
QString NotFoundText() {
    return QStringLiteral("не найден");
}

// What the device reports after a write, in the workspace's own words.
QString DeviceReportText(const orvel::THartDev& b) {
    // The lookup goes from the device's code to an index and from there to the unit. A null unit
    // is expected here: the raw code is then printed in its place, so the report still tells what
    // the device answered.
    const host::PressureUnit* unit =
        host::PressureUnitAt(host::PressureUnitOfHartCode(b.rangeUnits));
    return QStringLiteral("диапазон %1...%2 %3, адрес %4, демпфирование %5 с")
        .arg(ws::FormatValue(b.lowerRangeValue, 3), ws::FormatValue(b.upperRangeValue, 3),
             unit != nullptr ? QString::fromUtf8(unit->name)
                             : QStringLiteral("(код %1)").arg(static_cast<int>(b.rangeUnits)))
        .arg(static_cast<int>(b.pollingAddress))
        .arg(ws::FormatValue(b.damping, 3));
}

// The tolerance is relative to `b` but never below 1e-5. Against 250 a difference of 0.0025 is
// allowed, against 0.5 only 0.00001. NaN on either side compares as different.
bool SameFloat(float a, float b) {
    return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(b));
}

// How a task learns its channel: zero trim and reset read it through the
// task's argument, the write and the recovery from the record's HART
// channel field.
enum class ChannelPassing { TaskArgument, RecordField };

// The operations that change the selected transmitter. Each greys its
// button until the library's next pass in the measurement loop; the write
// and the recovery also empty the parameter column until the device is
// read again and grey both of their buttons.
struct OperationRow {
    // The key by which RunOperation finds its row; the first match wins, so an operation should
    // have one row.
    HartDevicePage::DeviceOperation operation;
    OrvelTask task;
    QString (*name)();  // as the session's archive records it
    // The question the operator answers first; none for the write, whose
    // values the operator has just typed.
    QString (*question)(int channelNumber) = nullptr;
    // Before the start: false when the operation cannot run (the write's
    // check of its values, with a message).
    bool (HartDevicePage::*prepare)() = nullptr;
    // A pointer to member lets one constant table serve any page object. The constructor and
    // RunOperation apply it without a null check, so each row must name a button.
    ws::ButtonPanel* HartDevicePage::*button;
    bool rewritesParameters = false;
    // There is no default here on purpose of the reader: a row that omits it gets TaskArgument,
    // the first enumerator, and the record's channel field is then not set.
    ChannelPassing channel;
};

using DeviceOperation = HartDevicePage::DeviceOperation;

// A new operation needs a row here and, if its end has a notice of its own, a case in
// WatchOperation. The designated initializers must follow the order of the fields in OperationRow.
// A missing `question` or `prepare` stays null, and RunOperation skips that step.
const OperationRow kOperations[] = {
    {.operation = DeviceOperation::ZeroTrim,
     .task = ORVEL_TASK_HART_ZERO_TRIM,
     .name = hart::OperationZeroTrim,
     .question = hart::AskZeroTrimText,
     .button = &HartDevicePage::zeroTrimButton,
     .channel = ChannelPassing::TaskArgument},
    {.operation = DeviceOperation::Write,
     .task = ORVEL_TASK_HART_WRITE_ALL,
     .name = hart::OperationWrite,
     .prepare = &HartDevicePage::StoreWriteRequest,
     .button = &HartDevicePage::writeButton,
     .rewritesParameters = true,
     .channel = ChannelPassing::RecordField},
    {.operation = DeviceOperation::Recovery,
     .task = ORVEL_TASK_HART_RECOVERY,
     .name = hart::OperationRecovery,
     .question = hart::AskRecoveryText,
     .button = &HartDevicePage::recoveryButton,
     .rewritesParameters = true,
     .channel = ChannelPassing::RecordField},
    {.operation = DeviceOperation::Reset,
     .task = ORVEL_TASK_HART_RESET,
     .name = hart::OperationReset,
     .question = hart::AskResetText,
     .button = &HartDevicePage::resetButton,
     .channel = ChannelPassing::TaskArgument},
};

}  // namespace

// Creates the widgets first, since BuildLayout and ClearDevice use them through the members. The
// buttons start disabled: library events enable the search and the operations, and a found device
// enables its channel button.
HartDevicePage::HartDevicePage(const ViewContext& context, QWidget* parent)
    : ViewBase(context, QStringLiteral("Frame_Mode_2_1_HART1"), parent) {
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        channelButtons[i] = hart::MakeButton(this, QByteArray("pnCh" + n).constData(),
                                             QString::number(i + 1), 44, 34);
        // The tag counts from 1, while the handler below captures the index from 0.
        channelButtons[i]->setProperty("tag", i + 1);
        searchStates[i] = hart::MakeLabel(this, QByteArray("lb_state_" + n).constData(),
                                          QStringLiteral("поиск xx%..."));
        connectedMarks[i] = hart::MakeLabel(this, QByteArray("lb_state_On_" + n).constData(),
                                            QStringLiteral("Подключен"), kConnectedColor, true);
        attentionMarks[i] = hart::MakeLabel(this, QByteArray("lab_BadAdr_" + n).constData(),
                                            QStringLiteral("!"), kWarningColor, true);
        for (QLabel* label : {searchStates[i], connectedMarks[i], attentionMarks[i]}) label->hide();
        connect(channelButtons[i], &ws::ButtonPanel::pressed, this,
                [this, i] { SelectChannel(i); });
    }

    modelEdit = hart::MakeReadOnlyEdit(this, "edDevName");
    addressCombo = new QComboBox(this);
    addressCombo->setObjectName(QStringLiteral("cbAdr"));
    // The items are added in order from 0, so an item's index is the address itself. ShowDevice
    // and StoreWriteRequest both rely on that.
    for (int a = 0; a <= 63; ++a) addressCombo->addItem(QString::number(a));
    sensorLimitsEdit = hart::MakeReadOnlyEdit(this, "edSensDiap");
    minimumSpanEdit = hart::MakeReadOnlyEdit(this, "edSensSpan");
    lowerRangeEdit = new QLineEdit(this);
    lowerRangeEdit->setObjectName(QStringLiteral("edDiapMin"));
    upperRangeEdit = new QLineEdit(this);
    upperRangeEdit->setObjectName(QStringLiteral("edDiapMax"));
    unitsCombo = new QComboBox(this);
    unitsCombo->setObjectName(QStringLiteral("cdUnits"));
    // ShowDevice selects a unit by the index PressureUnitOfHartCode returns, so the names must
    // come in that same order. The transfer names below depend on TransferIndexOfCode in the same
    // way.
    unitsCombo->addItems(PressureUnitNames());
    serialEdit = hart::MakeReadOnlyEdit(this, "edSN");
    dateEdit = hart::MakeReadOnlyEdit(this, "edDate");
    dampingEdit = new QLineEdit(this);
    dampingEdit->setObjectName(QStringLiteral("edDempf"));
    transferCombo = new QComboBox(this);
    transferCombo->setObjectName(QStringLiteral("cbFn"));
    transferCombo->addItems(hart::TransferNames());
    // These three are the number fields the operator can type into; the other line edits are
    // read-only.
    for (QLineEdit* edit : {lowerRangeEdit, upperRangeEdit, dampingEdit})
        ws::InstallNumberKeyFilter(edit, ws::NumberEntry::SignToggle);

    searchButton = hart::MakeButton(this, "pnHartSearch", QStringLiteral("Начать поиск "), 200);
    stopSearchButton =
        hart::MakeButton(this, "pnHartStopSearch", QStringLiteral("Остановить поиск"), 200);
    stopSearchButton->setColors(QColor(200, 0, 0), Qt::white);
    stopSearchButton->hide();
    zeroTrimButton = hart::MakeButton(this, "pnSet_0", QStringLiteral("Уст. '0'"), 200);
    writeButton = hart::MakeButton(this, "pnHartWrite", QStringLiteral("Записать"), 200);
    recoveryButton =
        hart::MakeButton(this, "pnRepair", QStringLiteral("Восст. зав. параметров"), 200);
    resetButton = hart::MakeButton(this, "pnHartReset",
                                   QStringLiteral("Перезагрузить \nустройство"), 200, 44);
    for (ws::ButtonPanel* b :
         {searchButton, stopSearchButton, zeroTrimButton, writeButton, recoveryButton, resetButton})
        ws::EnableTree(b, false);
    for (ws::ButtonPanel* b : channelButtons) ws::EnableTree(b, false);
    connect(searchButton, &ws::ButtonPanel::pressed, this, [this] { StartOrStopSearch(true); });
    connect(stopSearchButton, &ws::ButtonPanel::pressed, this,
            [this] { StartOrStopSearch(false); });
    // The operation is captured by value and its row looked up again at the press, so the handler
    // keeps no reference to the loop variable.
    for (const OperationRow& row : kOperations)
        connect(this->*row.button, &ws::ButtonPanel::pressed, this,
                [this, operation = row.operation] { RunOperation(operation); });

    progressLabel =
        hart::MakeLabel(this, "lb_Rec", QStringLiteral("+++++++++++++"), hart::kInfoColor, true);
    progressLabel->hide();
    addressWarning = hart::MakeLabel(
        this, "lab_AttantionAdr",
        QStringLiteral("ВНИМАНИЕ!  У некоторых приборов отключен токовый выход  (адрес не 0)"),
        kWarningColor, true);
    outputWarning =
        hart::MakeLabel(this, "lab_Attantion_I",
                        QStringLiteral("ВНИМАНИЕ!  У некоторых приборов токовый выход  не 4-20 мА"),
                        kWarningColor, true);
    addressWarning->hide();
    outputWarning->hide();

    BuildLayout();
    // A combo box selects its first item as soon as it is filled. Clearing sets the index to -1,
    // so address 0 and the first unit do not look like a device's values.
    ClearDevice();
    ColourChannelButtons();
    setVisible(true);
}

// Arranges widgets that already exist: channels on the left, parameters in the middle, operations
// on the right and the warnings below. Parents are set at creation, so the nested layouts only
// position them.
void HartDevicePage::BuildLayout() {
    auto* channels = new QGridLayout;
    channels->setHorizontalSpacing(8);
    channels->setVerticalSpacing(6);
    for (int i = 0; i < 4; ++i) {
        channels->addWidget(channelButtons[i], i, 0);
        // The progress text and "Подключен" share one place.
        channels->addWidget(searchStates[i], i, 1);
        channels->addWidget(connectedMarks[i], i, 1);
        channels->addWidget(attentionMarks[i], i, 2);
    }
    channels->setColumnMinimumWidth(1, 110);
    channels->setColumnMinimumWidth(2, 12);
    // Row 4 holds no widget; its 12 pixels separate the channels in rows 0..3 from the search
    // button in row 5.
    channels->setRowMinimumHeight(4, 12);
    channels->addWidget(searchButton, 5, 0, 1, 3);
    // Shares the cell of the start button. SendSearchTask and ShowEndOfSearch show one and hide
    // the other, so the layout does not jump.
    channels->addWidget(stopSearchButton, 5, 0, 1, 3);
    channels->setRowStretch(6, 1);

    auto* params = new QGridLayout;
    params->setHorizontalSpacing(0);
    params->setVerticalSpacing(2);
    int row = 0;
    // Adds a caption and its control and moves `row` on, so the order of the calls below is the
    // order on the screen. The lambda captures locals by reference and must not outlive this
    // method.
    auto addRow = [&](const char* name, const QString& caption, QWidget* control) {
        QLineEdit* head = hart::MakeReadOnlyEdit(this, name, caption);
        head->setMinimumWidth(196);
        QPalette p = head->palette();
        p.setColor(QPalette::Base, hart::kCellColor);
        head->setPalette(p);
        params->addWidget(head, row, 0);
        params->addWidget(control, row, 1);
        ++row;
    };
    addRow("edCapDevName", QStringLiteral(" Тип прибора"), modelEdit);
    addRow("edCapAdr", QStringLiteral(" Адрес опроса"), addressCombo);
    addRow("edCapSensDiap", QStringLiteral(" Диапазон сенсора"), sensorLimitsEdit);
    addRow("edCapSensSpan", QStringLiteral(" Мин. диапазон"), minimumSpanEdit);
    addRow("edCapDiapMin", QStringLiteral(" Диапазон P мин."), lowerRangeEdit);
    addRow("edCapDiapMax", QStringLiteral(" Диапазон P макс."), upperRangeEdit);
    addRow("edCapUnits", QStringLiteral(" Единицы диапазона"), unitsCombo);
    addRow("edCapSN", QStringLiteral(" Серийный №"), serialEdit);
    addRow("edCapDate", QStringLiteral(" Дата производства"), dateEdit);
    addRow("edCapDempf", QStringLiteral(" Вpемя демпф., cек. "), dampingEdit);
    addRow("edCapFn", QStringLiteral(" Функция преобразования"), transferCombo);
    params->setColumnMinimumWidth(1, 220);

    auto* operations = new QVBoxLayout;
    operations->setSpacing(8);
    for (ws::ButtonPanel* b : {zeroTrimButton, writeButton, recoveryButton, resetButton})
        operations->addWidget(b);
    operations->addWidget(progressLabel);
    operations->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(24);
    top->addLayout(channels);
    top->addLayout(params);
    top->addLayout(operations);
    top->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 4);
    column->addLayout(top);
    // The two warnings share one place; at most one is shown.
    auto* warnings = new QGridLayout;
    warnings->addWidget(addressWarning, 0, 0);
    warnings->addWidget(outputWarning, 0, 0);
    warnings->setRowMinimumHeight(0, 22);
    column->addLayout(warnings);
}

// A channel outside 0..3 gives an empty text instead of reading past the record's array.
QString HartDevicePage::SerialOf(int channel) const {
    if (channel < 0 || channel > 3) return {};
    return QString::number(dev_.hart[channel].deviceId);
}

// Repaints all four, so the former selection loses its colours. With `selected_` at -1 none is
// marked.
void HartDevicePage::ColourChannelButtons() {
    for (int i = 0; i < 4; ++i) {
        if (i == selected_)
            channelButtons[i]->setColors(Qt::white, Qt::black);
        else
            channelButtons[i]->setColors(ws::kButtonColor, Qt::white);
    }
}

// Overwrites the whole column, including values the operator has typed but not written. It is
// called on a selection and at the end of a search, write or recovery, not at each event, which
// leaves time for typing.
void HartDevicePage::ShowDevice(const orvel::THartDev& b) {
    modelEdit->setText(ws::FieldText(b.modelName, sizeof b.modelName));
    // The list ends at 63, so a higher address leaves the box without a selection: 63 selects the
    // last item, 64 gives -1.
    addressCombo->setCurrentIndex(b.pollingAddress <= 63 ? b.pollingAddress : -1);
    sensorLimitsEdit->setText(ws::FormatValue(b.lowerSensorLimit, 3) + QStringLiteral("...") +
                              ws::FormatValue(b.upperSensorLimit, 3));
    minimumSpanEdit->setText(ws::FormatValue(b.minimumSpan, 3));
    lowerRangeEdit->setText(ws::FormatValue(b.lowerRangeValue, 3));
    upperRangeEdit->setText(ws::FormatValue(b.upperRangeValue, 3));
    unitsCombo->setCurrentIndex(host::PressureUnitOfHartCode(b.rangeUnits));
    serialEdit->setText(QString::number(b.deviceId));
    dateEdit->setText(QString::fromStdString(hart::DateText(b.day, b.month, b.year)));
    dampingEdit->setText(ws::FormatValue(b.damping, 3));
    transferCombo->setCurrentIndex(hart::TransferIndexOfCode(b.transferFunction));
}

void HartDevicePage::ClearDevice() {
    for (QLineEdit* e : {modelEdit, sensorLimitsEdit, minimumSpanEdit, lowerRangeEdit,
                         upperRangeEdit, serialEdit, dateEdit, dampingEdit})
        e->clear();
    for (QComboBox* c : {addressCombo, unitsCombo, transferCombo}) c->setCurrentIndex(-1);
}

// Turns the form into a write request and stores it twice: in the record for the library and in
// `request_` for WriteTookEffect. RunOperation must call it before it empties the column, because
// the values are read from the widgets.
bool HartDevicePage::StoreWriteRequest() {
    if (selected_ < 0) return false;
    hart::WriteForm form;
    form.addressIndex = addressCombo->currentIndex();
    form.lower = EditNumber(lowerRangeEdit);
    form.upper = EditNumber(upperRangeEdit);
    form.damping = EditNumber(dampingEdit);
    form.unitsIndex = unitsCombo->currentIndex();
    form.transferIndex = transferCombo->currentIndex();
    const hart::WriteProblem problem = hart::CheckWriteForm(form);
    // Nothing has been stored yet, so a rejected form leaves the record and the previous request
    // as they were, and false keeps RunOperation from starting the task.
    if (problem != hart::WriteProblem::None) {
        ws::ShowMessageText(hart::WriteProblemText(problem));
        return false;
    }
    const orvel::THartDev& block = dev_.hart[selected_];
    // Built from the form together with the address and the unit code the device has now. The copy
    // has to outlast the task, since the form is cleared before the task starts.
    request_ = hart::MakeWriteRequest(form, block.pollingAddress, block.rangeUnits);
    // The fields must be filled before StartTask is called for the write, as the task gets no
    // pointer to the values.
    dev_.hartReqAddress = request_.address;
    dev_.hartReqLower = request_.lower;
    dev_.hartReqUpper = request_.upper;
    dev_.hartReqDamping = request_.damping;
    dev_.hartReqTransfer = request_.transfer;
    dev_.hartReqUnits = request_.units;
    return true;
}

// Drops the selection before the task is sent: SendSearchTask then paints no button as selected,
// and OnLibraryEvent keeps the operations disabled while `selected_` is negative.
void HartDevicePage::StartOrStopSearch(bool start) {
    ClearDevice();
    selected_ = -1;
    SendSearchTask(start);
}

// Wipes the result of the last search before anything else, also when the search is being stopped.
// Channel buttons come back only as devices are found.
void HartDevicePage::SendSearchTask(bool start) {
    for (int i = 0; i < 4; ++i) {
        connectedMarks[i]->hide();
        searchStates[i]->hide();
        attentionMarks[i]->hide();
        ws::EnableTree(channelButtons[i], false);
    }
    addressWarning->hide();
    outputWarning->hide();
    ColourChannelButtons();
    // Without the measuring-channel module there is nothing to search. The
    // count of usable channels is no guide here: the module's channel states
    // are read by the search itself, so before the first search the count is
    // 0 and would refuse every search; the search ends at once when no
    // channel is usable.
    if (dev_.moduleFitted == 0) {
        // Returns before the two search buttons are swapped, so a refused start leaves the one
        // that was showing.
        ws::ShowMessageText(hart::NoDevicesText());
        return;
    }
    // A measurement pass replaces the search.
    StartTask(start ? ORVEL_TASK_HART_SEARCH : ORVEL_TASK_MEASURE);
    // Swapped at once, without waiting for an event. After a search that runs to its end,
    // ShowEndOfSearch swaps them back.
    searchButton->setVisible(!start);
    stopSearchButton->setVisible(start);
    // A search takes about a minute per empty channel: it must be possible
    // to stop it.
    ws::EnableTree(stopSearchButton, start);
}

// Presence is not tested here. A channel's button is enabled only once its device is found, and
// OnLibraryEvent passes the first channel the library reports.
void HartDevicePage::SelectChannel(int channel) {
    if (channel < 0 || channel > 3) return;
    selected_ = channel;
    ShowDevice(dev_.hart[channel]);
    ColourChannelButtons();
}

// Takes an operation from press to running task in a fixed order: question, check of the values,
// greying of the buttons, channel, start. Leaving at the question or the check changes no button
// and starts nothing.
void HartDevicePage::RunOperation(DeviceOperation operation) {
    const OperationRow* row = std::find_if(
        std::begin(kOperations), std::end(kOperations),
        [operation](const OperationRow& candidate) { return candidate.operation == operation; });
    if (row == std::end(kOperations) || selected_ < 0) return;
    // The channel is fixed before the question opens, so the operation goes to the transmitter the
    // question named even if the selection changes in the meantime.
    const int channel = selected_;
    if (row->question != nullptr && ws::AskYesNo(row->question(channel + 1)) != ws::kModalYes)
        return;
    if (row->prepare != nullptr && !(this->*row->prepare)()) return;
    // Comes after `prepare`, which still needs the typed values. Emptying the column keeps the old
    // parameters from being taken for the new ones while the task runs.
    if (row->rewritesParameters) {
        ClearDevice();
        ws::EnableTree(writeButton, false);
        ws::EnableTree(recoveryButton, false);
    }
    // For the write this repeats the step above; for the zero trim and the reset it is the only
    // greying before the next event.
    ws::EnableTree(this->*row->button, false);
    uint32_t* argument = nullptr;
    if (row->channel == ChannelPassing::TaskArgument) {
        // The task gets a pointer, so the channel is kept in a member: the address of a local
        // would be invalid as soon as this method returns.
        taskChannel_ = channel;
        argument = reinterpret_cast<uint32_t*>(&taskChannel_);
    } else {
        // Set before the start, because this task is given a null argument and has no other source
        // for its channel.
        dev_.hartChannel = channel;
    }
    // A watch is opened only for a task that was started (StartTask returned 0), so a refused one
    // leaves no report. The serial number is read now, before the device can change.
    if (StartTask(row->task, argument) == 0)
        operation_.Start(row->name(), row->task, channel, SerialOf(channel));
}

// Repaints the channel column from the record in passes, where a later one may override an earlier
// one: found devices first, then channels without an answer, then the channel being probed, and
// last the notice. Called during a search and again at the end of a write.
void HartDevicePage::UpdateSearchState() {
    for (int i = 0; i < 4; ++i) {
        const orvel::THartDev& b = dev_.hart[i];
        // Channels without a device are left to the passes below.
        if (b.present == 0) continue;
        searchStates[i]->hide();
        connectedMarks[i]->show();
        ws::EnableTree(channelButtons[i], true);
        attentionMarks[i]->setVisible(
            hart::NeedsAttention({true, b.pollingAddress, static_cast<int>(b.outputType)}));
    }
    // The channel the library is working on. With 2 here and no devices found, channels 0 and 1
    // read "не найден" and channel 2 shows the address being probed.
    const int ch = dev_.hartChannel;
    // The channels the search has gone past without an answer say so.
    for (int i = 0; i < 4 && i < ch; ++i) {
        if (dev_.hart[i].present != 0) continue;
        searchStates[i]->setText(NotFoundText());
        searchStates[i]->show();
    }
    // The range is tested before the record is indexed, since the field may lie outside the four
    // channels.
    if (ch >= 0 && ch <= 3 && dev_.hart[ch].present == 0) {
        searchStates[ch]->setText(QStringLiteral("поиск ") + QString::number(dev_.probeAddress) +
                                  QStringLiteral(" ..."));
        searchStates[ch]->show();
    }
    // A found device is still being read. The first pass has already shown "Подключен" for it, so
    // that mark is hidden again and the reading text takes the shared cell.
    if (dev_.noticeCode == ORVEL_NOTICE_HART_DEVICE_FOUND && ch >= 0 && ch <= 3) {
        searchStates[ch]->setText(QStringLiteral("чтение") + ws::ProgressDots(dev_, 6));
        connectedMarks[ch]->hide();
        searchStates[ch]->show();
    } else if (dev_.noticeCode == ORVEL_NOTICE_HART_PARAMS_WRITTEN) {
        ShowEndOfSearch();
    }
}

// Brings the channel column, the warnings and the search buttons to their final state.
// UpdateSearchState also comes here after a write, so a changed address can raise or remove a
// warning.
void HartDevicePage::ShowEndOfSearch() {
    std::array<hart::FoundDevice, 4> found;
    for (int i = 0; i < 4; ++i) {
        const orvel::THartDev& b = dev_.hart[i];
        found[i] = {b.present != 0, b.pollingAddress, static_cast<int>(b.outputType)};
    }
    const hart::EndOfSearch end = hart::ScanEndOfSearch(found);
    // Only the channels the scan covers are repainted; the rest keep what they show.
    for (int i = 0; i < end.channelsShown; ++i) {
        // Only enables. The buttons of empty channels were disabled when the search was sent.
        if (found[i].present) ws::EnableTree(channelButtons[i], true);
        connectedMarks[i]->setVisible(found[i].present);
        searchStates[i]->setText(NotFoundText());
        searchStates[i]->setVisible(!found[i].present);
    }
    // Both labels are set from one value, so showing one warning hides the other, and a value that
    // is neither hides both.
    addressWarning->setVisible(end.warning == hart::SearchWarning::Address);
    outputWarning->setVisible(end.warning == hart::SearchWarning::Output);
    searchButton->show();
    stopSearchButton->hide();
    ws::EnableTree(stopSearchButton, false);
}

// Compares what the device reported after the write with the kept request. It uses the channel of
// the running operation, not the selection, which the operator may have moved since.
bool HartDevicePage::WriteTookEffect() const {
    const int ch = operation_.Channel();
    if (ch < 0 || ch > 3) return false;
    const orvel::THartDev& b = dev_.hart[ch];
    // A requested address above 200 is expected to read back as 0; one up to 200 must come back
    // unchanged, so a request of 5 needs a 5.
    const int address = request_.address > 200 ? 0 : request_.address;
    // All six values must agree. The floats get the tolerance of SameFloat, while the address and
    // the two codes must match exactly.
    return b.pollingAddress == address && SameFloat(b.lowerRangeValue, request_.lower) &&
           SameFloat(b.upperRangeValue, request_.upper) && b.rangeUnits == request_.units &&
           SameFloat(b.damping, request_.damping) && b.transferFunction == request_.transfer;
}

// Decides whether the running operation has ended and how. Each case returns once it has called
// Finish; a case without a result breaks out to the test after the switch, which closes an
// operation whose task is no longer running.
void HartDevicePage::WatchOperation(int kind) {
    if (!operation_.Active()) return;
    // Noted ahead of the switch, so an error that arrives with the end notice still counts in
    // HadErrors below.
    if (dev_.errorCode != 0) operation_.NoteError(ws::LibraryText(dev_.errorText));
    const int t = dev_.taskCode;
    const int notice = dev_.noticeCode;
    switch (operation_.Task()) {
        case ORVEL_TASK_HART_ZERO_TRIM:
            if (notice == ORVEL_NOTICE_HART_ZERO_TRIM_FAILED) {
                operation_.Finish(session_.events, false);
                return;
            }
            // Success is taken from the kind of the event, failure from the notice in the record.
            // The first variable and its unit, as read after the trim, become the detail of the
            // report.
            if (kind == ORVEL_MSG_HART_ZERO_TRIM_DONE) {
                const orvel::THartVariable& pv = dev_.hart[operation_.Channel()].variables[0];
                operation_.Finish(
                    session_.events, true,
                    ws::FormatValue(pv.value, 4) + QLatin1Char(' ') + ws::LibraryText(pv.unitText));
                return;
            }
            break;
        case ORVEL_TASK_HART_WRITE_ALL:
            // The notice alone is not enough: UpdateSearchState acts on the same one during a
            // search, so the task must be the write as well.
            if (t == ORVEL_TASK_HART_WRITE_ALL && notice == ORVEL_NOTICE_HART_PARAMS_WRITTEN) {
                const bool took = WriteTookEffect();
                // The operator sees what the device took: it was read back.
                const int ch = operation_.Channel();
                if (ch >= 0 && ch <= 3)
                    ws::ShowMessageText(
                        (took ? QStringLiteral("Записано. Прибор сообщает: ")
                              : QStringLiteral("Прибор принял не всё. Прибор сообщает: ")) +
                        DeviceReportText(dev_.hart[ch]));
                // Matching values do not suffice: an error noted during the write makes it a
                // failure. The detail holds the requested range and address, while the dialog
                // above shows what the device reported.
                operation_.Finish(
                    session_.events, took && !operation_.HadErrors(),
                    QStringLiteral("%1..%2, адрес %3")
                        .arg(ws::FormatValue(request_.lower, 3), ws::FormatValue(request_.upper, 3))
                        .arg(request_.address));
                return;
            }
            break;
        case ORVEL_TASK_HART_RECOVERY:
            if (notice == ORVEL_NOTICE_HART_RECOVERY_IMPOSSIBLE) {
                operation_.Finish(session_.events, false);
                return;
            }
            // There is no request to compare with, so the factory recovery counts as successful
            // when the parameters were read back and no error was noted.
            if (t == ORVEL_TASK_HART_RECOVERY && notice == ORVEL_NOTICE_HART_INFO_READ) {
                operation_.Finish(session_.events, !operation_.HadErrors());
                return;
            }
            break;
        default:
            break;
    }
    // Every task ends in the measurement loop. A reset has no end notice of
    // its own; any other operation that gets here did not complete.
    if (t != operation_.Task())
        operation_.Finish(
            session_.events, operation_.Task() == ORVEL_TASK_HART_RESET && !operation_.HadErrors(),
            operation_.Task() == ORVEL_TASK_HART_RESET ? QString()
                                                       : QStringLiteral("операция прервана"));
}

// The page's only way to learn what the library does: it reads the record at each event and keeps
// just the last notice and task itself. Availability comes first, then the running task's display,
// the dialogs, the end of a search and the operation's outcome.
void HartDevicePage::OnLibraryEvent(int kind, int, intptr_t) {
    const int t = dev_.taskCode;
    const int notice = dev_.noticeCode;
    const bool hartReady = dev_.inputMode == ORVEL_INPUT_CURRENT;
    ws::EnableTree(searchButton, dev_.channelDataValid != 0 && hartReady);
    // Requires the measurement loop, a selected channel and the current input. During an operation
    // the task code differs, so the four buttons stay grey until measurement resumes.
    const bool idle = t == ORVEL_TASK_MEASURE && selected_ >= 0 && hartReady;
    for (ws::ButtonPanel* b : {zeroTrimButton, resetButton, writeButton, recoveryButton})
        ws::EnableTree(b, idle);

    if (t == ORVEL_TASK_HART_SEARCH) {
        UpdateSearchState();
        // Acts only on the final event and when the library names a channel within 0..3; the
        // channel itself is selected further down.
        if (kind == ORVEL_MSG_HART_SEARCH_DONE && dev_.firstHartChannel >= 0 &&
            dev_.firstHartChannel <= 3)
            ShowDevice(dev_.hart[dev_.firstHartChannel]);
    }
    if (t == ORVEL_TASK_HART_WRITE_ALL) {
        progressLabel->setText(QStringLiteral("запись ") + ws::ProgressDots(dev_, 12));
        progressLabel->show();
        // The write ends with the device read back. UpdateSearchState renews the attention marks
        // and warnings, which depend on the address, and ShowDevice refills the column emptied at
        // the start.
        if (notice == ORVEL_NOTICE_HART_PARAMS_WRITTEN) {
            UpdateSearchState();
            if (selected_ >= 0) ShowDevice(dev_.hart[selected_]);
        }
    } else if (t == ORVEL_TASK_HART_RECOVERY) {
        progressLabel->setText(QStringLiteral("восстановление ") + ws::ProgressDots(dev_, 12));
        progressLabel->show();
        // Refills the column from the parameters just read. Without a selection there is no device
        // to show.
        if (notice == ORVEL_NOTICE_HART_INFO_READ && selected_ >= 0)
            ShowDevice(dev_.hart[selected_]);
    } else {
        progressLabel->hide();
    }

    // A notice stays in the record over several notifications; its dialog
    // comes once, when it appears.
    const bool noticeNew = notice != lastNotice_ || t != lastTask_;
    // Both are stored before a dialog opens, so an event handled meanwhile compares with the
    // current notice and does not raise the same message again.
    lastNotice_ = notice;
    lastTask_ = t;
    if (noticeNew && notice == ORVEL_NOTICE_HART_ZERO_TRIM_FAILED)
        ws::ShowMessageText(QStringLiteral("ОШИБКА подстройки нуля !"));
    if (noticeNew && notice == ORVEL_NOTICE_HART_RECOVERY_IMPOSSIBLE)
        ws::ShowMessageText(QStringLiteral("ОШИБКА восстановления !"));

    // Runs whatever the task code is by now, so the end is shown even if the library has already
    // left the search. With no channel in 0..3 the selection is left as it is.
    if (kind == ORVEL_MSG_HART_SEARCH_DONE) {
        ShowEndOfSearch();
        if (dev_.firstHartChannel >= 0 && dev_.firstHartChannel <= 3)
            SelectChannel(dev_.firstHartChannel);
    }
    // This goes by the kind of the event, not by a notice that stays in the record, so it needs no
    // comparison with the last notice.
    if (kind == ORVEL_MSG_HART_ZERO_TRIM_DONE && selected_ >= 0) {
        const orvel::THartVariable& pv = dev_.hart[selected_].variables[0];
        ws::ShowMessageText(
            hart::ZeroTrimDoneText(ws::FormatValue(pv.value, 4), ws::LibraryText(pv.unitText)));
    }
    // Runs last and at each event, because an operation without an end notice, such as the reset,
    // is recognised only by the changed task code.
    WatchOperation(kind);
}

}  // namespace arm
