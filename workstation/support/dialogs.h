// The workstation's two small dialogs, in its own look (background RGB 189,
// 207, 233; dark button panels RGB 73, 86, 119 with white text), centred on
// the main window:
//   MessageDialog (object "ZDialog"): notices and the one confirmation
//     question of the program;
//   VoltageRangeDialog (object "Dialog_u_diap"): lower and upper limit of a
//     voltage input signal.
// Modal runs go through a replaceable runner, so that tests (and scripted
// demonstrations) can answer a dialog without a blocking event loop.
#ifndef WS_SUPPORT_DIALOGS_H
#define WS_SUPPORT_DIALOGS_H

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QLineEdit;

namespace ws {

class ButtonPanel;

// Modal results.
constexpr int kModalYes = 1;  // "Да" / "Применить" (OK)
constexpr int kModalNo = 2;   // "Нет" / "Отмена" (Cancel)

// Runs a dialog modally and returns its result. The default runs the
// dialog's event loop (QDialog::exec). A replacement receives the dialog
// with its result reset to 0 and may press its buttons, close it, or return
// any code; the code it returns is the modal result.
using ModalRunner = std::function<int(QDialog&)>;
// Installs a runner (an empty one restores the default); returns the
// previous one.
ModalRunner SetModalRunner(ModalRunner runner);
int RunModal(QDialog& dialog);

class MessageDialog : public QDialog {
    Q_OBJECT
  public:
    explicit MessageDialog(QWidget* mainWindow = nullptr);

    // Shows the text without blocking: with withYesNo the buttons "Да" and
    // "Нет", otherwise only "Ok". A notice that comes while a question is
    // open gets a window of its own instead of replacing the question.
    void ShowMessageText(const QString& text, bool withYesNo);
    // The same, shown modally; returns the modal result: kModalYes after
    // "Да", kModalNo after "Нет", 0 (Rejected) when the window was closed
    // otherwise. A notice still on screen stays until the operator has read
    // it: the question then comes in a window of its own beside it.
    int AskYesNo(const QString& text, bool withYesNo);

    QString text() const;
    ButtonPanel* yesButton() const { return yes_; }
    ButtonPanel* noButton() const { return no_; }
    ButtonPanel* okButton() const { return ok_; }

    // Mouse down on any of the three buttons.
    void pn_ExitMouseDown(ButtonPanel* sender);

  private:
    void Prepare(const QString& text, bool withYesNo);
    int RunQuestion();
    // Puts this window where it does not cover `other`.
    void PlaceBeside(const QWidget& other);

    QLabel* label_;
    ButtonPanel* yes_;
    ButtonPanel* no_;
    ButtonPanel* ok_;
    bool asking_ = false;
    // Notices that arrive while a question is open.
    QPointer<MessageDialog> noticeBeside_;
};

class VoltageRangeDialog : public QDialog {
    Q_OBJECT
  public:
    explicit VoltageRangeDialog(QWidget* mainWindow = nullptr);

    // Shows the dialog modally; returns its modal result. The limits are
    // valid after kModalYes.
    int Run();
    float lower() const { return lower_; }
    float upper() const { return upper_; }

    QLineEdit* minEdit() const { return edMin_; }
    QLineEdit* maxEdit() const { return edMax_; }
    ButtonPanel* applyButton() const { return apply_; }
    ButtonPanel* cancelButton() const { return cancel_; }

    void pn_YesClick();
    void pn_NoClick();

  private:
    QLineEdit* edMin_;
    QLineEdit* edMax_;
    ButtonPanel* apply_;
    ButtonPanel* cancel_;
    float lower_ = 0.0f;
    float upper_ = 0.0f;
};

// The program's one instance of each dialog, created once at start (after
// the main window) and destroyed with it.
void CreateDialogs(QWidget* mainWindow);
MessageDialog* ZDialog();
VoltageRangeDialog* Dialog_u_diap();

// Shortcuts over ZDialog(); without CreateDialogs a dialog is created on
// first use.
void ShowMessageText(const QString& text, bool withYesNo = false);
int AskYesNo(const QString& text, bool withYesNo = true);

}  // namespace ws

#endif
