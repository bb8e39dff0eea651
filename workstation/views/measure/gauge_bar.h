// A horizontal bar gauge: integer minimum, maximum and progress, a bar colour
// on a background colour, no text. The scale factor that maps kPa onto the
// integer scale travels with the gauge.
#ifndef ARM_VIEWS_MEASURE_GAUGE_BAR_H
#define ARM_VIEWS_MEASURE_GAUGE_BAR_H

#include <QColor>
#include <QWidget>

#include "gauge_scale.h"

namespace arm {

class GaugeBar : public QWidget {
    Q_OBJECT
  public:
    GaugeBar(const QString& objectName, QWidget* parent);

    void SetScale(const GaugeScale& scale);
    const GaugeScale& Scale() const { return scale_; }
    int Minimum() const { return scale_.minimum; }
    int Maximum() const { return scale_.maximum; }
    int Progress() const { return progress_; }
    void SetProgress(int progress);
    void ToMinimum() { SetProgress(scale_.minimum); }

    QColor BackColor() const { return back_; }
    void SetBackColor(const QColor& color);
    void SetForeColor(const QColor& color);

    QSize sizeHint() const override { return {400, 24}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    GaugeScale scale_;
    int progress_ = 0;
    QColor back_;
    QColor fore_;
};

}  // namespace arm

#endif
