/*
 * Rebuilds a QChart from scratch for one drift plot. The old series and axes go first, then the
 * tolerance band, the pass limit lines and the run lines are added in that order, so the runs are
 * drawn over the band. A series has to be in the chart before it can be attached to the axes, and
 * both axes are added ahead of the series.
 */
#include "drift_chart.h"

#include <QAreaSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <cmath>

namespace arm {

namespace {

// From pale to strong blue, so that the order of the runs reads at once.
QColor RunColour(std::size_t index, std::size_t count) {
    // The first run gets 0 and the last 1: three runs give 0, 0.5 and 1, so the saturation goes
    // 0.25, 0.625, 1. A single run takes the strongest shade, and the test also avoids dividing by
    // zero.
    const float t = count <= 1 ? 1.0f : static_cast<float>(index) / static_cast<float>(count - 1);
    return QColor::fromHsvF(0.62f, 0.25f + 0.75f * t, 0.95f - 0.35f * t);
}

}  // namespace

void ShowDriftPlot(QChart& chart, const archive::DriftPlot& plot, const QString& title) {
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        // removeAxis hands ownership back to the caller, so the axis is deleted here;
        // removeAllSeries deletes its series itself.
        delete axis;
    }
    chart.setTitle(title);

    auto* x = new QValueAxis;
    x->setRange(0, 100);
    x->setTickCount(6);
    x->setLabelFormat("%.0f");
    x->setTitleText("Точка, % диапазона");
    auto* y = new QValueAxis;
    // Leaves a quarter of headroom: an error limit of 0.4 gives -0.5 to 0.5. With no limit the
    // axis spans -1 to 1; applyNiceNumbers may then widen the range.
    const double limit = plot.errorLimit > 0 ? plot.errorLimit * 1.25 : 1.0;
    y->setRange(-limit, limit);
    y->setTickCount(9);
    y->applyNiceNumbers();
    y->setLabelFormat("%.2f");
    y->setTitleText("Приведённая погрешность, %");
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);

    if (plot.allowedError > 0) {
        auto* upper = new QLineSeries;
        auto* lower = new QLineSeries;
        for (double p : {0.0, 100.0}) {
            upper->append(p, plot.allowedError);
            lower->append(p, -plot.allowedError);
        }
        auto* band = new QAreaSeries(upper, lower);
        // The area does not own its edges; they go with it.
        upper->setParent(band);
        lower->setParent(band);
        band->setName(QStringLiteral("допуск ±%1").arg(plot.allowedError, 0, 'g', 3));
        band->setColor(QColor(120, 200, 120, 60));
        band->setBorderColor(QColor(60, 150, 60));
        chart.addSeries(band);
        band->attachAxis(x);
        band->attachAxis(y);
    }
    // A point beyond this limit fails the run (allowed error x analysis
    // factor): drawn so that a dashed failing run inside the band reads.
    if (plot.passLimit > 0 && plot.passLimit < plot.allowedError) {
        for (double sign : {1.0, -1.0}) {
            auto* line = new QLineSeries;
            line->append(0, sign * plot.passLimit);
            line->append(100, sign * plot.passLimit);
            line->setPen(QPen(QColor(200, 60, 60), 1.0, Qt::DashLine));
            line->setName(QStringLiteral("годен до ±%1").arg(plot.passLimit, 0, 'g', 3));
            chart.addSeries(line);
            line->attachAxis(x);
            line->attachAxis(y);
            // Both lines carry the same name, so the lower one's legend entry is hidden; its
            // marker exists only once the line is in the chart.
            if (sign < 0) chart.legend()->markers(line).constFirst()->setVisible(false);
        }
    }
    for (std::size_t i = 0; i < plot.series.size(); ++i) {
        const archive::DriftSeries& s = plot.series[i];
        auto* line = new QLineSeries;
        line->setName(s.endedAt.toLocalTime().toString("dd.MM.yy hh:mm"));
        QPen pen(RunColour(i, plot.series.size()));
        // The last series, the newest run, is drawn thicker.
        pen.setWidthF(i + 1 == plot.series.size() ? 3.0 : 2.0);
        if (!s.passed) pen.setStyle(Qt::DashLine);
        line->setPen(pen);
        line->setPointsVisible(true);
        for (const archive::DriftPoint& p : s.points) line->append(p.percent, p.reducedError);
        chart.addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
}

}  // namespace arm
