// A panel used as a button: a bevelled frame that reacts to the mouse and
// shows a press effect. Labels inside it pass their clicks to the panel, so
// a click on the caption acts on the panel.
#ifndef ARM_VIEWS_BUTTON_PANEL_H
#define ARM_VIEWS_BUTTON_PANEL_H

#include <QColor>
#include <QFrame>
#include <QLabel>

namespace arm {

class TButtonPanel : public QFrame {
    Q_OBJECT
public:
    TButtonPanel(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    // The number the handlers dispatch on (the mode of a mode panel, the
    // step of a step button).
    int tag = 0;

    QLabel* Caption() const { return caption_; }
    void SetColors(const QColor& background, const QColor& text);
    void SetCaption(const QString& text);

signals:
    void mouseDown(arm::TButtonPanel* panel);
    void clicked(arm::TButtonPanel* panel);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* caption_;
};

}  // namespace arm

#endif
