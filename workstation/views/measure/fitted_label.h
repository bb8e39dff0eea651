// A label whose text grows and shrinks with the room it is given: the main
// reading of the measurement view, to be read from across the bench on a
// large screen and still whole on a small one.
#ifndef ARM_VIEWS_MEASURE_FITTED_LABEL_H
#define ARM_VIEWS_MEASURE_FITTED_LABEL_H

#include <QLabel>

namespace arm {

class FittedLabel : public QLabel {
  public:
    // `minimumPixels` is the smallest text size it goes down to.
    FittedLabel(const QString& name, int minimumPixels, QWidget* parent);

    // Sets the text and fits it when its length changed.
    void setFittedText(const QString& text);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Fit();

    int minimumPixels_;
};

}  // namespace arm

#endif
