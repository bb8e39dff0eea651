#include "graph_view.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "pressure_units.h"
#include "support/button_panel.h"
#include "support/dialogs.h"
#include "support/number_format.h"
#include "support/text_codec.h"
#include "support/user_folders.h"

namespace arm {

namespace {

const QColor kSelectedColor(0, 128, 0);
constexpr int kRedrawDelayMs = 100;  // at most ten redraws a second
constexpr int kSamplePeriodMs = 1000;

const char* const kSelectedProperty = "selected";
const char* const kTagProperty = "tag";

struct SeriesLook {
    const char* name;
    const char* title;
    QColor color;
};

// Component names, legend titles and colours, in the export's column order.
const std::array<SeriesLook, kGraphSeriesCount>& Looks() {
    static const std::array<SeriesLook, kGraphSeriesCount> looks{{
        {"Series1", "Эталон", QColor(255, 0, 0)},
        {"Series2", "Канал 1", QColor(0, 128, 0)},
        {"LineSeries10", "Канал 2", QColor(255, 255, 0)},
        {"LineSeries11", "Канал 3", QColor(0, 0, 255)},
        {"LineSeries12", "Канал 4", QColor(128, 0, 0)},
        {"LineSeries2", "Канал 1", QColor(0, 128, 0)},
        {"Series3", "Канал 2", QColor(255, 255, 0)},
        {"Series4", "Канал 3", QColor(0, 0, 255)},
        {"Series5", "Канал 4", QColor(128, 0, 0)},
        {"Series6", "Канал 1", QColor(0, 128, 0)},
        {"Series7", "Канал 2", QColor(255, 255, 0)},
        {"Series8", "Канал 3", QColor(0, 0, 255)},
        {"Series9", "Канал 4", QColor(128, 0, 0)},
    }};
    return looks;
}

// Time-axis steps in seconds; each gives labels on round hundredths of a
// minute.
constexpr std::array<int, 15> kTimeSteps{3,   6,    15,   30,   60,    120,   300,  600,
                                         900, 1800, 3600, 7200, 14400, 28800, 86400};
constexpr int kTimeTicks = 8;

std::size_t Index(int series) {
    return static_cast<std::size_t>(series);
}

// The table goes beside the picture, under the same name.
QString TablePath(const QString& picturePath) {
    const QFileInfo info(picturePath);
    QString path = picturePath;
    if (!info.suffix().isEmpty()) path.chop(info.suffix().size() + 1);
    return path + QStringLiteral(".txt");
}

// The tool bar's commands in their order; a row without a name is a
// separator. The names are the commands' objectNames, which the handler
// reads (RunToolCommand).
struct ToolCommand {
    const char* name;
    const char* text;
    const char* hint;
};
constexpr ToolCommand kToolCommands[] = {
    {"MGLeft", "◄", "Сдвиг влево"},
    {"MGRight", "►", "Сдвиг вправо"},
    {"MGUp", "▲", "Сдвиг вверх"},
    {"MGDown", "▼", "Сдвиг вниз"},
    {nullptr, nullptr, nullptr},
    {"MGZoomXIn", "↔+", "Увеличить масштаб горизонтальной оси"},
    {"MGZoomXOut", "↔−", "Уменьшить масштаб горизонтальной оси"},
    {"MGZoomYIn", "↕+", "Увеличить масштаб вертикальной оси"},
    {"MGZoomYOut", "↕−", "Уменьшить масштаб вертикальной оси"},
    {"MGNoZoom", "100%", "Масштаб по умолчанию (100%)"},
    {nullptr, nullptr, nullptr},
    {"MGPrint", "Печать", "Распечатать график"},
    {"MGSave", "Сохранить", "Сохранить результаты измерения"},
    {"MGClear", "Очистить", "Очистить графики"},
};

}  // namespace

GraphView::GraphView(const ViewContext& context, QWidget* parent)
    : ViewBase(context, QStringLiteral("Frame_Mode_6_Graph1"), parent) {
    QPalette p = palette();
    p.setColor(QPalette::Window, ws::kViewColor);
    setPalette(p);

    for (std::size_t s = 0; s < slots_.size(); ++s) {
        slots_[s].title = QString::fromUtf8(Looks()[s].title);
        slots_[s].color = Looks()[s].color;
        // Reference and channel pressures are drawn at start.
        slots_[s].active = s < Index(kSignalSeries);
    }

    BuildControls();
    BuildChart();

    redrawTimer_.setSingleShot(true);
    redrawTimer_.setInterval(kRedrawDelayMs);
    connect(&redrawTimer_, &QTimer::timeout, this, [this] { Redraw(); });

    sampleTimer.setInterval(kSamplePeriodMs);
    connect(&sampleTimer, &QTimer::timeout, this, [this] { TakeSample(); });
    clockMs = [clock = std::make_shared<QElapsedTimer>()] {
        if (!clock->isValid()) clock->start();
        return clock->elapsed();
    };
    wallClock = [] { return QDateTime::currentDateTime(); };
    sampleTimer.start();

    UpdateSeriesLabels();
    Redraw();
}

GraphView::~GraphView() = default;

void GraphView::BuildControls() {
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    auto makePanel = [this, top](const char* name, const QString& caption, int width) {
        auto* panel = new ws::ButtonPanel(caption, this);
        panel->setObjectName(QString::fromLatin1(name));
        panel->setFixedSize(width, 26);
        top->addWidget(panel);
        return panel;
    };
    pressureSwitch = makePanel("pn_sw_P", QStringLiteral("Давление"), 110);
    signalSwitch = makePanel("pn_sw_I", QStringLiteral("Ток"), 110);
    errorSwitch = makePanel("pn_sw_E", QStringLiteral("Погрешность"), 110);
    for (auto* sw : {pressureSwitch, signalSwitch, errorSwitch}) {
        connect(sw, &ws::ButtonPanel::pressed, this, [this, sw] { SelectQuantity(sw); });
    }
    top->addSpacing(12);
    for (int i = 0; i < kGraphChannels; ++i) {
        const QByteArray name = "pn_" + QByteArray::number(i + 1);
        auto* toggle = makePanel(name.constData(), QString::number(i + 1), 30);
        toggle->setProperty(kTagProperty, i);
        channelToggles[Index(i)] = toggle;
    }
    // The third letter is a Latin "a", as the operators have always seen it.
    referenceToggle = makePanel("pn_E", QStringLiteral("Этaлон"), 70);
    referenceToggle->setProperty(kTagProperty, 4);
    for (auto* toggle : {channelToggles[0], channelToggles[1], channelToggles[2], channelToggles[3],
                         referenceToggle}) {
        connect(toggle, &ws::ButtonPanel::pressed, this, [this, toggle] { ToggleSeries(toggle); });
        SetSelected(toggle, true);
    }
    SetSelected(pressureSwitch, true);
    SetSelected(signalSwitch, false);
    SetSelected(errorSwitch, false);
    top->addStretch(1);

    // The tool bar gets a row of its own so that none of its buttons is
    // pushed into an overflow menu on a narrow window.
    auto* tools = new QHBoxLayout;
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const ToolCommand& command : kToolCommands) {
        if (command.name == nullptr)
            toolBar->addSeparator();
        else
            AddToolButton(QString::fromLatin1(command.name), QString::fromUtf8(command.text),
                          QString::fromUtf8(command.hint));
    }
    toolBar->addSeparator();
    clockTimeAction = toolBar->addAction(QStringLiteral("Время суток"));
    clockTimeAction->setObjectName(QStringLiteral("MGClockTime"));
    clockTimeAction->setToolTip(QStringLiteral("Записывать в таблицу время суток"));
    clockTimeAction->setCheckable(true);
    tools->addWidget(toolBar);
    tools->addStretch(1);

