#include "regulation_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "look.h"
#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "support/control_numbers.h"
#include "support/number_format.h"
#include "support/number_keys.h"
#include "support/widget_tree.h"

namespace arm {

namespace {
constexpr std::array<int, 6> kStepTags{100, 10, 1, -1, -10, -100};
constexpr std::array<const char*, 6> kStepCaptions{"+ 0.100", "+ 0.010", "+ 0.001",
                                                   "- 0.001", "- 0.010", "- 0.100"};

void SetBackground(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}
}  // namespace

RegulationPanel::RegulationPanel(const ViewContext& context, QWidget* parent)
    : QFrame(parent), context_(context) {
    setObjectName("Frame_regul_brask1");
    // Two rows, so that the panel fits the view of a 1024 x 768 window: the
    // set-point and the switch, then the steps and the note on the value.
    auto* rows = new QVBoxLayout(this);
    auto* layout = new QHBoxLayout;
    auto* second = new QHBoxLayout;
    rows->addLayout(layout);
    rows->addLayout(second);

    auto* title = new QLabel("Уставка:", this);
    title->setObjectName("lab_Setpoint");
    QFont big = title->font();
    big.setPointSize(16);
    title->setFont(big);
    layout->addWidget(title);

    Edit_P_target = new QLineEdit(this);
    Edit_P_target->setObjectName("Edit_P_target");
    QFont digits = big;
    digits.setBold(true);
    Edit_P_target->setFont(digits);
    Edit_P_target->setFixedWidth(180);
    QPalette ep = Edit_P_target->palette();
    ep.setColor(QPalette::Text, look::ReadableRed());
    ep.setColor(QPalette::Base, Qt::white);
    Edit_P_target->setPalette(ep);
    // Typed and pasted text pass the same number rule; any change the
    // operator makes, a paste too, holds the edit against refreshes.
    ws::InstallNumberKeyFilter(Edit_P_target);
    Edit_P_target->installEventFilter(this);
    connect(Edit_P_target, &QLineEdit::textEdited, this, [this] { SetEdited(true); });
    layout->addWidget(Edit_P_target);

    Panel_UpDown = new QFrame(this);
    Panel_UpDown->setObjectName("Panel_UpDown");
    auto* steps = new QHBoxLayout(Panel_UpDown);
    steps->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < kStepTags.size(); ++i) {
        auto* button = new ws::ButtonPanel(QString::fromUtf8(kStepCaptions[i]), Panel_UpDown);
        button->setObjectName(QString("pn_Step_%1").arg(i + 1));
        const int tag = kStepTags[i];
        button->setProperty("tag", tag);
        button->setFixedSize(72, 40);
        connect(button, &ws::ButtonPanel::clicked, this, [this, tag] { UpDown_Btn_Click(tag); });
        steps->addWidget(button);
        stepButtons[i] = button;
    }
    second->addWidget(Panel_UpDown);

    lab_SetpointNote = new QLabel(this);
    lab_SetpointNote->setObjectName("lab_SetpointNote");
    lab_SetpointNote->setWordWrap(true);
    second->addWidget(lab_SetpointNote, 1);

    // The two switch panels lie at one spot; exactly one is shown.
    auto* switchSpot = new QWidget(this);
    auto* spot = new QGridLayout(switchSpot);
    spot->setContentsMargins(0, 0, 0, 0);
    Panel_SetOn_regul = new ws::ButtonPanel("Включить регулирование", switchSpot);
    Panel_SetOn_regul->setObjectName("Panel_SetOn_regul");
    Panel_SetOn_regul->setColors(look::Dark(), look::Lime());
    Panel_SetOff_regul = new ws::ButtonPanel("Отключить регулирование", switchSpot);
    Panel_SetOff_regul->setObjectName("Panel_SetOff_regul");
    // Red lettering on the slate panel could hardly be read: the switch
    // that stops the regulation is a red panel with white lettering.
    Panel_SetOff_regul->setColors(look::ReadableRed(), Qt::white);
    for (auto* panel : {Panel_SetOn_regul, Panel_SetOff_regul}) {
        panel->setFixedSize(200, 48);
        spot->addWidget(panel, 0, 0);
    }
    connect(Panel_SetOn_regul, &ws::ButtonPanel::clicked, this,
            [this] { SetOnOff_regulClick(true); });
    connect(Panel_SetOff_regul, &ws::ButtonPanel::clicked, this,
            [this] { SetOnOff_regulClick(false); });
    Panel_SetOff_regul->hide();
    layout->addWidget(switchSpot);
    layout->addStretch(1);

