/*
 * Shows the program's notices and questions and asks for a voltage range, using one shared
 * instance of each dialog. A notice is shown and control returns at once; a question blocks in
 * RunModal until it is answered. When the message window is already taken, a second one opens
 * beside it. Both dialogs ask through RunModal, so a runner set with SetModalRunner takes the
 * place of exec() everywhere here.
 */
#include "dialogs.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "button_panel.h"
#include "control_numbers.h"
#include "number_keys.h"

namespace ws {

namespace {

// Empty until SetModalRunner fills it, and empty means exec().
ModalRunner& Runner() {
    static ModalRunner runner;
    return runner;
}

void ApplyLook(QDialog* dialog) {
    QPalette p = dialog->palette();
    p.setColor(QPalette::Window, kViewColor);
    p.setColor(QPalette::WindowText, Qt::black);
    dialog->setPalette(p);
    dialog->setAutoFillBackground(true);
}

void CentreOnOwner(QDialog* dialog) {
    const QWidget* owner =
        dialog->parentWidget() != nullptr ? dialog->parentWidget()->window() : nullptr;
    // Without an owner the dialog's position is left alone.
    if (owner == nullptr) return;
    const QRect area = owner->frameGeometry();
    QRect mine = dialog->frameGeometry();
    mine.moveCenter(area.center());
    dialog->move(mine.topLeft());
}

// The QPointer turns null when the dialog is deleted, for instance along with its parent window,
// so ZDialog() then makes a new one instead of returning a dangling pointer.
QPointer<MessageDialog>& MessageInstance() {
    static QPointer<MessageDialog> instance;
    return instance;
}

QPointer<VoltageRangeDialog>& VoltageInstance() {
    static QPointer<VoltageRangeDialog> instance;
    return instance;
}

// A dialog made on first use, without a main window, goes when the program
// quits.
template <typename Dialog>
Dialog* MakeOrphan() {
    auto* dialog = new Dialog(nullptr);
    if (QCoreApplication::instance() != nullptr) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, dialog,
                         &QObject::deleteLater);
    }
    return dialog;
}

}  // namespace

