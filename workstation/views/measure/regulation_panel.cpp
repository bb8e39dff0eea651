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

    setpointEdit = new QLineEdit(this);
    setpointEdit->setObjectName("Edit_P_target");
    QFont digits = big;
    digits.setBold(true);
    setpointEdit->setFont(digits);
    setpointEdit->setFixedWidth(180);
    QPalette ep = setpointEdit->palette();
    ep.setColor(QPalette::Text, look::ReadableRed());
    ep.setColor(QPalette::Base, Qt::white);
    setpointEdit->setPalette(ep);
    // Typed and pasted text pass the same number rule; any change the
    // operator makes, a paste too, holds the edit against refreshes.
    ws::InstallNumberKeyFilter(setpointEdit);
    setpointEdit->installEventFilter(this);
    connect(setpointEdit, &QLineEdit::textEdited, this, [this] { SetEdited(true); });
    layout->addWidget(setpointEdit);

    stepPanel = new QFrame(this);
    stepPanel->setObjectName("Panel_UpDown");
    auto* steps = new QHBoxLayout(stepPanel);
    steps->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < kStepTags.size(); ++i) {
        auto* button = new ws::ButtonPanel(QString::fromUtf8(kStepCaptions[i]), stepPanel);
        button->setObjectName(QString("pn_Step_%1").arg(i + 1));
        const int tag = kStepTags[i];
        button->setProperty("tag", tag);
        button->setFixedSize(72, 40);
        connect(button, &ws::ButtonPanel::clicked, this, [this, tag] { StepSetpoint(tag); });
        steps->addWidget(button);
        stepButtons[i] = button;
    }
    second->addWidget(stepPanel);

    setpointNote = new QLabel(this);
    setpointNote->setObjectName("lab_SetpointNote");
    setpointNote->setWordWrap(true);
    second->addWidget(setpointNote, 1);

    // The two switch panels lie at one spot; exactly one is shown.
    auto* switchSpot = new QWidget(this);
    auto* spot = new QGridLayout(switchSpot);
    spot->setContentsMargins(0, 0, 0, 0);
    regulateButton = new ws::ButtonPanel("Включить регулирование", switchSpot);
    regulateButton->setObjectName("Panel_SetOn_regul");
    regulateButton->setColors(look::Dark(), look::Lime());
    stopRegulationButton = new ws::ButtonPanel("Отключить регулирование", switchSpot);
    stopRegulationButton->setObjectName("Panel_SetOff_regul");
    // Red lettering on the slate panel could hardly be read: the switch
    // that stops the regulation is a red panel with white lettering.
    stopRegulationButton->setColors(look::ReadableRed(), Qt::white);
    for (auto* panel : {regulateButton, stopRegulationButton}) {
        panel->setFixedSize(200, 48);
        spot->addWidget(panel, 0, 0);
    }
    connect(regulateButton, &ws::ButtonPanel::clicked, this, [this] { SwitchRegulation(true); });
    connect(stopRegulationButton, &ws::ButtonPanel::clicked, this,
            [this] { SwitchRegulation(false); });
    stopRegulationButton->hide();
    layout->addWidget(switchSpot);
    layout->addStretch(1);

    // Nothing can be regulated before a calibrator is present.
    for (QWidget* w :
         {static_cast<QWidget*>(setpointEdit), static_cast<QWidget*>(stepPanel),
          static_cast<QWidget*>(regulateButton), static_cast<QWidget*>(stopRegulationButton)})
        w->setEnabled(false);
}

void RegulationPanel::SetEdited(bool edited) {
    edited_ = edited;
    SetBackground(setpointEdit, edited ? look::Yellow() : QColor(Qt::white));
}

void RegulationPanel::OnLibraryEvent(int, int, intptr_t) {
    const orvel::TDev* dev = &context_.dev;
    if (!dev) return;
    const bool present = dev->connected != 0;
    if (!edited_)
        setpointEdit->setText(ws::FormatValue(dev->setpoint * dev->unitFactor, dev->decimals));
    // The switch shows what the calibrator is asked to do: after venting, a
    // reconnection (which restores the calibrator's own mode) or a lost link
    // "Отключить регулирование" would offer to stop what does not run.
    const bool regulating = present && dev->controllerMode == ORVEL_CONTROLLER_REGULATE;
    regulateButton->setVisible(!regulating);
    stopRegulationButton->setVisible(regulating);
    ws::EnableTree(stopRegulationButton, present);
    ws::EnableTree(regulateButton, present);
    ws::EnableTree(stepPanel, present);
    setpointEdit->setEnabled(present);
    if (!present) setpointEdit->clear();
}

bool RegulationPanel::ApplySetpoint() {
    orvel::TDev* dev = &context_.dev;
    // An empty or unreadable edit is no set-point: sending it would regulate
    // to 0.
    if (!setpointEdit->hasAcceptableInput()) return false;
    const float wanted = ws::EditToFloat(setpointEdit) * dev->unitFactorInverse;
    dev->setpoint = wanted;
    // The library sends a set-point beyond the range as the range's limit.
    const bool aboveRange = dev->span > 0 && wanted > dev->upperLimit;
    const bool belowRange = dev->span > 0 && wanted < dev->lowerLimit;
    if (aboveRange || belowRange) {
        const float limit = aboveRange ? dev->upperLimit : dev->lowerLimit;
        setpointNote->setText(QString("Уставка вне диапазона калибратора: задано %1")
                                  .arg(ws::FormatValue(limit * dev->unitFactor, dev->decimals)));
    } else {
        setpointNote->clear();
    }
    context_.setTask(ORVEL_TASK_MEASURE_SETPOINT, nullptr);
    SetEdited(false);
    return true;
}

void RegulationPanel::StepSetpoint(int tag) {
    orvel::TDev* dev = &context_.dev;
    // A step from an edit that holds no number starts at the set-point.
    const float base = setpointEdit->hasAcceptableInput() ? ws::EditToFloat(setpointEdit)
                                                          : dev->setpoint * dev->unitFactor;
    const float v = base + static_cast<float>(tag) * 0.001f;
    setpointEdit->setText(ws::FormatValue(v, dev->decimals));
    dev->setpoint = v * dev->unitFactorInverse;
    // Reads the edit again, so the step goes out rounded to the display
    // decimals.
    ApplySetpoint();
}

void RegulationPanel::SwitchRegulation(bool on) {
    orvel::TDev* dev = &context_.dev;
    if (!dev) return;
    regulateButton->setVisible(!on);
    stopRegulationButton->setVisible(on);
    dev->regulationChanged = 1;
    dev->controllerMode = on ? ORVEL_CONTROLLER_REGULATE : ORVEL_CONTROLLER_MEASURE;
    context_.setTask(ORVEL_TASK_MEASURE_SETPOINT, nullptr);
}

bool RegulationPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != setpointEdit || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // A refused value stays in the edit for the operator to mend.
    if (ApplySetpoint()) setFocus();
    return true;
}

}  // namespace arm
