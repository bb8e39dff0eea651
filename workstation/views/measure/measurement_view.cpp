#include "measurement_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "look.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "pressure_units.h"
#include "support/number_format.h"
#include "support/record_qstring.h"

namespace arm {

namespace {
// Geometry of the gauge panel: the second gauge is placed against the main
// one in pixels, so the panel lays its children out by hand.
constexpr int kGaugeLeft = 40;
constexpr int kGaugeWidth = 640;
constexpr int kHiTop = 28;
constexpr int kLowTop = 72;
constexpr int kGaugeHeight = 22;
constexpr int kLimitWidth = 90;
const char* const kDashes = " - - - - - - ";
constexpr int kSmallestReadingPixels = 60;

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

void SetTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

void SetFontSize(QWidget* w, int points, bool bold = false) {
    QFont f = w->font();
    f.setPointSize(points);
    f.setBold(bold);
    w->setFont(f);
}
}  // namespace

MeasurementView::MeasurementView(const ViewContext& context, QWidget* parent)
    : ViewBase(context, "Frame_Mode_1_Reg1", parent) {
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    Label_PressMode = MakeLabel("Label_PressMode", "- нет связи -", this);
    Label_Press_Unit = MakeLabel("Label_Press_Unit", "", this);
    SetFontSize(Label_PressMode, 16, true);
    SetFontSize(Label_Press_Unit, 16, true);
    top->addWidget(Label_PressMode);
    top->addStretch(1);
    top->addWidget(Label_Press_Unit);
    layout->addLayout(top);

    Panel3 = new QFrame(this);
    Panel3->setObjectName("Panel3");
    Panel3->setAutoFillBackground(true);
    QPalette dark = Panel3->palette();
    dark.setColor(QPalette::Window, look::Dark());
    Panel3->setPalette(dark);
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Sunken);
    auto* valueLayout = new QHBoxLayout(Panel3);
    // The reading takes the room the window leaves and grows with it.
    Label_P_etl = new FittedLabel("Label_P_etl", kSmallestReadingPixels, Panel3);
    Label_P_etl->setAlignment(Qt::AlignCenter);
    SetFontSize(Label_P_etl, 60, true);
    SetTextColor(Label_P_etl, look::Yellow());
    Label_P_etl->setMinimumHeight(110);
    valueLayout->addWidget(Label_P_etl);
    layout->addWidget(Panel3, 1);

    auto* boxes = new QHBoxLayout;
    GroupBox_Speed = new QGroupBox(" Скорость, кПа/сек ", this);
    GroupBox_Speed->setObjectName("GroupBox_Speed");
    auto* speedLayout = new QHBoxLayout(GroupBox_Speed);
    lab_SpeedEtl = MakeLabel("lab_SpeedEtl", "", GroupBox_Speed);
    SetFontSize(lab_SpeedEtl, 18, true);
    speedLayout->addWidget(lab_SpeedEtl);
    gbBarom = new QGroupBox(" Барометр, кПа", this);
    gbBarom->setObjectName("gbBarom");
    auto* baromLayout = new QHBoxLayout(gbBarom);
    Label_P_atm = MakeLabel("Label_P_atm", "", gbBarom);
    SetFontSize(Label_P_atm, 18, true);
    baromLayout->addWidget(Label_P_atm);
    gbBarom->hide();
    boxes->addWidget(GroupBox_Speed);
    boxes->addWidget(gbBarom);
    boxes->addStretch(1);
    layout->addLayout(boxes);

    Panel_Gauge = new QFrame(this);
    Panel_Gauge->setObjectName("Panel_Gauge");
    // Room on the right for the second gauge's upper limit, which sits
    // 20 px left of that gauge's end.
    Panel_Gauge->setFixedSize(kGaugeLeft * 2 + kGaugeWidth + kLimitWidth, 130);
    gHi = new GaugeBar("gHi", Panel_Gauge);
    gHi->setGeometry(kGaugeLeft, kHiTop, kGaugeWidth, kGaugeHeight);
    gLow = new GaugeBar("gLow", Panel_Gauge);
    gLow->setGeometry(kGaugeLeft, kLowTop, kGaugeWidth, kGaugeHeight);
    Label2 = MakeLabel("Label2", "1", Panel_Gauge);
    Label2->move(kGaugeLeft - 20, kHiTop + 2);
    Label3 = MakeLabel("Label3", "2", Panel_Gauge);
    Label3->move(kGaugeLeft - 20, kLowTop + 2);
    arrLow = MakeLabel("arrLow", "|", Panel_Gauge);
    arrLow->move(kGaugeLeft - 2, kHiTop + kGaugeHeight);
    arrHi = MakeLabel("arrHi", "|", Panel_Gauge);
    arrHi->move(kGaugeLeft + kGaugeWidth - 2, kHiTop + kGaugeHeight);
    lab_gMin = MakeLabel("lab_gMin", "", Panel_Gauge);
    lab_gMin->setGeometry(kGaugeLeft, kHiTop - 20, kLimitWidth, 18);
    lab_gHi = MakeLabel("lab_gHi", "", Panel_Gauge);
    lab_gHi->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lab_gHi->setGeometry(kGaugeLeft + kGaugeWidth - kLimitWidth, kHiTop - 20, kLimitWidth, 18);
    lab_gMinLow = MakeLabel("lab_gMinLow", "", Panel_Gauge);
    lab_gMinLow->setGeometry(kGaugeLeft, kLowTop + kGaugeHeight + 2, kLimitWidth, 18);
    lab_gLow = MakeLabel("lab_gLow", "", Panel_Gauge);
    lab_gLow->setGeometry(kGaugeLeft + kGaugeWidth - 20, kLowTop + kGaugeHeight + 2, kLimitWidth,
                          18);
    Panel_Gauge->hide();
    layout->addWidget(Panel_Gauge);

