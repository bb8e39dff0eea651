// The answer to a written protocol, in the program's own look: which file
// was written (and its PDF), with "Открыть" (the desktop's spreadsheet
// program) and "Открыть папку". When the desktop has nothing to open the
// file with, the dialog says so instead of leaving it to standard error.
// It does not block: the bench goes on while it is read.
#ifndef WS_SUPPORT_PROTOCOL_DIALOG_H
#define WS_SUPPORT_PROTOCOL_DIALOG_H

#include <QDialog>
#include <functional>

class QLabel;
class QUrl;

namespace ws {

class ButtonPanel;

class ProtocolDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ProtocolDialog(QWidget* parent = nullptr);

    // Names the written workbook and, when one was written, its PDF, and
    // shows the dialog.
    void ShowWritten(const QString& reportPath, const QString& pdfPath);

    QString text() const;
    ButtonPanel* openButton() const { return open_; }
    ButtonPanel* folderButton() const { return folder_; }
    ButtonPanel* closeButton() const { return close_; }

    // Opens a file or folder; false when nothing on the desktop could. The
    // desktop's own by default.
    std::function<bool(const QUrl& url)> openUrl;

  private:
    void Open(const QString& path, const QString& failure);

    QLabel* label_;
    ButtonPanel* open_;
    ButtonPanel* folder_;
    ButtonPanel* close_;
    QString reportPath_;
    QString written_;
};

}  // namespace ws

#endif
