// The bar under the reference value: a green band around the setpoint and a
// marker where the reference stands (see run::SetpointMarker).
#ifndef ARM_VIEWS_RUN_SETPOINT_BAR_H
#define ARM_VIEWS_RUN_SETPOINT_BAR_H

#include <QWidget>

namespace orvel {
struct TDev;
}

namespace arm {

class SetpointBar : public QWidget {
    Q_OBJECT
  public:
    SetpointBar(const orvel::TDev& dev, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const orvel::TDev& dev_;
};

}  // namespace arm

#endif
