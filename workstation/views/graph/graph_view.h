// The measurement graph (mode "График"): once a second, while a calibrator
// is present, the reference pressure and - when the measuring-channel
// module delivers values - each channel's pressure, output signal and
// reduced error are recorded and plotted against time. The operator picks
// the quantity and the channels, pans and zooms with the tool bar, prints
// the chart and saves it as a bitmap with a tab-separated table beside it.
//
// The samples live in a GraphRecord; the chart gets only the visible
// stretch, reduced to the plot's pixel width, and is redrawn at most ten
// times a second however fast samples or commands arrive.
#ifndef ARM_VIEWS_GRAPH_GRAPH_VIEW_H
#define ARM_VIEWS_GRAPH_GRAPH_VIEW_H

#include <QDateTime>
#include <QFrame>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "graph_axis.h"
#include "graph_record.h"
#include "view_base.h"

class QAction;
class QChart;
class QChartView;
class QCategoryAxis;
class QLabel;
class QLineSeries;
class QPrinter;
class QToolBar;
class QToolButton;
class QValueAxis;

namespace ws {
class ButtonPanel;
}

namespace arm {

class GraphView : public ViewBase {
    Q_OBJECT
  public:
    GraphView(const ViewContext& context, QWidget* parent = nullptr);
    ~GraphView() override;

    // Shown, the chart catches up with the samples taken while hidden. The
    // graph samples on its own timer; notifications change nothing.
    void ShowView(bool show) override;

    // One sample (the 1 s timer's handler).
    void TakeSample();
    // Removes all points of the 13 series (after a settings write).
    void ClearAllSeries();
    // "Напряжение" for signal type 4 (voltage), "Ток" otherwise.
    void SetSignalCaption(int signalType);
    // A calibrator without measuring channels: only the reference is drawn.
    void HideChannelSeries();
    void UpdateSeriesLabels();

    // Handlers of the quantity switches, the five toggles and the tool bar.
    void SelectQuantity(ws::ButtonPanel* sender);
    void ToggleSeries(ws::ButtonPanel* sender);
    void RunToolCommand(const QString& buttonName);

    // Draws the chart on the printer's page in landscape orientation and
    // gives the printer its previous orientation back.
    void PrintChart(QPrinter& printer);
    // Writes the picture (PNG for a ".png" name, a bitmap otherwise) and
    // the text table beside it (same name, ".txt"). False when the picture
    // could not be written; a text file that cannot be created is skipped
    // silently.
    bool SaveTo(const QString& picturePath);
    // The title of the value axis: the quantity drawn and its unit.
    QString ValueAxisTitle() const;

    // Redraws now instead of at the throttle's next tick.
    void FlushRedraw();

    // What is drawn, for checks and screenshots.
    const GraphRecord& Record() const { return record_; }
    bool SeriesActive(int series) const { return slots_[static_cast<std::size_t>(series)].active; }
    // Number of separate line pieces and of points drawn for the series.
    int DrawnSegments(int series) const;
    int DrawnPoints(int series) const;
    AxisScale BottomAxis() const { return bottom_; }
    AxisScale LeftAxis() const { return left_; }
    QChartView* Chart() const { return chartView; }
    // Redraws done so far, and whether one is waiting for the throttle.
    int RedrawCount() const { return redraws_; }
    bool RedrawPending() const { return redrawTimer_.isActive(); }

    // The controls; their objectNames keep the component names (chartView
    // is "gr", pressureSwitch "pn_sw_P", ...).
    QChartView* chartView;
    ws::ButtonPanel* pressureSwitch;
    ws::ButtonPanel* signalSwitch;
    ws::ButtonPanel* errorSwitch;
    std::array<ws::ButtonPanel*, 4> channelToggles{};  // pn_1 .. pn_4, tags 0..3
    ws::ButtonPanel* referenceToggle;                  // tag 4
    QToolBar* toolBar;
    QLabel* referenceValue;
    std::array<QLabel*, 4> channelValues{};
    QTimer sampleTimer;
    // Checked: the table carries the time of day of every sample besides
    // the minutes (operators' files keep the minutes alone by default).
    QAction* clockTimeAction = nullptr;
    // Milliseconds of a monotonic clock; tests put their own clock here.
    std::function<qint64()> clockMs;
    // The time of day; tests put their own here.
    std::function<QDateTime()> wallClock;

  private:
    struct SeriesSlot {
        QString title;
        QColor color;
        bool active = false;
        std::vector<QLineSeries*> segments;  // the first one carries the legend entry
    };

    void BuildControls();
    void BuildChart();
    void AddToolButton(const QString& name, const QString& text, const QString& hint);
    void AddSample(const GraphSample& sample);
    void ScheduleRedraw();
    void Redraw();
    void DrawSeries(std::size_t series, std::size_t first, std::size_t last, int columns);
    QLineSeries* Segment(std::size_t series, std::size_t index);
    void PlaceInChart(QLineSeries* line, bool wanted, bool inLegend);
    void ShowTimeLabels(double min, double max);
    void ShowValueLabels();
    AxisScale ShownBottom() const;
    AxisScale ShownLeft() const;
    bool Selected(const ws::ButtonPanel* panel) const;
    void SetSelected(ws::ButtonPanel* panel, bool selected);
    void WriteTable(const QString& path) const;

    GraphRecord record_;
    qint64 recordingStartMs_ = -1;  // clock time of sample 0; -1 before it
    QDateTime recordingStartTime_;  // time of day of sample 0
    std::array<SeriesSlot, kGraphSeriesCount> slots_;
    QChart* chart_ = nullptr;
    QCategoryAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    QCategoryAxis* labelsY_ = nullptr;
    AxisScale bottom_;
    AxisScale left_;  // the hidden right axis always follows the left one
    QTimer redrawTimer_;
    std::unique_ptr<QPrinter> printer_;
    std::vector<PlotPoint> scratch_;
    unsigned drawnMask_ = ~0u;  // active series as last drawn
    int redraws_ = 0;
};

}  // namespace arm

#endif