    regulationPanel = new RegulationPanel(context, this);
    regulationPanel->hide();
    layout->addWidget(regulationPanel);
}

void MeasurementView::ShowRegulationPanel() {
    const orvel::TDev* dev = &dev_;
    regulationPanel->setVisible(dev && dev->family == 0);
}

void MeasurementView::ShowSetpointText(const QString& text) {
    regulationPanel->Edit_P_target->setText(text);
}

void MeasurementView::OnLibraryEvent(int kind, int detail, intptr_t value) {
    const orvel::TDev* dev = &dev_;
    if (!dev) return;
    Panel_Gauge->setVisible(dev->connected != 0);
    if (!regulationPanel->isHidden()) regulationPanel->OnLibraryEvent(kind, detail, value);
    if (kind == ORVEL_MSG_SETTINGS_READ || kind == ORVEL_MSG_EXTERNAL_INFO) SetupGauges();
    if (kind == ORVEL_MSG_PRESSURE) ShowPressure(*dev);
    if (kind == ORVEL_MSG_SETTINGS_READ) {
        const QString unit = DisplayUnitName(dev->unitIndex);
        GroupBox_Speed->setTitle("Скорость, " + unit + "/сек");
        gbBarom->setTitle("Барометр, " + unit);
    }
    if (dev->linkState == ORVEL_LINK_NONE) ClearForNoLink();
}

void MeasurementView::ShowPressure(const orvel::TDev& dev) {
    UpdateGauges();

    const bool externalSilent =
        dev.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE && dev.extIdentified == 0;
    if (std::isnan(dev.referencePressureUnit) || externalSilent)
        Label_P_etl->setFittedText(kDashes);
    else
        Label_P_etl->setFittedText(ws::FormatValue(dev.referencePressureUnit, dev.decimals));

    if (session_.isOrvel)
        lab_SpeedEtl->setText(ws::FieldText(dev.speedText));
    else
        lab_SpeedEtl->setText(
            ws::FormatValue(dev.pressureStats.rate * dev.unitFactor, dev.decimals));

    const QString barometer = ws::FieldText(dev.barometerText);
    gbBarom->setVisible(!barometer.contains("-1"));
    Label_P_atm->setText(barometer);

    Label_PressMode->setText(PressureTypeName(dev.pressureType));
    Label_Press_Unit->setText(DisplayUnitName(dev.unitIndex));

    if (session_.isBrask && dev.spanUnit > 0 && dev.span != 0) {
        // How far the pressure is from the set-point, in % of the span,
        // against the two readiness corridors.
        const float d = std::fabs(dev.referencePressure - dev.setpoint) * 100.0f / dev.span;
        QColor color = look::Yellow();
        if (d < dev.readinessCorridor2)
            color = look::Lime();
        else if (d < dev.readinessCorridor1)
            color = look::Aqua();
        SetTextColor(Label_P_etl, color);
    }
}

void MeasurementView::ClearForNoLink() {
    Label_PressMode->setText("- нет связи -");
    for (QLabel* label :
         {Label_Press_Unit, static_cast<QLabel*>(Label_P_etl), lab_SpeedEtl, Label_P_atm})
        label->clear();
}

void MeasurementView::PlaceLabel(QLabel* label, int left) {
    label->move(left, label->y());
}

