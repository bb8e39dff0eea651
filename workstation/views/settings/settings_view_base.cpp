/*
 * Builds the controls common to the calibrator settings views and moves values between them and
 * the shared device record. The read and write buttons need an established link; they start a task
 * and empty the inputs, and ShowCommonSettings fills the common fields from the record again.
 * Program changes to a combo box raise the same signal as the operator's, so a Filling guard must
 * be held around them or the write button would be enabled without an edit. Zero adjustment is
 * timed by zeroTimer, whose running state also keeps the zero button off in ApplyZeroRule.
 */
#include "settings_view_base.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "settings_texts.h"
#include "support/button_panel.h"
#include "support/control_numbers.h"
#include "support/dialogs.h"
#include "support/number_format.h"
#include "support/number_keys.h"
#include "support/record_qstring.h"
#include "support/widget_tree.h"

namespace arm {

namespace {

// Both ends are included. Numbers(0, 5) makes the index equal to the decimals, while Numbers(1,
// 29) puts averaging n at index n - 1.
QStringList Numbers(int from, int to) {
    QStringList items;
    for (int i = from; i <= to; ++i) items << QString::number(i);
    return items;
}

ws::ButtonPanel* MakeButton(QWidget* parent, const char* panelName, const char* labelName,
                            const QString& caption) {
    auto* panel = new ws::ButtonPanel(caption, parent);
    panel->setObjectName(QString::fromLatin1(panelName));
    panel->captionLabel()->setObjectName(QString::fromLatin1(labelName));
    panel->setFixedSize(160, 32);
    return panel;
}

}  // namespace

// The common controls are created here but not placed in the two grids. A family view does that
// with AddSetting and AddInfo, which need the grids made below.
SettingsViewBase::SettingsViewBase(const ViewContext& context, SettingsViewLinks links,
                                   const QString& objectName, QWidget* parent)
    : ViewBase(context, objectName, parent), links_(std::move(links)) {
    QPalette p = palette();
    p.setColor(QPalette::Window, ws::kViewColor);
    setPalette(p);

    pressureTypeCombo = MakeCombo("cbS_TypePress", PressureTypeNames());
    unitCombo = MakeCombo("cbS_Unuts", DisplayUnitNames());
    decimalsCombo = MakeCombo("cbS_cDigits", Numbers(0, 5));
    averagingCombo = MakeCombo("cbS_cAvatge", Numbers(1, 29));
    corridor1Edit = MakeEdit("ebS_rdyPrc_1", false);
    ws::InstallNumberKeyFilter(corridor1Edit);
    serialEdit = MakeEdit("eb_I_sn", true);
    productionDateEdit = MakeEdit("eb_I_date", true);
    firmwareEdit = MakeEdit("eb_I_version", true);
    externalModuleEdit = MakeEdit("edExtInfo", true);

    writeButton = MakeButton(this, "Panel_Set", "Label_Set", QStringLiteral("Записать"));
    readButton = MakeButton(this, "Panel_Read", "Label_Read", QStringLiteral("Считать"));
    zeroButton =
        MakeButton(this, "Panel_ZeroKD", "Label_ZeroKD", QStringLiteral("Подстройка нуля"));
    zeroHint = new QLabel(QStringLiteral("* для активации включите Сброс"), this);
    zeroHint->setObjectName(QStringLiteral("lab_SetZeroMsg"));
    connect(writeButton, &ws::ButtonPanel::pressed, this, [this] { WriteSettings(); });
    connect(readButton, &ws::ButtonPanel::pressed, this, [this] { ReadSettings(); });
    connect(zeroButton, &ws::ButtonPanel::pressed, this, [this] { AdjustZero(); });
    // Nothing to write until the operator changes something.
    ws::EnableTree(writeButton, false);
    // Stays off until ApplyZeroRule finds that the adjustment is available.
    ws::EnableTree(zeroButton, false);

    zeroTimer.setObjectName(QStringLiteral("Timer_ZeroKD"));
    zeroTimer.setInterval(kZeroAdjustMs);
    // The timer repeats, so EndZeroAdjustment has to stop it.
    zeroTimer.setSingleShot(false);
    connect(&zeroTimer, &QTimer::timeout, this, [this] { EndZeroAdjustment(); });

    auto* settingsBox = new QGroupBox(QStringLiteral("Настройки калибратора"), this);
    settingsGrid_ = new QGridLayout(settingsBox);
    auto* infoBox = new QGroupBox(QStringLiteral("Сведения о калибраторе"), this);
    infoGrid_ = new QGridLayout(infoBox);
    for (QGridLayout* grid : {settingsGrid_, infoGrid_}) {
        grid->setColumnStretch(1, 1);
        grid->setHorizontalSpacing(10);
    }

    auto* boxes = new QHBoxLayout;
    // The identity column holds the long module range texts.
    boxes->addWidget(settingsBox, 4);
    boxes->addWidget(infoBox, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(readButton);
    buttons->addWidget(writeButton);
    buttons->addSpacing(30);
    buttons->addWidget(zeroButton);
    buttons->addWidget(zeroHint);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->addLayout(boxes);
    column->addLayout(buttons);
    column->addStretch(1);
}

QComboBox* SettingsViewBase::MakeCombo(const char* name, const QStringList& items) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    // Connected only after the items and the empty selection are set. Both can emit
    // currentIndexChanged, and the constructor makes the common combos before writeButton exists,
    // which ControlChanged may use.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(); });
    return combo;
}

QLineEdit* SettingsViewBase::MakeEdit(const char* name, bool readOnly) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    // textEdited is emitted for the operator's typing but not for setText, so filling an edit does
    // not count as a change.
    if (!readOnly) connect(edit, &QLineEdit::textEdited, this, [this] { ControlChanged(); });
    // A shown text too long for the box starts at its beginning, not at
    // its end.
    if (readOnly)
        connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->setCursorPosition(0); });
    return edit;
}

