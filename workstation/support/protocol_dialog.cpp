/*
 * Builds a small non-modal window from one label and three buttons, and keeps the last reported
 * path and message. ShowWritten stores both before showing the window, because the button handlers
 * read them only when pressed. Both opening buttons go through Open, which calls the replaceable
 * openUrl hook and rebuilds the label from the stored message, so failure texts do not pile up.
 */
#include "protocol_dialog.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "button_panel.h"

namespace ws {

ProtocolDialog::ProtocolDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      label_(new QLabel(this)),
      open_(new ButtonPanel(QStringLiteral("Открыть"), this)),
      folder_(new ButtonPanel(QStringLiteral("Открыть папку"), this)),
      close_(new ButtonPanel(QStringLiteral("Закрыть"), this)) {
    setObjectName(QStringLiteral("ProtocolDialog"));
    setWindowTitle(QStringLiteral("Протокол"));
    setMinimumWidth(560);
    QPalette p = palette();
    p.setColor(QPalette::Window, kViewColor);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    label_->setObjectName(QStringLiteral("lab_ProtocolWritten"));
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = label_->font();
    font.setPixelSize(15);
    label_->setFont(font);
    open_->setObjectName(QStringLiteral("pn_OpenProtocol"));
    folder_->setObjectName(QStringLiteral("pn_OpenFolder"));
    close_->setObjectName(QStringLiteral("pn_Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (ButtonPanel* b : {open_, folder_, close_}) {
        b->setFixedSize(150, 36);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_, 1);
    layout->addLayout(buttons);
    connect(open_, &ButtonPanel::pressed, this, [this] {
        Open(reportPath_, QStringLiteral("Не удалось открыть протокол: на этом компьютере нет "
                                         "программы, которая открывает такие файлы."));
    });
    connect(folder_, &ButtonPanel::pressed, this, [this] {
        // The folder comes from the file path alone: for /a/b/x.ods the button opens /a/b.
        Open(QFileInfo(reportPath_).absolutePath(),
             QStringLiteral("Не удалось открыть папку протоколов."));
    });
    connect(close_, &ButtonPanel::pressed, this, &QDialog::accept);
    // The handlers read this member at each press, so an owner may replace it at any time after
    // construction.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void ProtocolDialog::ShowWritten(const QString& reportPath, const QString& pdfPath) {
    reportPath_ = reportPath;
    written_ = QStringLiteral("Протокол записан в файл\n%1").arg(reportPath);
    if (!pdfPath.isEmpty()) written_ += QStringLiteral("\n\nPDF: %1").arg(pdfPath);
    label_->setText(written_);
    // The new text can be longer or shorter than the last one, so the window is fitted to it
    // again.
    adjustSize();
    show();
    raise();
}

QString ProtocolDialog::text() const {
    return label_->text();
}

void ProtocolDialog::Open(const QString& path, const QString& failure) {
    // An empty hook counts as a failure. Success puts the plain message back, which clears a
    // failure left by an earlier press.
    if (openUrl && openUrl(QUrl::fromLocalFile(path))) {
        label_->setText(written_);
        return;
    }
    label_->setText(written_ + QStringLiteral("\n\n") + failure);
}

}  // namespace ws
