// A panel used as a button: the workstation's buttons are dark panels with
// white text that look pressed while the mouse is down. `pressed` fires on
// mouse down (where the program acts), `clicked` on a release inside.
#ifndef WS_SUPPORT_BUTTON_PANEL_H
#define WS_SUPPORT_BUTTON_PANEL_H

#include <QColor>
#include <QFrame>

class QLabel;

namespace ws {

// The workstation's colours: window, mode column and buttons; views and the
// selected mode.
inline const QColor kButtonColor{73, 86, 119};
inline const QColor kViewColor{189, 207, 233};
// The caption of a panel that cannot be pressed, whatever its colours: the
// silver the program's disabled buttons have always had (the run view's
// list buttons and the valve buttons are documented so to the operators).
inline const QColor kDisabledCaptionColor{192, 192, 192};

class ButtonPanel : public QFrame {
    Q_OBJECT
  public:
    explicit ButtonPanel(const QString& caption = QString(), QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);
    QLabel* captionLabel() const { return label_; }
    // The panel's colour and its caption's while it can be pressed; disabled,
    // the caption is kDisabledCaptionColor. Every disabled panel looks so:
    // no caller paints a disabled look of its own.
    void setColors(const QColor& background, const QColor& text);

    // The press as the program sees it, without a mouse (tests, keyboard).
    void press();

  signals:
    void pressed();
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QLabel* label_;
    bool down_ = false;
};

}  // namespace ws

#endif