    auto* values = new QHBoxLayout;
    values->setSpacing(16);
    referenceValue = new QLabel(QStringLiteral(" Pэт.="), this);
    referenceValue->setObjectName(QStringLiteral("labEtl"));
    values->addWidget(referenceValue);
    for (int i = 0; i < kGraphChannels; ++i) {
        auto* label = new QLabel(QStringLiteral("P%1=").arg(i + 1), this);
        label->setObjectName(QStringLiteral("labP%1").arg(i + 1));
        channelValues[Index(i)] = label;
        values->addWidget(label);
    }
    values->addStretch(1);
    QFont bold = referenceValue->font();
    bold.setBold(true);
    for (auto* label :
         {referenceValue, channelValues[0], channelValues[1], channelValues[2], channelValues[3]})
        label->setFont(bold);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addLayout(top);
    column->addLayout(tools);
    column->addLayout(values);
}

void GraphView::AddToolButton(const QString& name, const QString& text, const QString& hint) {
    QAction* action = toolBar->addAction(text);
    action->setObjectName(name);
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, [this, name] { RunToolCommand(name); });
}

void GraphView::BuildChart() {
    chart_ = new QChart;
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->setAlignment(Qt::AlignTop);
    chart_->legend()->setVisible(true);
    chart_->setBackgroundBrush(QColor(240, 240, 240));
    chart_->setPlotAreaBackgroundBrush(Qt::white);
    chart_->setPlotAreaBackgroundVisible(true);
    chart_->layout()->setContentsMargins(0, 0, 0, 0);

    axisX_ = new QCategoryAxis;
    axisX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisX_->setTitleText(QStringLiteral("время, мин."));
    // The value axis scales the lines; its numbers are drawn by a category
    // axis over the same range, which can group thousands.
    axisY_ = new QValueAxis;
    axisY_->setVisible(false);
    labelsY_ = new QCategoryAxis;
    labelsY_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);
    chart_->addAxis(labelsY_, Qt::AlignLeft);

    chartView = new QChartView(chart_, this);
    chartView->setObjectName(QStringLiteral("gr"));
    chartView->setRenderHint(QPainter::Antialiasing, true);
    chartView->setMinimumSize(400, 250);
    static_cast<QVBoxLayout*>(layout())->addWidget(chartView, 1);

    for (std::size_t s = 0; s < slots_.size(); ++s) Segment(s, 0);
}

