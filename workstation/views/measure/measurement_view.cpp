/*
 * Shows the calibrator's live pressure as a large number and as a bar on one of two gauges, with
 * rate, barometer and set-point controls around it. The constructor builds the widgets once;
 * afterwards OnLibraryEvent drives the view from the shared device record. Events that bring
 * settings or module data go to SetupGauges, which fixes scales, positions and limit labels;
 * pressure events go to ShowPressure, which fills the texts and has UpdateGauges move the bars.
 * The bars are positioned on the scales stored by SetupGauges, so those must be set for a position
 * to mean anything.
 */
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

// A titled box holding one value in large bold digits.
QGroupBox* MakeValueBox(const QString& name, const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    // The layout installs itself on the box, so no pointer is kept; AddValueLabel gets it back
    // through box->layout() and therefore needs a box made here.
    new QHBoxLayout(box);
    return box;
}

QLabel* AddValueLabel(QGroupBox* box, const QString& name) {
    QLabel* label = MakeLabel(name, "", box);
    SetFontSize(label, 18, true);
    box->layout()->addWidget(label);
    return label;
}
}  // namespace

MeasurementView::MeasurementView(const ViewContext& context, QWidget* parent)
    : ViewBase(context, "Frame_Mode_1_Reg1", parent) {
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    pressureTypeLabel = MakeLabel("Label_PressMode", "- нет связи -", this);
    unitLabel = MakeLabel("Label_Press_Unit", "", this);
    SetFontSize(pressureTypeLabel, 16, true);
    SetFontSize(unitLabel, 16, true);
    top->addWidget(pressureTypeLabel);
    top->addStretch(1);
    top->addWidget(unitLabel);
    layout->addLayout(top);

    readingPanel = new QFrame(this);
    readingPanel->setObjectName("Panel3");
    // Without this a plain child frame does not paint the Window colour set in its palette below.
    readingPanel->setAutoFillBackground(true);
    QPalette dark = readingPanel->palette();
    dark.setColor(QPalette::Window, look::Dark());
    readingPanel->setPalette(dark);
    readingPanel->setFrameShape(QFrame::Panel);
    readingPanel->setFrameShadow(QFrame::Sunken);
    auto* valueLayout = new QHBoxLayout(readingPanel);
    // The reading takes the room the window leaves and grows with it.
    readingLabel = new FittedLabel("Label_P_etl", kSmallestReadingPixels, readingPanel);
    readingLabel->setAlignment(Qt::AlignCenter);
    // The point size is only a start: the first fit replaces it with a pixel size. The bold
    // setting lasts, because the fit changes a copy of the label's current font.
    SetFontSize(readingLabel, 60, true);
    SetTextColor(readingLabel, look::Yellow());
    // The label's size policy is Ignored, so the layout takes no minimum from its text; this
    // explicit height keeps the reading from being squeezed away.
    readingLabel->setMinimumHeight(110);
    valueLayout->addWidget(readingLabel);
    layout->addWidget(readingPanel, 1);

    auto* boxes = new QHBoxLayout;
    rateBox = MakeValueBox("GroupBox_Speed", " Скорость, кПа/сек ", this);
    rateLabel = AddValueLabel(rateBox, "lab_SpeedEtl");
    barometerBox = MakeValueBox("gbBarom", " Барометр, кПа", this);
    barometerLabel = AddValueLabel(barometerBox, "Label_P_atm");
    barometerBox->hide();
    boxes->addWidget(rateBox);
    boxes->addWidget(barometerBox);
    boxes->addStretch(1);
    layout->addLayout(boxes);

    gaugePanel = new QFrame(this);
    gaugePanel->setObjectName("Panel_Gauge");
    // Room on the right for the second gauge's upper limit, which sits
    // 20 px left of that gauge's end.
    gaugePanel->setFixedSize(kGaugeLeft * 2 + kGaugeWidth + kLimitWidth, 130);
    mainGauge = new GaugeBar("gHi", gaugePanel);
    mainGauge->setGeometry(kGaugeLeft, kHiTop, kGaugeWidth, kGaugeHeight);
    secondGauge = new GaugeBar("gLow", gaugePanel);
    secondGauge->setGeometry(kGaugeLeft, kLowTop, kGaugeWidth, kGaugeHeight);
    mainGaugeNumber = MakeLabel("Label2", "1", gaugePanel);
    mainGaugeNumber->move(kGaugeLeft - 20, kHiTop + 2);
    secondGaugeNumber = MakeLabel("Label3", "2", gaugePanel);
    secondGaugeNumber->move(kGaugeLeft - 20, kLowTop + 2);
    mainGaugeStartMark = MakeLabel("arrLow", "|", gaugePanel);
    mainGaugeStartMark->move(kGaugeLeft - 2, kHiTop + kGaugeHeight);
    mainGaugeEndMark = MakeLabel("arrHi", "|", gaugePanel);
    mainGaugeEndMark->move(kGaugeLeft + kGaugeWidth - 2, kHiTop + kGaugeHeight);
    mainGaugeMin = MakeLabel("lab_gMin", "", gaugePanel);
    mainGaugeMin->setGeometry(kGaugeLeft, kHiTop - 20, kLimitWidth, 18);
    mainGaugeMax = MakeLabel("lab_gHi", "", gaugePanel);
    mainGaugeMax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mainGaugeMax->setGeometry(kGaugeLeft + kGaugeWidth - kLimitWidth, kHiTop - 20, kLimitWidth, 18);
    secondGaugeMin = MakeLabel("lab_gMinLow", "", gaugePanel);
    secondGaugeMin->setGeometry(kGaugeLeft, kLowTop + kGaugeHeight + 2, kLimitWidth, 18);
    secondGaugeMax = MakeLabel("lab_gLow", "", gaugePanel);
    // The same 20 px offset from the gauge's end is used when SetupGauges moves this label.
    secondGaugeMax->setGeometry(kGaugeLeft + kGaugeWidth - 20, kLowTop + kGaugeHeight + 2,
                                kLimitWidth, 18);
    gaugePanel->hide();
    layout->addWidget(gaugePanel);

    regulationPanel = new RegulationPanel(context, this);
    regulationPanel->hide();
    layout->addWidget(regulationPanel);
}

