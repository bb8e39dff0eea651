/*
 * Joins the device frame with two panels, of which one shows at a time, and relays library
 * notifications to the pages. A press on a caption reaches eventFilter, which calls SelectTab to
 * swap the panels. OnLibraryEvent shows a HART error from the shared record, then calls the pages
 * in a fixed order while the code is still set, and clears it last.
 */
#include "hart_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "orvel/tdev.h"
#include "support/dialogs.h"
#include "support/record_qstring.h"

namespace arm {

namespace {

QLabel* MakeTab(QWidget* parent, const char* name, const QString& caption) {
    auto* tab = new QLabel(caption, parent);
    tab->setObjectName(QString::fromLatin1(name));
    tab->setAlignment(Qt::AlignCenter);
    tab->setFrameShape(QFrame::Panel);
    tab->setLineWidth(2);
    tab->setFixedSize(130, 40);
    tab->setCursor(Qt::PointingHandCursor);
    QFont f = tab->font();
    f.setBold(true);
    tab->setFont(f);
    return tab;
}

QFrame* MakePanel(QWidget* parent, const char* name, QWidget* content) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the page to this layout also reparents it from the view to the panel, so hiding the
    // panel hides the page.
    layout->addWidget(content);
    return panel;
}

// The errors of the HART tasks: a device's refusal (with its response
// text), and the failures of the current check and trim.
bool IsHartError(int code) {
    // A range test: it relies on the HART codes lying between these two constants, so a code added
    // outside the span would be neither shown nor cleared by OnLibraryEvent.
    return code >= ORVEL_ERROR_HART_DEVICE_REFUSED && code <= ORVEL_ERROR_CHANNEL_SELECTION;
}

}  // namespace

HartView::HartView(const ViewContext& context, QWidget* parent)
    : ViewBase(context, QStringLiteral("Frame_Mode_2_HART1"), parent) {
    devicePage = new HartDevicePage(context, this);
    currentTab = MakeTab(this, "StaticText_I", QStringLiteral("Токовый выход"));
    sensorTab = MakeTab(this, "StaticText_Sens", QStringLiteral("Сенсор"));
    for (QLabel* tab : {currentTab, sensorTab}) tab->installEventFilter(this);
    currentOutputPage = new CurrentOutputPage(context, this);
    sensorTrimPage = new SensorTrimPage(context, this);
    currentPanel = MakePanel(this, "pn_I", currentOutputPage);
    sensorPanel = MakePanel(this, "pn_S", sensorTrimPage);

    auto* tabs = new QVBoxLayout;
    tabs->setSpacing(4);
    tabs->addWidget(currentTab);
    tabs->addWidget(sensorTab);
    tabs->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->setContentsMargins(10, 0, 10, 10);
    lower->addLayout(tabs);
    lower->addWidget(currentPanel, 1);
    lower->addWidget(sensorPanel, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(devicePage);
    column->addLayout(lower, 1);
    // Must come last: SelectTab dereferences both captions and both panels. It also hides one of
    // the two panels, which share the row with equal stretch.
    SelectTab(currentTab);
}

bool HartView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == currentTab || watched == sensorTab) {
            SelectTab(static_cast<QLabel*>(watched));
            // Swallows the press, whichever mouse button made it; other events go on to the base
            // class.
            return true;
        }
    }
    return ViewBase::eventFilter(watched, event);
}

void HartView::SelectTab(QLabel* caption) {
    const bool current = caption == currentTab;
    currentPanel->setVisible(current);
    sensorPanel->setVisible(!current);
    currentTab->setFrameShadow(current ? QFrame::Sunken : QFrame::Raised);
    sensorTab->setFrameShadow(current ? QFrame::Raised : QFrame::Sunken);
}

void HartView::OnLibraryEvent(int kind, int detail, intptr_t value) {
    // Copied before the pages run, so the clearing at the end depends on the error that was
    // current on entry, even if a page changes the code meanwhile.
    const int error = dev_.errorCode;
    if (IsHartError(error) && dev_.errorText != nullptr)
        ws::ShowMessageText(ws::LibraryText(dev_.errorText));
    devicePage->OnLibraryEvent(kind, detail, value);
    currentOutputPage->OnLibraryEvent(kind, detail, value);
    sensorTrimPage->OnLibraryEvent(kind, detail, value);
    // Shown once: the code is cleared after the message is passed on. Codes
    // of other views' tasks stay for them.
    if (IsHartError(error)) dev_.errorCode = ORVEL_ERROR_NONE;
}

}  // namespace arm
