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
    cbS_DiapNo = MakeCombo("cbS_DiapNo", {QStringLiteral("ВКЛ"), QStringLiteral("Выкл.")});
    ebS_rdyPrc_2 = MakeEdit("ebS_rdyPrc_2", false);
    ws::InstallNumberKeyFilter(ebS_rdyPrc_2);
    eb_I_diap = MakeEdit("eb_I_diap", true);
    eb_I_cTulm = MakeEdit("eb_I_cTulm", true);

    AddSetting(QStringLiteral("Тип давления:"), cbS_TypePress);
    AddSetting(QStringLiteral("Единицы измерения:"), cbS_Unuts);
    AddSetting(QStringLiteral("Знаков после точки:"), cbS_cDigits);
    AddSetting(QStringLiteral("Усреднение, измерений:"), cbS_cAvatge);
    AddSetting(QStringLiteral("Автовыбор диапазона:"), cbS_DiapNo);
    AddSetting(QStringLiteral("Коридор готовности 1, %:"), ebS_rdyPrc_1);
    AddSetting(QStringLiteral("Коридор готовности 2, %:"), ebS_rdyPrc_2);

    AddInfo(QStringLiteral("Модель:"), eb_I_cTulm);
    AddInfo(QStringLiteral("Заводской номер:"), eb_I_sn);
    AddInfo(QStringLiteral("Дата выпуска:"), eb_I_date);
    AddInfo(QStringLiteral("Рабочий диапазон:"), eb_I_diap);
    AddInfo(QStringLiteral("Версия ПО:"), eb_I_version);
    AddInfo(QStringLiteral("Внешний Tulm:"), edExtInfo);
}

void BraskSettingsView::OnLibraryEvent(int kind, int, intptr_t) {
    if (kind == ORVEL_MSG_SETTINGS_READ) {
        ws::EnableTree(Panel_Read, true);
        ShowSettings();
        const ws::ModelInfo* model = Model();
        cbS_DiapNo->setEnabled(!(model != nullptr && model->sensorCount == 1));
        RebuildPressureTypes();
        // The first showing may have moved the range limits (external
        // module); the second shows them.
        dev_.identityRead = 1;
        ShowSettings();
    }
    ApplyZeroRule();
    if (kind == ORVEL_MSG_EXTERNAL_INFO || dev_.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE)
        RefreshExtLine();
}

void BraskSettingsView::RebuildPressureTypes() {
    const ws::ModelInfo* model = Model();
    Filling filling(*this);
    cbS_TypePress->clear();
    cbS_TypePress->addItems(PressureTypesForProperty(model != nullptr ? model->vpCont : -1));
    cbS_TypePress->setCurrentIndex(-1);
}

void BraskSettingsView::ShowSettings() {
    if (dev_.identityRead == 0 || dev_.connected == 0) return;
    Filling filling(*this);
    if (links_.showSetpointText)
        links_.showSetpointText(
            ws::FormatValue(dev_.storedSetpoint * dev_.unitFactor, dev_.decimals));
    const QStringList types = PressureTypeNames();
    const int type = dev_.pressureType;
    const int shown = type >= 0 && type < types.size() ? cbS_TypePress->findText(types[type]) : -1;
    cbS_TypePress->setCurrentIndex(shown >= 0 ? shown : (cbS_TypePress->count() > 0 ? 0 : -1));
    ShowCommonSettings();
    cbS_DiapNo->setCurrentIndex(dev_.autoRange == kAutoRangeOff ? 1 : 0);
    ebS_rdyPrc_2->setText(ws::FormatValue(dev_.readinessCorridor2, 3));
    eb_I_diap->setText(WorkingRangeText(dev_.lowerLimit, dev_.upperLimit));
    eb_I_version->setText(QString::number(dev_.firmwareVersion));
    eb_I_cTulm->setText(BraskModelText(dev_.model.brask.modelCode));
    ws::EnableTree(Panel_Set, false);
    dev_.identityRead = 0;
    RefreshExtLine();
}

void BraskSettingsView::CopyControlsToDev() {
    CopyCommonControls(false);
    if (const int autoRange = cbS_DiapNo->currentIndex(); autoRange >= 0) {
        dev_.autoRange = autoRange == 0 ? kAutoRangeOn : kAutoRangeOff;
    }
    dev_.readinessCorridor2 = ws::EditToFloat(ebS_rdyPrc_2);
}

bool BraskSettingsView::ZeroAllowedByDevice() const {
    return dev_.controllerMode == ORVEL_CONTROLLER_VENT;
}

}  // namespace arm