QLineSeries* GraphView::Segment(std::size_t series, std::size_t index) {
    SeriesSlot& slot = slots_[series];
    while (slot.segments.size() <= index) {
        auto* line = new QLineSeries(this);
        const bool first = slot.segments.empty();
        line->setObjectName(first ? QString::fromLatin1(Looks()[series].name)
                                  : QStringLiteral("%1_%2")
                                        .arg(QString::fromLatin1(Looks()[series].name))
                                        .arg(slot.segments.size()));
        line->setName(slot.title);
        QPen pen(slot.color);
        pen.setWidth(2);
        line->setPen(pen);
        line->setPointsVisible(false);
        line->setPointLabelsVisible(false);
        slot.segments.push_back(line);
    }
    return slot.segments[index];
}

void GraphView::PlaceInChart(QLineSeries* line, bool wanted, bool inLegend) {
    const bool placed = line->chart() != nullptr;
    if (placed == wanted) return;
    if (!wanted) {
        // Taken out rather than hidden: the legend then forgets the entry
        // at once instead of keeping an empty place for it.
        chart_->removeSeries(line);
        line->setParent(this);
        return;
    }
    chart_->addSeries(line);
    line->attachAxis(axisX_);
    line->attachAxis(axisY_);
    // Only the first piece of a broken line has a legend entry.
    if (!inLegend) {
        for (QLegendMarker* marker : chart_->legend()->markers(line)) marker->setVisible(false);
    }
}

void GraphView::ShowView(bool show) {
    ViewBase::ShowView(show);
    if (!show) return;
    // The devices under test may have been given another signal type in the
    // set-up since the graph was last shown: the switch names theirs.
    int type = ORVEL_SIGNAL_4_20_MA;
    for (const orvel::TDeviceUnderTest& d : dev_.dut)
        if (d.enabled) {
            type = d.signalType;
            break;
        }
    SetSignalCaption(type);
    ScheduleRedraw();
}

namespace {
// A value the labels beside the chart show; nothing for no value ("NAN"
// told the operator nothing).
QString LabelValue(float value) {
    return std::isnan(GraphValue(value)) ? QString() : ws::FormatGeneral(value);
}

// A current input reads (nearly) nothing when no transmitter is wired to
// it: a live 4-20 mA loop never drops below 3.6 mA, so well under that is an
// open loop. Its signal, and the pressure and error worked out from it, are
// no measurement. A voltage input may read 0 V at a transmitter's zero.
bool NothingConnected(const orvel::TDev& dev, float signal) {
    constexpr float kOpenLoopMa = 0.5f;
    if (std::isnan(signal)) return true;
    return dev.inputMode != ORVEL_INPUT_VOLTAGE && std::fabs(signal) < kOpenLoopMa;
}
}  // namespace