void SettingsViewBase::AddSetting(const QString& caption, QWidget* control) {
    AddSetting(new QLabel(caption, this), control);
}

void SettingsViewBase::AddSetting(QLabel* caption, QWidget* control) {
    // rowCount() gives the row after the last one in the grid, so rows appear in the order of the
    // calls.
    const int row = settingsGrid_->rowCount();
    settingsGrid_->addWidget(caption, row, 0);
    settingsGrid_->addWidget(control, row, 1);
}

void SettingsViewBase::AddInfo(const QString& caption, QWidget* control) {
    const int row = infoGrid_->rowCount();
    auto* label = new QLabel(caption, this);
    // The caption's name is derived from the control's, so the control must already have its
    // objectName.
    label->setObjectName(control->objectName() + QStringLiteral("_caption"));
    infoGrid_->addWidget(label, row, 0);
    infoGrid_->addWidget(control, row, 1);
}

// Asks the link at each call, so a catalog loaded later is picked up. The result is null when the
// link is empty or has no record, and callers must allow for that.
const ws::ModelInfo* SettingsViewBase::Model() const {
    return links_.modelInfo ? links_.modelInfo() : nullptr;
}

// Does nothing while a Filling is alive. Edits made during a read or write task do not enable the
// button either.
void SettingsViewBase::ControlChanged() {
    if (IsFilling()) return;
    const bool taskRuns =
        dev_.taskCode == ORVEL_TASK_READ_SETTINGS || dev_.taskCode == ORVEL_TASK_WRITE_SETTINGS;
    if (dev_.connected != 0 && !taskRuns) ws::EnableTree(writeButton, true);
}

void SettingsViewBase::SelectText(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(combo->findText(text));
}

