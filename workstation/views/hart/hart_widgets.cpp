/*
 * Builds preconfigured Qt widgets for the HART pages. Callers pass a parent, which owns the new
 * widget, and an object name by which it can be looked up; the returned pointer is for further
 * setup. MakeCell sets its first colour through SetCellColor, the same function that recolours a
 * cell later.
 */
#include "hart_widgets.h"

#include <QLabel>
#include <QLineEdit>

#include "support/button_panel.h"

namespace arm::hart {

ws::ButtonPanel* MakeButton(QWidget* parent, const char* name, const QString& caption, int width,
                            int height) {
    auto* panel = new ws::ButtonPanel(caption, parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->captionLabel()->setWordWrap(true);
    panel->captionLabel()->setAlignment(Qt::AlignCenter);
    panel->setFixedSize(width, height);
    return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QColor& color,
                  bool bold) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QPalette p = label->palette();
    // The palette is a copy, so the change takes effect at setPalette; the other colour roles stay
    // as they were.
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

QLineEdit* MakeReadOnlyEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    // A shown text too long for the box starts at its beginning.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->setCursorPosition(0); });
    return edit;
}

QLabel* MakeCell(QWidget* parent, const QString& name, const QString& text, const QColor& color) {
    auto* cell = new QLabel(text, parent);
    cell->setObjectName(name);
    cell->setAlignment(Qt::AlignCenter);
    cell->setFrameShape(QFrame::Panel);
    cell->setFrameShadow(QFrame::Sunken);
    // Without this a QLabel does not paint its Window colour, and SetCellColor would have no
    // visible effect.
    cell->setAutoFillBackground(true);
    cell->setMinimumSize(80, 26);
    SetCellColor(cell, color);
    return cell;
}

void SetCellColor(QLabel* cell, const QColor& color) {
    QPalette p = cell->palette();
    // An unchanged colour returns early, which spares a palette change and a repaint when the same
    // colour is set repeatedly.
    if (p.color(QPalette::Window) == color) return;
    p.setColor(QPalette::Window, color);
    cell->setPalette(p);
}

}  // namespace arm::hart
