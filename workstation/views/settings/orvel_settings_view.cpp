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
    cbS_Sensor =
        MakeCombo("cbS_Sensor", {QStringLiteral("Автовыбор"), QStringLiteral("Модуль №1"),
                                 QStringLiteral("Модуль №2"), QStringLiteral("Внешний Tulm")});
    connect(cbS_Sensor, &QComboBox::currentIndexChanged, this, [this] { cbS_SensorChange(); });
    cbS_SubRange = MakeCombo("cbS_SubRange", {QStringLiteral("Автовыбор")});
    labSubRange = new QLabel(QStringLiteral("Поддиапазон"), this);
    labSubRange->setObjectName(QStringLiteral("labSubRange"));
    cbClassExtTulm = MakeCombo("cbClassExtTulm", {QStringLiteral("A0"), QStringLiteral("A"),
                                                  QStringLiteral("B"), QStringLiteral("C")});
    Lab_ExtTulm = new QLabel(QStringLiteral("Класс точности Tulm:"), this);
    Lab_ExtTulm->setObjectName(QStringLiteral("Lab_ExtTulm"));
    eb_diap1 = MakeEdit("eb_diap1", true);
    eb_diap2 = MakeEdit("eb_diap2", true);
    eb_Model = MakeEdit("eb_Model", true);

    AddSetting(QStringLiteral("Модуль давления:"), cbS_Sensor);
    AddSetting(labSubRange, cbS_SubRange);
    AddSetting(Lab_ExtTulm, cbClassExtTulm);
    AddSetting(QStringLiteral("Тип давления:"), cbS_TypePress);
    AddSetting(QStringLiteral("Единицы измерения:"), cbS_Unuts);
    AddSetting(QStringLiteral("Знаков после точки:"), cbS_cDigits);
    AddSetting(QStringLiteral("Усреднение, измерений:"), cbS_cAvatge);
    AddSetting(QStringLiteral("Коридор готовности, %:"), ebS_rdyPrc_1);

    AddInfo(QStringLiteral("Модель:"), eb_Model);
    AddInfo(QStringLiteral("Заводской номер:"), eb_I_sn);
    AddInfo(QStringLiteral("Дата выпуска:"), eb_I_date);
    AddInfo(QStringLiteral("Модуль №1:"), eb_diap1);
    AddInfo(QStringLiteral("Модуль №2:"), eb_diap2);
    AddInfo(QStringLiteral("Версия ПО:"), eb_I_version);
    AddInfo(QStringLiteral("Внешний Tulm:"), edExtInfo);
    // The Orvel reports no firmware version worth showing.
    eb_I_version->hide();
    if (QWidget* caption = findChild<QWidget*>(QStringLiteral("eb_I_version_caption")))
        caption->hide();
    cbClassExtTulm->hide();
    Lab_ExtTulm->hide();
}

void OrvelSettingsView::OnLibraryEvent(int kind, int, intptr_t) {
    if (kind == ORVEL_MSG_EXTERNAL_INFO || dev_.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE)
        RefreshExtLine();
    if (kind == ORVEL_MSG_SETTINGS_READ) {
        ws::EnableTree(Panel_Read, true);
        RebuildLists();
        ShowSettings();
        DeriveRangeLimits(dev_, Model());
        if (links_.refreshChannelLimits) links_.refreshChannelLimits();
    }
    if (kind == ORVEL_MSG_CONNECTED && dev_.linkState == ORVEL_LINK_NONE) ClearForLostLink();
    ApplyZeroRule();
}

void OrvelSettingsView::ClearForLostLink() {
    Filling filling(*this);
    for (QComboBox* combo :
         {cbS_TypePress, cbS_Unuts, cbS_cDigits, cbS_cAvatge, cbS_Sensor, cbS_SubRange})
        combo->setCurrentIndex(-1);
    for (QLineEdit* edit :
         {ebS_rdyPrc_1, eb_I_sn, eb_I_date, eb_I_version, edExtInfo, eb_diap1, eb_diap2, eb_Model})
        edit->clear();
}