void MeasurementView::ShowRegulationPanel() {
    const orvel::TDev* dev = &dev_;
    regulationPanel->setVisible(dev && dev->family == ORVEL_FAMILY_BRASK);
}

void MeasurementView::ShowSetpointText(const QString& text) {
    regulationPanel->setpointEdit->setText(text);
}

// The order matters within one event: scales are set up before a pressure is drawn on them, and
// the clearing for a lost link comes last so that it wipes whatever the earlier steps wrote.
void MeasurementView::OnLibraryEvent(int kind, int detail, intptr_t value) {
    const orvel::TDev* dev = &dev_;
    if (!dev) return;
    gaugePanel->setVisible(dev->connected != 0);
    // isHidden() is true only for a panel hidden explicitly, so the regulation panel keeps
    // receiving events while the whole view is out of sight.
    if (!regulationPanel->isHidden()) regulationPanel->OnLibraryEvent(kind, detail, value);
    if (kind == ORVEL_MSG_SETTINGS_READ || kind == ORVEL_MSG_EXTERNAL_INFO) SetupGauges();
    if (kind == ORVEL_MSG_PRESSURE) ShowPressure(*dev);
    if (kind == ORVEL_MSG_SETTINGS_READ) {
        const QString unit = DisplayUnitName(dev->unitIndex);
        rateBox->setTitle("Скорость, " + unit + "/сек");
        barometerBox->setTitle("Барометр, " + unit);
    }
    if (dev->linkState == ORVEL_LINK_NONE) ClearForNoLink();
}