void MeasurementView::SetupGauges() {
    const orvel::TDev* dev = &dev_;
    const ws::ModelInfo* model = session_.modelInfo.get();
    if (!dev || !model) return;
    const float k = dev->unitFactor;
    const int source = dev->pressureSource;

    if (source == ORVEL_SOURCE_EXTERNAL_MODULE) {
        for (QWidget* w : {static_cast<QWidget*>(gLow), static_cast<QWidget*>(lab_gMinLow),
                           static_cast<QWidget*>(lab_gLow), static_cast<QWidget*>(Label3)})
            w->hide();
        // The module's range is the only one; the main gauge shows it even
        // when a sensor-2-only choice had hidden it before.
        for (QWidget* w : {static_cast<QWidget*>(gHi), static_cast<QWidget*>(lab_gMin),
                           static_cast<QWidget*>(lab_gHi), static_cast<QWidget*>(arrHi),
                           static_cast<QWidget*>(arrLow)})
            w->show();
        const float lo = dev->extLowerLimit;
        const float hi = dev->extUpperLimit;
        gHi->SetScale(MakeGaugeScale(lo, hi));
        lab_gMin->setText(ws::FormatGeneral(lo * k));
        lab_gHi->setText(ws::FormatGeneral(hi * k));
        return;
    }

    int r = dev->subRange > 0 ? dev->subRange - 1 : 0;
    if (r > 5) r = 0;  // a subrange the model cannot have: the widest one
    const int type = dev->pressureType;
    const float hi1 = SensorRanges(*model, 1, type)[r];
    const float hi2 = SensorRanges(*model, 2, type)[r];
    const float lo1 = LowerRangeLimit(type, hi1);
    const float lo2 = LowerRangeLimit(type, hi2);

    const bool hiVisible = source != ORVEL_SOURCE_SENSOR_2;
    for (QWidget* w : {static_cast<QWidget*>(gHi), static_cast<QWidget*>(lab_gMin),
                       static_cast<QWidget*>(lab_gHi), static_cast<QWidget*>(arrHi),
                       static_cast<QWidget*>(arrLow), static_cast<QWidget*>(Label2)})
        w->setVisible(hiVisible);
    const bool lowVisible = model->sensorCount > 1 &&
                            (source == ORVEL_SOURCE_AUTOMATIC || source == ORVEL_SOURCE_SENSOR_2);
    for (QWidget* w : {static_cast<QWidget*>(gLow), static_cast<QWidget*>(lab_gLow),
                       static_cast<QWidget*>(lab_gMinLow), static_cast<QWidget*>(Label3)})
        w->setVisible(lowVisible);

    if (lowVisible) {
        const GaugePlacement place =
            hiVisible ? PlaceSecondGauge(gHi->x(), gHi->width(), lo1, hi1, lo2, hi2)
                      : GaugePlacement{gHi->x(), gHi->width()};
        gLow->setGeometry(place.left, gLow->y(), std::max(place.width, 0), gLow->height());
        lab_gMinLow->setText(ws::FormatGeneral(lo2 * k));
        PlaceLabel(lab_gMinLow, place.left);
        lab_gMinLow->setVisible(place.left > gHi->x() + 20 || source == ORVEL_SOURCE_SENSOR_2);
        lab_gLow->setText(ws::FormatGeneral(hi2 * k));
        PlaceLabel(lab_gLow, place.left + std::max(place.width, 0) - 20);
    }

    lab_gMin->setText(ws::FormatGeneral(lo1 * k));
    lab_gHi->setText(ws::FormatGeneral(hi1 * k));
    gHi->SetScale(MakeGaugeScale(lo1, hi1));
    gLow->SetScale(MakeGaugeScale(lo2, hi2));
}

void MeasurementView::UpdateGauges() {
    const orvel::TDev* dev = &dev_;
    if (!dev) return;
    const float p = dev->referencePressure;
    if (std::isnan(p)) {
        for (GaugeBar* g : {gHi, gLow}) {
            g->ToMinimum();
            g->SetBackColor(look::Silver());
        }
        return;
    }
    bool useHi = true;
    if (dev->pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE) {
        // The module's range is on the main gauge and the second one is
        // hidden: the calibrator's own sensors do not choose the gauge.
        useHi = true;
    } else if (session_.isOrvel) {
        useHi = (dev->activeModule & 1) == 0;
    } else if (dev->autoRange != 1) {
        const ws::ModelInfo* model = session_.modelInfo.get();
        const float firstOfSensor2 = model ? SensorRanges(*model, 2, dev->pressureType)[0] : 0.0f;
        useHi = std::fabs(p) > firstOfSensor2;
    }
    GaugeBar* active = useHi ? gHi : gLow;
    GaugeBar* other = useHi ? gLow : gHi;
    active->SetBackColor(Qt::white);
    other->SetBackColor(look::Silver());
    other->ToMinimum();
    active->SetProgress(GaugeProgress(active->Scale(), p));
}

}  // namespace arm
