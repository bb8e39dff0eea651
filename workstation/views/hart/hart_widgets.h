// Small pieces the three HART pages build from: button panels, labels, the
// row-caption edits and the deviation cells.
#ifndef ARM_VIEWS_HART_HART_WIDGETS_H
#define ARM_VIEWS_HART_HART_WIDGETS_H

#include <QColor>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace ws {
class ButtonPanel;
}

namespace arm::hart {

// The frame colour of the header panels and the cells' background.
inline const QColor kCellColor{230, 236, 247};
// The point of the running current check.
inline const QColor kActivePointColor{192, 220, 192};
// The running task's texts.
inline const QColor kInfoColor{0, 128, 128};

// A dark button panel with a white, word-wrapped caption.
ws::ButtonPanel* MakeButton(QWidget* parent, const char* name, const QString& caption, int width,
                            int height = 34);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text,
                  const QColor& color = Qt::black, bool bold = false);
// A read-only edit that never takes the focus: a row caption or a shown value.
QLineEdit* MakeReadOnlyEdit(QWidget* parent, const char* name, const QString& text = QString());
// A flat panel with centred text: grid headers and cells.
QLabel* MakeCell(QWidget* parent, const QString& name, const QString& text, const QColor& color);
void SetCellColor(QLabel* cell, const QColor& color);

}  // namespace arm::hart

#endif