void MeasurementView::ShowPressure(const orvel::TDev& dev) {
    UpdateGauges();

    // An external module that has not been identified gives dashes even when the record holds a
    // number.
    const bool externalSilent =
        dev.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE && dev.extIdentified == 0;
    if (std::isnan(dev.referencePressureUnit) || externalSilent)
        readingLabel->setFittedText(kDashes);
    else
        readingLabel->setFittedText(ws::FormatValue(dev.referencePressureUnit, dev.decimals));

    // In this branch the rate is ready-made text from the record; in the other it is a number that
    // still has to be converted with the unit factor and formatted.
    if (session_.isOrvel)
        rateLabel->setText(ws::FieldText(dev.speedText));
    else
        rateLabel->setText(ws::FormatValue(dev.pressureStats.rate * dev.unitFactor, dev.decimals));

    const QString barometer = ws::FieldText(dev.barometerText);
    // The box is hidden whenever the text contains "-1" at any place, for example "-1" or "-1.00";
    // an empty text leaves it shown.
    barometerBox->setVisible(!barometer.contains("-1"));
    barometerLabel->setText(barometer);

    pressureTypeLabel->setText(PressureTypeName(dev.pressureType));
    unitLabel->setText(DisplayUnitName(dev.unitIndex));

    if (session_.isBrask && dev.spanUnit > 0 && dev.span != 0) {
        // How far the pressure is from the set-point, in % of the span,
        // against the two readiness corridors.
        const float d = std::fabs(dev.referencePressure - dev.setpoint) * 100.0f / dev.span;
        QColor color = look::Yellow();
        if (d < dev.readinessCorridor2)
            color = look::Lime();
        else if (d < dev.readinessCorridor1)
            color = look::Aqua();
        SetTextColor(readingLabel, color);
    }
}

void MeasurementView::ClearForNoLink() {
    pressureTypeLabel->setText("- нет связи -");
    // Clearing leaves a text of length 0, so the next reading differs in length and setFittedText
    // fits its size again.
    for (QLabel* label : {unitLabel, static_cast<QLabel*>(readingLabel), rateLabel, barometerLabel})
        label->clear();
}

void MeasurementView::PlaceLabel(QLabel* label, int left) {
    label->move(left, label->y());
}

