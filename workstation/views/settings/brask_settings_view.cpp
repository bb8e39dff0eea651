/*
 * Shows a regulating calibrator's settings as form controls and copies the edited controls back
 * into the shared record. A settings-read event fills the form, rebuilds the pressure types for
 * the model and fills the form again, since the rebuild drops the selection. The identityRead flag
 * gates the filling: ShowSettings uses it up, so a repeated call without a new read changes
 * nothing.
 */
#include "brask_settings_view.h"

#include <QComboBox>
#include <QLineEdit>

#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "settings_texts.h"
#include "support/button_panel.h"
#include "support/control_numbers.h"
#include "support/model_catalog.h"
#include "support/number_format.h"
#include "support/number_keys.h"
#include "support/widget_tree.h"

namespace arm {

BraskSettingsView::BraskSettingsView(const ViewContext& context, SettingsViewLinks links,
                                     QWidget* parent)
    : SettingsViewBase(context, std::move(links), QStringLiteral("Frame_Mode_7_Setings_Brask1"),
                       parent) {
    // Both directions go by position: entry 0 is on and entry 1 is off, in ShowSettings and in
    // CopyControlsToDev alike.
    autoRangeCombo = MakeCombo("cbS_DiapNo", {QStringLiteral("ВКЛ"), QStringLiteral("Выкл.")});
    corridor2Edit = MakeEdit("ebS_rdyPrc_2", false);
    ws::InstallNumberKeyFilter(corridor2Edit);
    workingRangeEdit = MakeEdit("eb_I_diap", true);
    modelEdit = MakeEdit("eb_I_cTulm", true);

    AddSetting(QStringLiteral("Тип давления:"), pressureTypeCombo);
    AddSetting(QStringLiteral("Единицы измерения:"), unitCombo);
    AddSetting(QStringLiteral("Знаков после точки:"), decimalsCombo);
    AddSetting(QStringLiteral("Усреднение, измерений:"), averagingCombo);
    AddSetting(QStringLiteral("Автовыбор диапазона:"), autoRangeCombo);
    AddSetting(QStringLiteral("Коридор готовности 1, %:"), corridor1Edit);
    AddSetting(QStringLiteral("Коридор готовности 2, %:"), corridor2Edit);

    AddInfo(QStringLiteral("Модель:"), modelEdit);
    AddInfo(QStringLiteral("Заводской номер:"), serialEdit);
    AddInfo(QStringLiteral("Дата выпуска:"), productionDateEdit);
    AddInfo(QStringLiteral("Рабочий диапазон:"), workingRangeEdit);
    AddInfo(QStringLiteral("Версия ПО:"), firmwareEdit);
    AddInfo(QStringLiteral("Внешний Tulm:"), externalModuleEdit);
}

void BraskSettingsView::OnLibraryEvent(int kind, int, intptr_t) {
    if (kind == ORVEL_MSG_SETTINGS_READ) {
        ws::EnableTree(readButton, true);
        ShowSettings();
        const ws::ModelInfo* model = Model();
        // Only a known model with a single sensor locks the choice; with no model found it stays
        // open.
        autoRangeCombo->setEnabled(!(model != nullptr && model->sensorCount == 1));
        RebuildPressureTypes();
        // The first showing may have moved the range limits (external
        // module); the second shows them.
        dev_.identityRead = 1;
        // This pass also selects the pressure type again, which RebuildPressureTypes left at -1.
        ShowSettings();
    }
    ApplyZeroRule();
    if (kind == ORVEL_MSG_EXTERNAL_INFO || dev_.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE)
        RefreshExtLine();
}

void BraskSettingsView::RebuildPressureTypes() {
    const ws::ModelInfo* model = Model();
    Filling filling(*this);
    pressureTypeCombo->clear();
    // An unknown model is passed on as property -1.
    pressureTypeCombo->addItems(PressureTypesForProperty(model != nullptr ? model->vpCont : -1));
    pressureTypeCombo->setCurrentIndex(-1);
}

void BraskSettingsView::ShowSettings() {
    if (dev_.identityRead == 0 || dev_.connected == 0) return;
    Filling filling(*this);
    if (links_.showSetpointText)
        links_.showSetpointText(
            ws::FormatValue(dev_.storedSetpoint * dev_.unitFactor, dev_.decimals));
    const QStringList types = PressureTypeNames();
    const int type = dev_.pressureType;
    // The record's type indexes the full name list, while the combo holds the model's own list, so
    // the entry is found by text: type 2 may sit at entry 1. A type outside the names or missing
    // from the combo falls back to entry 0, or to -1 when the combo is empty.
    const int shown =
        type >= 0 && type < types.size() ? pressureTypeCombo->findText(types[type]) : -1;
    pressureTypeCombo->setCurrentIndex(shown >= 0 ? shown
                                                  : (pressureTypeCombo->count() > 0 ? 0 : -1));
    ShowCommonSettings();
    // Any stored value but kAutoRangeOff shows as on, so copying the form back turns a stored 5
    // into 0.
    autoRangeCombo->setCurrentIndex(dev_.autoRange == kAutoRangeOff ? 1 : 0);
    corridor2Edit->setText(ws::FormatValue(dev_.readinessCorridor2, 3));
    workingRangeEdit->setText(WorkingRangeText(dev_.lowerLimit, dev_.upperLimit));
    firmwareEdit->setText(QString::number(dev_.firmwareVersion));
    modelEdit->setText(BraskModelText(dev_.model.brask.modelCode));
    ws::EnableTree(writeButton, false);
    dev_.identityRead = 0;
    RefreshExtLine();
}

void BraskSettingsView::CopyControlsToDev() {
    CopyCommonControls(false);
    // With nothing selected the stored choice stays as it is.
    if (const int autoRange = autoRangeCombo->currentIndex(); autoRange >= 0) {
        dev_.autoRange = autoRange == 0 ? kAutoRangeOn : kAutoRangeOff;
    }
    dev_.readinessCorridor2 = ws::EditToFloat(corridor2Edit);
}

bool BraskSettingsView::ZeroAllowedByDevice() const {
    return dev_.controllerMode == ORVEL_CONTROLLER_VENT;
}

}  // namespace arm