void GraphView::TakeSample() {
    if (dev_.connected == 0) return;
    GraphSample sample;
    sample.fill(std::nanf(""));
    sample[kReferenceSeries] = dev_.referencePressureUnit;
    if (dev_.channelDataValid != 0) {
        const float factor = dev_.unitFactor;
        for (int i = 0; i < kGraphChannels; ++i) {
            const orvel::TChannel& ch = dev_.channels[i];
            if (NothingConnected(dev_, ch.signal)) continue;
            sample[Index(kPressureSeries + i)] = ch.pressureKpa * factor;
            sample[Index(kSignalSeries + i)] = ch.signal;
            sample[Index(kErrorSeries + i)] = ch.deviation;
        }
    }
    AddSample(sample);

    referenceValue->setText(QStringLiteral(" Pэт.=") + LabelValue(dev_.referencePressureUnit));
    for (int i = 0; i < kGraphChannels; ++i) {
        // Nothing connected: no value beside the chart either (its pressure,
        // worked out from no current, would read as the range's -25 %).
        const orvel::TChannel& ch = dev_.channels[i];
        const bool nothing = dev_.channelDataValid == 0 || NothingConnected(dev_, ch.signal);
        channelValues[Index(i)]->setText(QStringLiteral("P%1=").arg(i + 1) +
                                         (nothing ? QString() : LabelValue(ch.pressure)));
    }
}

void GraphView::AddSample(const GraphSample& sample) {
    // A sample sits at the second it was taken: a link outage or a late
    // timer leaves a gap instead of pulling every later sample forward.
    const qint64 now = clockMs();
    if (recordingStartMs_ < 0) {
        recordingStartMs_ = now;
        recordingStartTime_ = wallClock();
    }
    const auto due = static_cast<std::size_t>((now - recordingStartMs_) / kSamplePeriodMs);
    record_.AppendAt(std::max(due, record_.Count()), sample);
    ScheduleRedraw();
}

void GraphView::ClearAllSeries() {
    record_.Clear();
    recordingStartMs_ = -1;
    ScheduleRedraw();
}

void GraphView::SetSignalCaption(int signalType) {
    signalSwitch->setCaption(signalType == ORVEL_SIGNAL_VOLTAGE ? QStringLiteral("Напряжение")
                                                                : QStringLiteral("Ток"));
}

void GraphView::HideChannelSeries() {
    for (auto* w : {channelToggles[0], channelToggles[1], channelToggles[2], channelToggles[3],
                    referenceToggle, pressureSwitch, signalSwitch, errorSwitch})
        w->hide();
    for (auto* label : channelValues) label->hide();
    // With the switches gone the operator cannot bring the reference back
    // nor leave a current or error view, so the graph falls back to the
    // reference alone whatever was selected.
    SetSelected(pressureSwitch, true);
    SetSelected(signalSwitch, false);
    SetSelected(errorSwitch, false);
    SetSelected(referenceToggle, true);
    slots_[Index(kReferenceSeries)].active = true;
    for (int s = kPressureSeries; s < kGraphSeriesCount; ++s) slots_[Index(s)].active = false;
    UpdateSeriesLabels();
    ScheduleRedraw();
}

void GraphView::UpdateSeriesLabels() {
    referenceValue->setVisible(slots_[Index(kReferenceSeries)].active);
    for (int i = 0; i < kGraphChannels; ++i) {
        channelValues[Index(i)]->setVisible(slots_[Index(kPressureSeries + i)].active &&
                                            !channelToggles[Index(i)]->isHidden());
    }
}

bool GraphView::Selected(const ws::ButtonPanel* panel) const {
    return panel->property(kSelectedProperty).toBool();
}

void GraphView::SetSelected(ws::ButtonPanel* panel, bool selected) {
    panel->setProperty(kSelectedProperty, selected);
    panel->setColors(selected ? kSelectedColor : ws::kButtonColor, Qt::white);
}

