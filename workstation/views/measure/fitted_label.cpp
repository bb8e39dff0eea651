#include "fitted_label.h"

#include <QFontMetricsF>
#include <algorithm>

namespace arm {

namespace {
// A reading is fitted as if it had at least this many characters, so that
// the size does not jump between 9.999 and 10.000.
constexpr int kFittedCharacters = 9;
}  // namespace

FittedLabel::FittedLabel(const QString& name, int minimumPixels, QWidget* parent)
    : QLabel(parent), minimumPixels_(minimumPixels) {
    setObjectName(name);
    // The room decides the text's size, not the other way round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void FittedLabel::setFittedText(const QString& text) {
    const bool refit = text.size() != this->text().size();
    setText(text);
    if (refit) Fit();
}

void FittedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void FittedLabel::Fit() {
    // Measured once at 100 px; text size scales linearly. Zeros are the
    // widest characters a reading holds.
    QFont f = font();
    f.setPixelSize(100);
    const QFontMetricsF metrics(f);
    const int characters = std::max<int>(kFittedCharacters, static_cast<int>(text().size()));
    const double widthPer = metrics.horizontalAdvance(QString(characters, '0')) / 100.0;
    const double heightPer = metrics.height() / 100.0;
    const QRect room = contentsRect();
    const int byWidth = static_cast<int>(room.width() * 0.95 / widthPer);
    const int byHeight = static_cast<int>(room.height() * 0.9 / heightPer);
    const int pixels = std::max(minimumPixels_, std::min(byWidth, byHeight));
    if (font().pixelSize() == pixels) return;
    f.setPixelSize(pixels);
    setFont(f);
}

}  // namespace arm