    // Nothing can be regulated before a calibrator is present.
    for (QWidget* w :
         {static_cast<QWidget*>(Edit_P_target), static_cast<QWidget*>(Panel_UpDown),
          static_cast<QWidget*>(Panel_SetOn_regul), static_cast<QWidget*>(Panel_SetOff_regul)})
        w->setEnabled(false);
}

void RegulationPanel::SetEdited(bool edited) {
    edited_ = edited;
    SetBackground(Edit_P_target, edited ? look::Yellow() : QColor(Qt::white));
}

void RegulationPanel::OnLibraryEvent(int, int, intptr_t) {
    const orvel::TDev* dev = &context_.dev;
    if (!dev) return;
    const bool present = dev->connected != 0;
    if (!edited_)
        Edit_P_target->setText(ws::FormatValue(dev->setpoint * dev->unitFactor, dev->decimals));
    // The switch shows what the calibrator is asked to do: after venting, a
    // reconnection (which restores the calibrator's own mode) or a lost link
    // "Отключить регулирование" would offer to stop what does not run.
    const bool regulating = present && dev->controllerMode == ORVEL_CONTROLLER_REGULATE;
    Panel_SetOn_regul->setVisible(!regulating);
    Panel_SetOff_regul->setVisible(regulating);
    ws::EnableTree(Panel_SetOff_regul, present);
    ws::EnableTree(Panel_SetOn_regul, present);
    ws::EnableTree(Panel_UpDown, present);
    Edit_P_target->setEnabled(present);
    if (!present) Edit_P_target->clear();
}

bool RegulationPanel::ApplySetpoint() {
    orvel::TDev* dev = &context_.dev;
    // An empty or unreadable edit is no set-point: sending it would regulate
    // to 0.
    if (!Edit_P_target->hasAcceptableInput()) return false;
    const float wanted = ws::EditToFloat(Edit_P_target) * dev->unitFactorInverse;
    dev->setpoint = wanted;
    // The library sends a set-point beyond the range as the range's limit.
    const bool aboveRange = dev->span > 0 && wanted > dev->upperLimit;
    const bool belowRange = dev->span > 0 && wanted < dev->lowerLimit;
    if (aboveRange || belowRange) {
        const float limit = aboveRange ? dev->upperLimit : dev->lowerLimit;
        lab_SetpointNote->setText(
            QString("Уставка вне диапазона калибратора: задано %1")
                .arg(ws::FormatValue(limit * dev->unitFactor, dev->decimals)));
    } else {
        lab_SetpointNote->clear();
    }
    context_.setTask(ORVEL_TASK_MEASURE_SETPOINT, nullptr);
    SetEdited(false);
    return true;
}

void RegulationPanel::UpDown_Btn_Click(int tag) {
    orvel::TDev* dev = &context_.dev;
    // A step from an edit that holds no number starts at the set-point.
    const float base = Edit_P_target->hasAcceptableInput() ? ws::EditToFloat(Edit_P_target)
                                                           : dev->setpoint * dev->unitFactor;
    const float v = base + static_cast<float>(tag) * 0.001f;
    Edit_P_target->setText(ws::FormatValue(v, dev->decimals));
    dev->setpoint = v * dev->unitFactorInverse;
    // Reads the edit again, so the step goes out rounded to the display
    // decimals.
    ApplySetpoint();
}

void RegulationPanel::SetOnOff_regulClick(bool on) {
    orvel::TDev* dev = &context_.dev;
    if (!dev) return;
    Panel_SetOn_regul->setVisible(!on);
    Panel_SetOff_regul->setVisible(on);
    dev->regulationChanged = 1;
    dev->controllerMode = on ? ORVEL_CONTROLLER_REGULATE : ORVEL_CONTROLLER_MEASURE;
    context_.setTask(ORVEL_TASK_MEASURE_SETPOINT, nullptr);
}

bool RegulationPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit_P_target || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // A refused value stays in the edit for the operator to mend.
    if (ApplySetpoint()) setFocus();
    return true;
}

}  // namespace arm