void GraphView::SelectQuantity(ws::ButtonPanel* sender) {
    const bool pressure = sender == pressureSwitch;
    const bool signal = sender == signalSwitch;
    const bool error = sender == errorSwitch;
    referenceToggle->setVisible(pressure);
    SetSelected(pressureSwitch, pressure);
    SetSelected(signalSwitch, signal);
    SetSelected(errorSwitch, error);
    slots_[Index(kReferenceSeries)].active = pressure && Selected(referenceToggle);
    for (int i = 0; i < kGraphChannels; ++i) {
        const bool on = Selected(channelToggles[Index(i)]);
        slots_[Index(kPressureSeries + i)].active = pressure && on;
        slots_[Index(kSignalSeries + i)].active = signal && on;
        slots_[Index(kErrorSeries + i)].active = error && on;
    }
    UpdateSeriesLabels();
    ScheduleRedraw();
}

void GraphView::ToggleSeries(ws::ButtonPanel* sender) {
    const bool was = Selected(sender);
    SetSelected(sender, !was);
    const int tag = sender->property(kTagProperty).toInt();
    if (tag == 4) {
        slots_[Index(kReferenceSeries)].active = !was;
    } else if (tag >= 0 && tag < kGraphChannels) {
        slots_[Index(kPressureSeries + tag)].active = !was && Selected(pressureSwitch);
        slots_[Index(kSignalSeries + tag)].active = !was && Selected(signalSwitch);
        slots_[Index(kErrorSeries + tag)].active = !was && Selected(errorSwitch);
    }
    UpdateSeriesLabels();
    ScheduleRedraw();
}

void GraphView::RunToolCommand(const QString& name) {
    auto has = [&name](const char* part) { return name.contains(QLatin1String(part)); };
    auto step = [this](AxisScale& scale, AxisStep how) {
        // A step starts from the scale as it is on screen.
        if (scale.automatic) FlushRedraw();
        StepAxis(scale, how);
        ScheduleRedraw();
    };
    if (has("MGClear")) ClearAllSeries();
    if (has("Left")) step(bottom_, AxisStep::Decrease);
    if (has("Right")) step(bottom_, AxisStep::Increase);
    if (has("Up")) step(left_, AxisStep::Increase);
    if (has("Down")) step(left_, AxisStep::Decrease);
    if (has("ZoomXIn")) step(bottom_, AxisStep::ZoomIn);
    if (has("ZoomXOut")) step(bottom_, AxisStep::ZoomOut);
    if (has("ZoomYIn")) step(left_, AxisStep::ZoomIn);
    if (has("ZoomYOut")) step(left_, AxisStep::ZoomOut);
    if (has("NoZoom")) {
        bottom_.automatic = true;
        left_.automatic = true;
        ScheduleRedraw();
    }
    if (has("Print")) {
        if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer_.get(), this);
        if (ws::RunModal(dialog) == QDialog::Accepted) PrintChart(*printer_);
    }
    if (has("Save")) {
        QFileDialog dialog(this, QStringLiteral("Сохранение графика"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Pictures go to the operator's own folder, not to wherever the
        // program happened to be started.
        ws::EnsureFolder(ws::GraphExportsFolder());
        dialog.setDirectory(ws::GraphExportsFolder());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        const QString bmp = QStringLiteral("Рисунок BMP (*.bmp)");
        const QString png = QStringLiteral("Рисунок PNG (*.png)");
        dialog.setNameFilters({bmp, png});
        dialog.setDefaultSuffix(QStringLiteral("bmp"));
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, png](const QString& f) {
            dialog.setDefaultSuffix(f == png ? QStringLiteral("png") : QStringLiteral("bmp"));
        });
        if (ws::RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            const QString picture = dialog.selectedFiles().constFirst();
            // The dialog asked about the picture; the table beside it is
            // somebody's earlier export too.
            const QString table = TablePath(picture);
            if (QFile::exists(table) &&
                ws::AskYesNo(QStringLiteral("Файл %1 уже существует.\nЗаменить?")
                                 .arg(QFileInfo(table).fileName())) != ws::kModalYes)
                return;
            SaveTo(picture);
        }
    }
}

void GraphView::PrintChart(QPrinter& printer) {
    const QPageLayout::Orientation before = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    FlushRedraw();
    {
        QPainter painter;
        if (painter.begin(&printer)) {
            const QRect page = painter.viewport();
            const double scale = std::min(static_cast<double>(page.width()) / chartView->width(),
                                          static_cast<double>(page.height()) / chartView->height());
            painter.scale(scale, scale);
            chartView->render(&painter);
            painter.end();
        }
    }
    printer.setPageOrientation(before);
}