void SettingsViewBase::SelectIndex(QComboBox* combo, int index) {
    // An index outside the list clears the selection instead of keeping the old one: decimals 7
    // with the list 0..5 shows nothing.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// Call this with a Filling held, since selecting the combo entries emits their change signals. The
// pressure type, firmware and external module fields are not filled here.
void SettingsViewBase::ShowCommonSettings() {
    SelectIndex(unitCombo, dev_.unitIndex);
    SelectIndex(decimalsCombo, dev_.decimals);
    // Averaging 1 is index 0; a record value of 0 becomes -1 and leaves the list unselected.
    SelectIndex(averagingCombo, dev_.averaging - 1);
    corridor1Edit->setText(ws::FormatValue(dev_.readinessCorridor1, 3));
    serialEdit->setText(ws::FieldText(dev_.serialNumber, sizeof dev_.serialNumber));
    productionDateEdit->setText(ws::FieldText(dev_.productionDate, sizeof dev_.productionDate));
}

void SettingsViewBase::CopyCommonControls(bool noneMeansZero) {
    // Taken by text and not by index, because the list may hold only some of the types, in another
    // order.
    if (const int type = PressureTypeCode(pressureTypeCombo->currentText()); type >= 0)
        dev_.pressureType = type;
    // A list with nothing selected (the view was emptied by a read that
    // never answered) must not send an index the calibrator does not know.
    const int unit = unitCombo->currentIndex();
    // With noneMeansZero an empty selection is stored as index 0; without it the record keeps its
    // value. Decimals follow the same rule, while an empty averaging list always keeps the old
    // value.
    if (unit >= 0 || noneMeansZero) dev_.unitIndex = std::max(unit, 0);
    const int decimals = decimalsCombo->currentIndex();
    if (decimals >= 0 || noneMeansZero) dev_.decimals = std::max(decimals, 0);
    if (const int averaging = averagingCombo->currentIndex(); averaging >= 0)
        dev_.averaging = averaging + 1;
    dev_.readinessCorridor1 = ws::EditToFloat(corridor1Edit);
}

void SettingsViewBase::WriteSettings() {
    if (dev_.linkState != ORVEL_LINK_ESTABLISHED) return;
    // The controls must be copied before ClearInputs empties them, and before the task starts, so
    // that the record already holds the operator's choices.
    CopyControlsToDev();
    {
        // The guard covers only the clearing, which would otherwise count as an edit.
        Filling filling(*this);
        ws::ClearInputs(this);
    }
    StartTask(ORVEL_TASK_WRITE_SETTINGS);
    ws::EnableTree(writeButton, false);
    if (ReadDisabledByWrite()) ws::EnableTree(readButton, false);
    if (links_.restartGraph) links_.restartGraph();
}

void SettingsViewBase::ReadSettings() {
    if (dev_.linkState != ORVEL_LINK_ESTABLISHED) return;
    StartTask(ORVEL_TASK_READ_SETTINGS);
    ws::EnableTree(readButton, false);
    ws::EnableTree(writeButton, false);
    // Lives to the end of the function, so emptying the inputs does not enable the write button
    // again.
    Filling filling(*this);
    ws::ClearInputs(this);
}

void SettingsViewBase::AdjustZero() {
    if (ZeroClickIgnored()) return;
    ws::EnableTree(zeroButton, false);
    // While this timer runs, ApplyZeroRule keeps the button disabled, so a refresh of the view
    // cannot offer a second adjustment.
    zeroTimer.start();
    StartTask(ORVEL_TASK_ZERO_ADJUST);
}

void SettingsViewBase::EndZeroAdjustment() {
    ws::EnableTree(zeroButton, true);
    // Without this the message would come again after another 13 seconds.
    zeroTimer.stop();
    // The calibrator does not report the end of its zero adjustment; the
    // operator is told after the time it takes.
    ws::ShowMessageText(QStringLiteral("Подстройка нуля завершена."), false);
}

void SettingsViewBase::ApplyZeroRule() {
    const bool available = ZeroAllowedByDevice() && !zeroTimer.isActive() &&
                           dev_.pressureSource != ORVEL_SOURCE_EXTERNAL_MODULE;
    ws::EnableTree(zeroButton, available);
    // The hint appears whenever the button is unavailable, whichever of the three conditions is
    // the cause.
    zeroHint->setVisible(!available);
}

void SettingsViewBase::RefreshExtLine() {
    externalModuleEdit->setText(ExternalModuleLine(dev_));
    // An identified module need not be the pressure source. DeriveRangeLimits takes its limit only
    // if it is, and otherwise uses the model's lists; when no limit is known the old bounds stay.
    if (dev_.extIdentified != 0) DeriveRangeLimits(dev_, Model());
}

}  // namespace arm