// Hands back the runner it replaces, so that the caller can restore it later.
ModalRunner SetModalRunner(ModalRunner runner) {
    ModalRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

int RunModal(QDialog& dialog) {
    // An answer left from the previous question must not count.
    dialog.setResult(0);
    if (!Runner()) return dialog.exec();
    // The runner's return value is passed on as the answer; the dialog's own result is not
    // consulted.
    return Runner()(dialog);
}

MessageDialog::MessageDialog(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint),
      label_(new QLabel(this)),
      yes_(new ButtonPanel(QStringLiteral("Да"), this)),
      no_(new ButtonPanel(QStringLiteral("Нет"), this)),
      ok_(new ButtonPanel(QStringLiteral("Ok"), this)) {
    setObjectName(QStringLiteral("ZDialog"));
    setFixedSize(480, 219);
    ApplyLook(this);
    label_->setObjectName(QStringLiteral("Label1"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    QFont font = label_->font();
    font.setPixelSize(19);
    label_->setFont(font);
    yes_->setObjectName(QStringLiteral("pn_Yes"));
    no_->setObjectName(QStringLiteral("pn_No"));
    ok_->setObjectName(QStringLiteral("pn_Exit"));
    for (ButtonPanel* b : {yes_, no_, ok_}) {
        b->setFixedSize(120, 36);
        connect(b, &ButtonPanel::pressed, this, [this, b] { pn_ExitMouseDown(b); });
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes_);
    buttons->addWidget(ok_);
    buttons->addWidget(no_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_, 1);
    layout->addLayout(buttons);
}

QString MessageDialog::text() const {
    return label_->text();
}

void MessageDialog::Prepare(const QString& text, bool withYesNo) {
    label_->setText(text);
    yes_->setVisible(withYesNo);
    no_->setVisible(withYesNo);
    ok_->setVisible(!withYesNo);
    CentreOnOwner(this);
}

// While a question is open, the notice goes to a second dialog that is made once and reused, so a
// later notice replaces its text. That dialog is never asking itself, which ends the recursion
// after one step.
void MessageDialog::ShowMessageText(const QString& text, bool withYesNo) {
    if (asking_) {
        // The open question keeps its window and its buttons.
        if (noticeBeside_.isNull()) noticeBeside_ = new MessageDialog(parentWidget());
        noticeBeside_->ShowMessageText(text, withYesNo);
        // Has to follow ShowMessageText, whose Prepare centres the window on the owner.
        noticeBeside_->PlaceBeside(*this);
        return;
    }
    Prepare(text, withYesNo);
    show();
    raise();
}

// A visible window may hold an unread notice or an open question; both stay as they are. The extra
// dialog lives only for this call.
int MessageDialog::AskYesNo(const QString& text, bool withYesNo) {
    if (isVisible()) {
        // Hiding a notice nobody has read would lose it ("Подстройка нуля
        // завершена." gone without trace); the question gets a window of
        // its own beside it.
        MessageDialog beside(parentWidget());
        beside.setWindowTitle(windowTitle());
        beside.Prepare(text, withYesNo);
        beside.PlaceBeside(*this);
        return beside.RunQuestion();
    }
    Prepare(text, withYesNo);
    return RunQuestion();
}

int MessageDialog::RunQuestion() {
    // The modal event loop can deliver calls to ShowMessageText; this flag sends them to the
    // second window.
    asking_ = true;
    const int result = RunModal(*this);
    asking_ = false;
    return result;
}

// Works with frame rectangles, title bar included. If the other frame spans rows 100 to 318, this
// one starts at row 326; if it would not fit on the screen there, even sideways, its bottom row
// becomes 92.
void MessageDialog::PlaceBeside(const QWidget& other) {
    const QRect taken = other.frameGeometry();
    QRect mine = frameGeometry();
    mine.moveTopLeft(taken.bottomLeft() + QPoint(0, 8));
    // Above it when there is no room below on the screen.
    const QScreen* screen = other.screen();
    if (screen != nullptr && !screen->availableGeometry().contains(mine))
        mine.moveBottomLeft(taken.topLeft() - QPoint(0, 8));
    move(mine.topLeft());
}

void MessageDialog::pn_ExitMouseDown(ButtonPanel* sender) {
    if (sender == yes_) {
        done(kModalYes);
    } else if (sender == no_) {
        done(kModalNo);
    } else if (sender == ok_) {
        // Hiding closes a plain notice and also ends a running exec(). The result stays at the 0
        // that RunModal set, so Ok counts as neither yes nor no.
        hide();
    }
}

VoltageRangeDialog::VoltageRangeDialog(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      edMin_(new QLineEdit(QStringLiteral("0"), this)),
      edMax_(new QLineEdit(QStringLiteral("10"), this)),
      apply_(new ButtonPanel(QStringLiteral("Применить"), this)),
      cancel_(new ButtonPanel(QStringLiteral("Отмена"), this)) {
    setObjectName(QStringLiteral("Dialog_u_diap"));
    setWindowTitle(QStringLiteral(" Диапазон входного сигнала"));
    ApplyLook(this);
    edMin_->setObjectName(QStringLiteral("ed_min"));
    edMax_->setObjectName(QStringLiteral("ed_max"));
    apply_->setObjectName(QStringLiteral("pn_Yes"));
    cancel_->setObjectName(QStringLiteral("pn_No"));
    InstallNumberKeyFilter(edMin_);
    InstallNumberKeyFilter(edMax_);
    for (ButtonPanel* b : {apply_, cancel_}) b->setFixedSize(120, 32);
    // Answers on clicked, so a press can be taken back by dragging off the button. The message
    // dialog already acts on pressed.
    connect(apply_, &ButtonPanel::clicked, this, &VoltageRangeDialog::pn_YesClick);
    connect(cancel_, &ButtonPanel::clicked, this, &VoltageRangeDialog::pn_NoClick);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Нижний предел, В"), this), 0, 0);
    grid->addWidget(edMin_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Верхний предел, В"), this), 1, 0);
    grid->addWidget(edMax_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Comes last because the size hint depends on the finished layouts.
    setFixedSize(sizeHint().expandedTo(QSize(320, 140)));
}

int VoltageRangeDialog::Run() {
    // Done on each run, as the owner may have moved since the last one.
    CentreOnOwner(this);
    return RunModal(*this);
}

void VoltageRangeDialog::pn_YesClick() {
    // The limits are stored before done() ends the modal run, so the caller finds them ready when
    // Run() returns.
    lower_ = EditToFloat(edMin_);
    upper_ = EditToFloat(edMax_);
    done(kModalYes);
}

// lower_ and upper_ keep their last applied values, while the edits keep the text typed.
void VoltageRangeDialog::pn_NoClick() {
    done(kModalNo);
}

// Must come before the first use of ZDialog() or Dialog_u_diap() if the dialogs are to belong to
// mainWindow: an instance that already exists is kept, parentless as it is. Repeated calls change
// nothing.
void CreateDialogs(QWidget* mainWindow) {
    if (VoltageInstance().isNull()) VoltageInstance() = new VoltageRangeDialog(mainWindow);
    if (MessageInstance().isNull()) MessageInstance() = new MessageDialog(mainWindow);
}

MessageDialog* ZDialog() {
    if (MessageInstance().isNull()) MessageInstance() = MakeOrphan<MessageDialog>();
    return MessageInstance();
}

VoltageRangeDialog* Dialog_u_diap() {
    if (VoltageInstance().isNull()) VoltageInstance() = MakeOrphan<VoltageRangeDialog>();
    return VoltageInstance();
}

void ShowMessageText(const QString& text, bool withYesNo) {
    ZDialog()->ShowMessageText(text, withYesNo);
}

// With exec() as the runner, events are still processed while this waits, so state read before the
// call may have changed by the time it returns.
int AskYesNo(const QString& text, bool withYesNo) {
    return ZDialog()->AskYesNo(text, withYesNo);
}

}  // namespace ws