bool GraphView::SaveTo(const QString& picturePath) {
    FlushRedraw();
    QImage picture(chartView->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        chartView->render(&painter);
    }
    const bool png =
        QFileInfo(picturePath).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    if (!picture.save(picturePath, png ? "PNG" : "BMP")) return false;

    const QString textPath = TablePath(picturePath);
    QFile::remove(textPath);
    WriteTable(textPath);
    return true;
}

QString GraphView::ValueAxisTitle() const {
    if (Selected(errorSwitch)) return QStringLiteral("погрешность, %");
    if (Selected(signalSwitch)) {
        // The switch names the signal the devices under test give.
        return signalSwitch->caption() == QStringLiteral("Напряжение")
                   ? QStringLiteral("напряжение, В")
                   : QStringLiteral("ток, мА");
    }
    return QStringLiteral("давление, ") + DisplayUnitName(dev_.unitIndex);
}

void GraphView::WriteTable(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    const QString tab = QStringLiteral("\t");
    const QString lineEnd = QStringLiteral("\r\n");
    const bool clockTime = clockTimeAction->isChecked();
    QString text = QStringLiteral(" Время\t");
    if (clockTime) text += QStringLiteral(" Время суток\t");
    text += QStringLiteral(
                " Эталон\t P1\t P2\t P3\t P4\t I1\t I2\t I3\t I4\t Err1\t Err2\t Err3\t Err4") +
            lineEnd + lineEnd;
    text.reserve(static_cast<qsizetype>(record_.Count()) * 120);
    for (std::size_t j = 0; j < record_.Count(); ++j) {
        text += QString::fromLatin1(PointLabel(j).c_str()) + tab;
        if (clockTime) {
            // Sample j was taken j seconds after the first one.
            const QDateTime taken =
                recordingStartTime_.addMSecs(static_cast<qint64>(j) * kSamplePeriodMs);
            text += taken.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + tab;
        }
        for (int s = 0; s < kGraphSeriesCount; ++s) {
            const float v = record_.Value(s, j);
            // A gap (no value, or no link) is an empty cell: a 0.000 would
            // read as a measured zero.
            if (!std::isnan(v)) text += ws::FormatValue(v, 3);
            text += tab;
        }
        text += lineEnd;
    }
    file.write(ws::EncodeFileText(text));
}

void GraphView::ScheduleRedraw() {
    if (!redrawTimer_.isActive()) redrawTimer_.start();
}

void GraphView::FlushRedraw() {
    redrawTimer_.stop();
    Redraw();
    // The chart lays out its legend on a posted event; a picture or a print
    // taken right now must not show the legend of the previous selection.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

AxisScale GraphView::ShownBottom() const {
    if (!bottom_.automatic) return bottom_;
    const double last = record_.Count() > 1 ? static_cast<double>(record_.Count() - 1) : 1.0;
    return {true, 0.0, last};
}

AxisScale GraphView::ShownLeft() const {
    if (!left_.automatic) return left_;
    bool any = false;
    float low = 0.0f;
    float high = 0.0f;
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        float lo = 0.0f;
        float hi = 0.0f;
        if (!slots_[s].active || !record_.Extremes(static_cast<int>(s), lo, hi)) continue;
        low = any ? std::min(low, lo) : lo;
        high = any ? std::max(high, hi) : hi;
        any = true;
    }
    if (!any) return {true, 0.0, 1.0};
    if (high - low < 1e-6f * std::max(1.0f, std::fabs(high))) {
        const double pad = std::max(1e-3, std::fabs(static_cast<double>(high)) * 0.01);
        return {true, low - pad, high + pad};
    }
    return {true, low, high};
}