void MeasurementView::SetupGauges() {
    const orvel::TDev* dev = &dev_;
    const ws::ModelInfo* model = session_.modelInfo.get();
    if (!dev || !model) return;
    // The unit factor is applied to the limit labels only; scales and placement stay in kPa, the
    // unit in which UpdateGauges passes the pressure.
    const float k = dev->unitFactor;
    const int source = dev->pressureSource;

    if (source == ORVEL_SOURCE_EXTERNAL_MODULE) {
        for (QWidget* w :
             {static_cast<QWidget*>(secondGauge), static_cast<QWidget*>(secondGaugeMin),
              static_cast<QWidget*>(secondGaugeMax), static_cast<QWidget*>(secondGaugeNumber)})
            w->hide();
        // The module's range is the only one; the main gauge shows it even
        // when a sensor-2-only choice had hidden it before.
        for (QWidget* w :
             {static_cast<QWidget*>(mainGauge), static_cast<QWidget*>(mainGaugeMin),
              static_cast<QWidget*>(mainGaugeMax), static_cast<QWidget*>(mainGaugeEndMark),
              static_cast<QWidget*>(mainGaugeStartMark)})
            w->show();
        const float lo = dev->extLowerLimit;
        const float hi = dev->extUpperLimit;
        mainGauge->SetScale(MakeGaugeScale(lo, hi));
        mainGaugeMin->setText(ws::FormatGeneral(lo * k));
        mainGaugeMax->setText(ws::FormatGeneral(hi * k));
        return;
    }

    // Subranges count from 1 and the arrays from 0: subrange 3 reads index 2, and 0 or less reads
    // index 0.
    int r = dev->subRange > 0 ? dev->subRange - 1 : 0;
    if (r > 5) r = 0;  // a subrange the model cannot have: the widest one
    const int type = dev->pressureType;
    const float hi1 = SensorRanges(*model, 1, type)[r];
    const float hi2 = SensorRanges(*model, 2, type)[r];
    const float lo1 = LowerRangeLimit(type, hi1);
    const float lo2 = LowerRangeLimit(type, hi2);

    // The main gauge gives way only when sensor 2 is chosen alone. The second one needs a model
    // with more than one sensor and a source that can use sensor 2.
    const bool hiVisible = source != ORVEL_SOURCE_SENSOR_2;
    for (QWidget* w :
         {static_cast<QWidget*>(mainGauge), static_cast<QWidget*>(mainGaugeMin),
          static_cast<QWidget*>(mainGaugeMax), static_cast<QWidget*>(mainGaugeEndMark),
          static_cast<QWidget*>(mainGaugeStartMark), static_cast<QWidget*>(mainGaugeNumber)})
        w->setVisible(hiVisible);
    const bool lowVisible = model->sensorCount > 1 &&
                            (source == ORVEL_SOURCE_AUTOMATIC || source == ORVEL_SOURCE_SENSOR_2);
    for (QWidget* w :
         {static_cast<QWidget*>(secondGauge), static_cast<QWidget*>(secondGaugeMax),
          static_cast<QWidget*>(secondGaugeMin), static_cast<QWidget*>(secondGaugeNumber)})
        w->setVisible(lowVisible);

    if (lowVisible) {
        // With the main gauge hidden the second takes over its full width. The hidden gauge still
        // keeps its geometry, so its position and width can be read in both cases.
        const GaugePlacement place =
            hiVisible ? PlaceSecondGauge(mainGauge->x(), mainGauge->width(), lo1, hi1, lo2, hi2)
                      : GaugePlacement{mainGauge->x(), mainGauge->width()};
        // A reversed range can give a negative width, which is held at 0 here and again for the
        // upper label.
        secondGauge->setGeometry(place.left, secondGauge->y(), std::max(place.width, 0),
                                 secondGauge->height());
        secondGaugeMin->setText(ws::FormatGeneral(lo2 * k));
        PlaceLabel(secondGaugeMin, place.left);
        // This must follow the loop above, which shows the label along with its gauge. It is
        // hidden again when the second gauge starts within 20 px of the main one: with the main
        // gauge at 40, a start at 40 hides it and a start at 82 shows it. With sensor 2 alone it
        // stays.
        secondGaugeMin->setVisible(place.left > mainGauge->x() + 20 ||
                                   source == ORVEL_SOURCE_SENSOR_2);
        secondGaugeMax->setText(ws::FormatGeneral(hi2 * k));
        PlaceLabel(secondGaugeMax, place.left + std::max(place.width, 0) - 20);
    }

    mainGaugeMin->setText(ws::FormatGeneral(lo1 * k));
    mainGaugeMax->setText(ws::FormatGeneral(hi1 * k));
    // Both scales are set whether or not their gauge is visible, since UpdateGauges reads and
    // moves both.
    mainGauge->SetScale(MakeGaugeScale(lo1, hi1));
    secondGauge->SetScale(MakeGaugeScale(lo2, hi2));
}

void MeasurementView::UpdateGauges() {
    const orvel::TDev* dev = &dev_;
    if (!dev) return;
    const float p = dev->referencePressure;
    // NaN has to be caught before GaugeProgress, which would turn it into 0; on a scale of
    // -100..100 that would look like a real reading at mid-bar.
    if (std::isnan(p)) {
        for (GaugeBar* g : {mainGauge, secondGauge}) {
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
        // The lowest bit of activeModule decides: clear selects the main gauge, set the second.
        useHi = (dev->activeModule & 1) == 0;
    } else if (dev->autoRange != 1) {
        const ws::ModelInfo* model = session_.modelInfo.get();
        // The pressure's magnitude is compared with sensor 2's first upper limit. With a limit of
        // 60, a pressure of 45 goes to the second gauge and -75 to the main one. Without a model
        // record the limit is 0, so any non-zero pressure goes to the main gauge.
        const float firstOfSensor2 = model ? SensorRanges(*model, 2, dev->pressureType)[0] : 0.0f;
        useHi = std::fabs(p) > firstOfSensor2;
    }
    GaugeBar* active = useHi ? mainGauge : secondGauge;
    GaugeBar* other = useHi ? secondGauge : mainGauge;
    active->SetBackColor(Qt::white);
    other->SetBackColor(look::Silver());
    // The gauge not in use is emptied as well as greyed, so that no bar from an earlier pressure
    // remains after a change of gauge.
    other->ToMinimum();
    active->SetProgress(GaugeProgress(active->Scale(), p));
}

}  // namespace arm