void OrvelSettingsView::RebuildLists() {
    static const ws::ModelInfo kNoModel{};
    const ws::ModelInfo* found = Model();
    const ws::ModelInfo& model = found != nullptr ? *found : kNoModel;
    const bool external = dev_.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE;
    Filling filling(*this);

    cbS_Sensor->clear();
    cbS_Sensor->addItems({QStringLiteral("Автовыбор"), QStringLiteral("Модуль №1")});
    if (model.sensorCount == 2) cbS_Sensor->addItem(QStringLiteral("Модуль №2"));
    cbS_Sensor->addItem(QStringLiteral("Внешний Tulm"));
    cbS_Sensor->setCurrentIndex(-1);

    cbS_SubRange->clear();
    if (external) {
        labSubRange->setText(QStringLiteral("Класс точности"));
    } else {
        labSubRange->setText(QStringLiteral("Поддиапазон"));
        cbS_SubRange->addItems(OrvelSubRangeEntries(
            model, dev_.pressureSource == ORVEL_SOURCE_SENSOR_2 ? 2 : 1, dev_.pressureType,
            dev_.unitFactor, DisplayUnitName(dev_.unitIndex)));
    }
    cbS_SubRange->setCurrentIndex(-1);

    cbS_TypePress->clear();
    cbS_TypePress->addItems(external ? PressureTypeNames()
                                     : PressureTypesForProperty(model.vpCont));
    cbS_TypePress->setCurrentIndex(-1);
}

int OrvelSettingsView::SensorCode(int entry) const {
    if (entry == 2 && cbS_Sensor->count() == 3) return ORVEL_SOURCE_EXTERNAL_MODULE;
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
    SelectIndex(cbS_Sensor,
                source == ORVEL_SOURCE_EXTERNAL_MODULE && cbS_Sensor->count() == 3 ? 2 : source);
    cbS_SubRange->setEnabled(cbS_Sensor->currentIndex() != 0);
    SelectIndex(cbS_SubRange, dev_.subRange);
    cbClassExtTulm->setVisible(external);
    Lab_ExtTulm->setVisible(external);
    cbS_SubRange->setVisible(!external);
    labSubRange->setVisible(!external);
    if (external) {
        if (cbClassExtTulm->currentIndex() < 0) cbClassExtTulm->setCurrentIndex(1);  // "A"
    } else {
        SelectText(cbS_TypePress, PressureTypeNames().value(dev_.pressureType));
    }
    ShowCommonSettings();
    eb_diap1->setText(OrvelModuleRangeText(model, 1, dev_.accuracyClass1));
    eb_diap2->setText(OrvelModuleRangeText(model, 2, dev_.accuracyClass2));
    eb_Model->setText(ws::FieldText(dev_.model.modelText, sizeof dev_.model.modelText));
    ws::EnableTree(Panel_Set, false);
    RefreshExtLine();
}

void OrvelSettingsView::cbS_SensorChange() {
    if (IsFilling()) return;
    const int entry = cbS_Sensor->currentIndex();
    if (entry < 0) return;
    if (entry == 0) {
        Filling filling(*this);
        cbS_SubRange->setCurrentIndex(cbS_SubRange->count() > 0 ? 0 : -1);
        cbS_SubRange->setEnabled(false);
    } else {
        cbS_SubRange->setEnabled(true);
    }
    if (links_.sensorChoiceChanged) links_.sensorChoiceChanged(SensorCode(entry));
}

void OrvelSettingsView::CopyControlsToDev() {
    CopyCommonControls(true);
    if (const int entry = cbS_Sensor->currentIndex(); entry >= 0)
        dev_.pressureSource = SensorCode(entry);
    dev_.subRange = std::max(cbS_SubRange->currentIndex(), 0);
    const int cls = cbClassExtTulm->currentIndex();
    dev_.extAccuracyIndex = cls >= 0 ? cls : 1;
}

bool OrvelSettingsView::ZeroAllowedByDevice() const {
    return dev_.ventValve != 0;
}

bool OrvelSettingsView::ZeroClickIgnored() const {
    return dev_.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE;
}

}  // namespace arm