void GraphView::Redraw() {
    ++redraws_;
    const AxisScale x = ShownBottom();
    const AxisScale y = ShownLeft();
    axisX_->setRange(x.min, x.max);
    ShowTimeLabels(x.min, x.max);
    axisY_->setRange(y.min, y.max);
    if (y.automatic) axisY_->applyNiceNumbers();
    bottom_ = {x.automatic, x.min, x.max};
    left_ = {y.automatic, axisY_->min(), axisY_->max()};
    ShowValueLabels();
    labelsY_->setTitleText(ValueAxisTitle());
    // New labels may change the plot's width, which the reduction below
    // needs now.
    chart_->layout()->activate();

    int columns = static_cast<int>(chart_->plotArea().width());
    if (columns < 50) columns = std::max(chartView->width() - 80, 400);
    // When the selection changed, every line leaves the chart and the
    // active ones join again in series order, so the legend keeps the order
    // of the series whatever the operator toggled.
    unsigned activeMask = 0;
    for (std::size_t s = 0; s < slots_.size(); ++s) activeMask |= slots_[s].active ? 1u << s : 0u;
    if (activeMask != drawnMask_) {
        for (SeriesSlot& slot : slots_) {
            for (QLineSeries* line : slot.segments) PlaceInChart(line, false, false);
        }
        drawnMask_ = activeMask;
    }
    const double firstX = std::max(0.0, std::floor(x.min));
    const double lastX = std::ceil(x.max);
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        if (lastX < 0.0 || !slots_[s].active) {
            DrawSeries(s, 1, 0, columns);
        } else {
            DrawSeries(s, static_cast<std::size_t>(firstX), static_cast<std::size_t>(lastX),
                       columns);
        }
    }
}

void GraphView::DrawSeries(std::size_t series, std::size_t first, std::size_t last, int columns) {
    SeriesSlot& slot = slots_[series];
    scratch_.clear();
    // One more sample on each side so the line runs to the plot's edges.
    if (slot.active && first <= last) {
        DecimateSeries(record_, static_cast<int>(series), first > 0 ? first - 1 : 0, last + 1,
                       columns, scratch_);
    }
    std::size_t used = 0;
    QList<QPointF> piece;
    auto flush = [&] {
        Segment(series, used)->replace(piece);
        piece.clear();
        ++used;
    };
    for (const PlotPoint& point : scratch_) {
        if (std::isnan(point.y)) {
            flush();
        } else {
            piece.append(QPointF(point.x, point.y));
        }
    }
    if (!piece.isEmpty() || used == 0) flush();
    for (std::size_t i = used; i < slot.segments.size(); ++i) {
        if (slot.segments[i]->count() != 0) slot.segments[i]->clear();
    }
    for (std::size_t i = 0; i < slot.segments.size(); ++i) {
        // Spare pieces leave the chart; the first stays while the series is
        // active so that its legend entry shows even before any point.
        PlaceInChart(slot.segments[i], slot.active && (i == 0 || i < used), i == 0);
    }
}

void GraphView::ShowTimeLabels(double min, double max) {
    for (const QString& label : axisX_->categoriesLabels()) axisX_->remove(label);
    axisX_->setStartValue(min);
    const double span = max - min;
    int step = kTimeSteps.back();
    for (int candidate : kTimeSteps) {
        if (candidate * kTimeTicks >= span) {
            step = candidate;
            break;
        }
    }
    double tick = std::max(0.0, std::ceil(min / step) * step);
    for (; tick <= max; tick += step) {
        axisX_->append(QString::fromLatin1(PointLabel(static_cast<std::size_t>(tick)).c_str()),
                       tick);
    }
}

void GraphView::ShowValueLabels() {
    for (const QString& label : labelsY_->categoriesLabels()) labelsY_->remove(label);
    const double min = axisY_->min();
    const double max = axisY_->max();
    labelsY_->setRange(min, max);
    labelsY_->setStartValue(min);
    const int ticks = std::max(2, axisY_->tickCount());
    const double step = (max - min) / (ticks - 1);
    for (int i = 0; i < ticks; ++i) {
        // Category labels must differ; rounding could make two equal.
        const QString label = QString::fromStdString(AxisValueLabel(min + i * step));
        if (!labelsY_->categoriesLabels().contains(label)) labelsY_->append(label, min + i * step);
    }
}

int GraphView::DrawnSegments(int series) const {
    const SeriesSlot& slot = slots_[Index(series)];
    if (!slot.active) return 0;
    int n = 0;
    for (const QLineSeries* line : slot.segments)
        n += line->chart() != nullptr && line->count() > 0 ? 1 : 0;
    return n;
}

int GraphView::DrawnPoints(int series) const {
    const SeriesSlot& slot = slots_[Index(series)];
    if (!slot.active) return 0;
    int n = 0;
    for (const QLineSeries* line : slot.segments)
        n += line->chart() != nullptr ? static_cast<int>(line->count()) : 0;
    return n;
}

}  // namespace arm
