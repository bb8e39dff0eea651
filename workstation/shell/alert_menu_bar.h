// A menu bar that can draw one item's caption in red: the external reference
// module's menu shows this way that it is the pressure source.
#ifndef ARM_SHELL_ALERT_MENU_BAR_H
#define ARM_SHELL_ALERT_MENU_BAR_H

#include <QMenuBar>
#include <functional>

namespace arm {

class AlertMenuBar : public QMenuBar {
    Q_OBJECT
  public:
    explicit AlertMenuBar(QWidget* parent) : QMenuBar(parent) {}

    // `isAlert` is asked at every paint whether the item is drawn in red.
    void SetAlertItem(QAction* item, std::function<bool()> isAlert);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QAction* alertItem_ = nullptr;
    std::function<bool()> isAlert_;
};

}  // namespace arm

#endif
