/*
 * Shows the settings of a calibrator with one or two pressure modules and an external one, and
 * copies the operator's choices back into the shared record. After a settings read the lists are
 * rebuilt for the model and source, then the record's values are selected in them, and last the
 * range limits are derived. The sensor list changes length with the model, so SensorCode turns a
 * position into a source code before it leaves the form. Lists are refilled and cleared under a
 * Filling guard, which SensorChosen checks so that it reacts to the operator only.
 */
#include "orvel_settings_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "orvel/tdev.h"
#include "settings_texts.h"
#include "support/button_panel.h"
#include "support/model_catalog.h"
#include "support/number_format.h"
#include "support/record_qstring.h"
#include "support/widget_tree.h"

namespace arm {

OrvelSettingsView::OrvelSettingsView(const ViewContext& context, SettingsViewLinks links,
                                     QWidget* parent)
    : SettingsViewBase(context, std::move(links), QStringLiteral("Frame_Mode_7_Setings_Orvel1"),
                       parent) {
    sensorCombo =
        MakeCombo("cbS_Sensor", {QStringLiteral("Автовыбор"), QStringLiteral("Модуль №1"),
                                 QStringLiteral("Модуль №2"), QStringLiteral("Внешний Tulm")});
    connect(sensorCombo, &QComboBox::currentIndexChanged, this, [this] { SensorChosen(); });
    subRangeCombo = MakeCombo("cbS_SubRange", {QStringLiteral("Автовыбор")});
    subRangeLabel = new QLabel(QStringLiteral("Поддиапазон"), this);
    subRangeLabel->setObjectName(QStringLiteral("labSubRange"));
    externalClassCombo = MakeCombo("cbClassExtTulm", {QStringLiteral("A0"), QStringLiteral("A"),
                                                      QStringLiteral("B"), QStringLiteral("C")});
    externalClassLabel = new QLabel(QStringLiteral("Класс точности Tulm:"), this);
    externalClassLabel->setObjectName(QStringLiteral("Lab_ExtTulm"));
    module1RangeEdit = MakeEdit("eb_diap1", true);
    module2RangeEdit = MakeEdit("eb_diap2", true);
    modelEdit = MakeEdit("eb_Model", true);

    AddSetting(QStringLiteral("Модуль давления:"), sensorCombo);
    AddSetting(subRangeLabel, subRangeCombo);
    AddSetting(externalClassLabel, externalClassCombo);
    AddSetting(QStringLiteral("Тип давления:"), pressureTypeCombo);
    AddSetting(QStringLiteral("Единицы измерения:"), unitCombo);
    AddSetting(QStringLiteral("Знаков после точки:"), decimalsCombo);
    AddSetting(QStringLiteral("Усреднение, измерений:"), averagingCombo);
    AddSetting(QStringLiteral("Коридор готовности, %:"), corridor1Edit);

    AddInfo(QStringLiteral("Модель:"), modelEdit);
    AddInfo(QStringLiteral("Заводской номер:"), serialEdit);
    AddInfo(QStringLiteral("Дата выпуска:"), productionDateEdit);
    AddInfo(QStringLiteral("Модуль №1:"), module1RangeEdit);
    AddInfo(QStringLiteral("Модуль №2:"), module2RangeEdit);
    AddInfo(QStringLiteral("Версия ПО:"), firmwareEdit);
    AddInfo(QStringLiteral("Внешний Tulm:"), externalModuleEdit);
    // The Orvel reports no firmware version worth showing.
    firmwareEdit->hide();
    if (QWidget* caption = findChild<QWidget*>(QStringLiteral("eb_I_version_caption")))
        caption->hide();
    externalClassCombo->hide();
    externalClassLabel->hide();
}

void OrvelSettingsView::OnLibraryEvent(int kind, int, intptr_t) {
    if (kind == ORVEL_MSG_EXTERNAL_INFO || dev_.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE)
        RefreshExtLine();
    if (kind == ORVEL_MSG_SETTINGS_READ) {
        ws::EnableTree(readButton, true);
        // RebuildLists leaves its combos without a selection and decides how many sensor entries
        // there are, so it must come before ShowSettings, which selects by that count. The limits
        // are derived before refreshChannelLimits is called, so that the callback finds the new
        // ones.
        RebuildLists();
        ShowSettings();
        DeriveRangeLimits(dev_, Model());
        if (links_.refreshChannelLimits) links_.refreshChannelLimits();
    }
    // The connected message also arrives with no link; linkState tells the two cases apart.
    if (kind == ORVEL_MSG_CONNECTED && dev_.linkState == ORVEL_LINK_NONE) ClearForLostLink();
    ApplyZeroRule();
}

// Only selections and texts go; the list entries stay until the next settings read rebuilds them.
void OrvelSettingsView::ClearForLostLink() {
    Filling filling(*this);
    for (QComboBox* combo :
         {pressureTypeCombo, unitCombo, decimalsCombo, averagingCombo, sensorCombo, subRangeCombo})
        combo->setCurrentIndex(-1);
    for (QLineEdit* edit : {corridor1Edit, serialEdit, productionDateEdit, firmwareEdit,
                            externalModuleEdit, module1RangeEdit, module2RangeEdit, modelEdit})
        edit->clear();
}

void OrvelSettingsView::RebuildLists() {
    // An empty model takes the place of a missing one, so the calls below need no null check.
    static const ws::ModelInfo kNoModel{};
    const ws::ModelInfo* found = Model();
    const ws::ModelInfo& model = found != nullptr ? *found : kNoModel;
    const bool external = dev_.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE;
    Filling filling(*this);

    sensorCombo->clear();
    sensorCombo->addItems({QStringLiteral("Автовыбор"), QStringLiteral("Модуль №1")});
    // Without a second module the external one moves up from position 3 to 2; SensorCode and
    // ShowSettings allow for that.
    if (model.sensorCount == 2) sensorCombo->addItem(QStringLiteral("Модуль №2"));
    sensorCombo->addItem(QStringLiteral("Внешний Tulm"));
    sensorCombo->setCurrentIndex(-1);

    subRangeCombo->clear();
    if (external) {
        subRangeLabel->setText(QStringLiteral("Класс точности"));
    } else {
        subRangeLabel->setText(QStringLiteral("Поддиапазон"));
        // A source other than sensor 2, automatic choice included, lists the sub-ranges of module
        // 1.
        subRangeCombo->addItems(OrvelSubRangeEntries(
            model, dev_.pressureSource == ORVEL_SOURCE_SENSOR_2 ? 2 : 1, dev_.pressureType,
            dev_.unitFactor, DisplayUnitName(dev_.unitIndex)));
    }
    subRangeCombo->setCurrentIndex(-1);

    pressureTypeCombo->clear();
    pressureTypeCombo->addItems(external ? PressureTypeNames()
                                         : PressureTypesForProperty(model.vpCont));
    pressureTypeCombo->setCurrentIndex(-1);
}

// Turns a list position into a source code. In the short list of three, entry 2 is the external
// module; in the full list of four, entry 2 is module 2 and the positions serve as codes
// unchanged. The answer depends on the current count, so an entry must be converted before the
// list is rebuilt.
int OrvelSettingsView::SensorCode(int entry) const {
    if (entry == 2 && sensorCombo->count() == 3) return ORVEL_SOURCE_EXTERNAL_MODULE;
    return entry;
}

void OrvelSettingsView::ShowSettings() {
    if (dev_.identityRead == 0 || dev_.connected == 0) return;
    static const ws::ModelInfo kNoModel{};
    const ws::ModelInfo* found = Model();
    const ws::ModelInfo& model = found != nullptr ? *found : kNoModel;
    const bool external = dev_.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE;
    Filling filling(*this);

    const int source = dev_.pressureSource;
    // SensorCode backwards: in the three-entry list the external module is entry 2, otherwise the
    // source code is the position.
    SelectIndex(sensorCombo,
                source == ORVEL_SOURCE_EXTERNAL_MODULE && sensorCombo->count() == 3 ? 2 : source);
    subRangeCombo->setEnabled(sensorCombo->currentIndex() != 0);
    SelectIndex(subRangeCombo, dev_.subRange);
    externalClassCombo->setVisible(external);
    externalClassLabel->setVisible(external);
    subRangeCombo->setVisible(!external);
    subRangeLabel->setVisible(!external);
    if (external) {
        if (externalClassCombo->currentIndex() < 0) externalClassCombo->setCurrentIndex(1);  // "A"
    } else {
        // Chosen by name, since the list holds the model's own types and its positions need not
        // match the record's; value() gives an empty name for an index out of range.
        SelectText(pressureTypeCombo, PressureTypeNames().value(dev_.pressureType));
    }
    ShowCommonSettings();
    module1RangeEdit->setText(OrvelModuleRangeText(model, 1, dev_.accuracyClass1));
    module2RangeEdit->setText(OrvelModuleRangeText(model, 2, dev_.accuracyClass2));
    modelEdit->setText(ws::FieldText(dev_.model.modelText, sizeof dev_.model.modelText));
    ws::EnableTree(writeButton, false);
    RefreshExtLine();
}

void OrvelSettingsView::SensorChosen() {
    if (IsFilling()) return;
    const int entry = sensorCombo->currentIndex();
    if (entry < 0) return;
    if (entry == 0) {
        Filling filling(*this);
        // Automatic choice leaves no sub-range to pick, so the first entry is set and locked.
        subRangeCombo->setCurrentIndex(subRangeCombo->count() > 0 ? 0 : -1);
        subRangeCombo->setEnabled(false);
    } else {
        subRangeCombo->setEnabled(true);
    }
    // The record's source is not touched here; CopyControlsToDev stores it.
    if (links_.sensorChoiceChanged) links_.sensorChoiceChanged(SensorCode(entry));
}

void OrvelSettingsView::CopyControlsToDev() {
    CopyCommonControls(true);
    if (const int entry = sensorCombo->currentIndex(); entry >= 0)
        dev_.pressureSource = SensorCode(entry);
    // No selection is -1 and is stored as 0, as happens after a rebuild for an external source,
    // which leaves this list empty.
    dev_.subRange = std::max(subRangeCombo->currentIndex(), 0);
    const int cls = externalClassCombo->currentIndex();
    // Entry 1 is class A, the same default as in ShowSettings.
    dev_.extAccuracyIndex = cls >= 0 ? cls : 1;
}

bool OrvelSettingsView::ZeroAllowedByDevice() const {
    return dev_.ventValve != 0;
}

bool OrvelSettingsView::ZeroClickIgnored() const {
    return dev_.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE;
}

}  // namespace arm
