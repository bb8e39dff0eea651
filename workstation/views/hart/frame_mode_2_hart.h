// The HART workspace (mode "HART"): the search and parameter frame on top,
// and below it two tab-like captions that switch between the current output
// frame ("Токовый выход") and the sensor trim frame ("Сенсор").
//
// The container shows the library's HART errors once each and hands every
// notification to its three frames (parameters, current output, sensor).
#ifndef ARM_VIEWS_HART_FRAME_MODE_2_HART_H
#define ARM_VIEWS_HART_FRAME_MODE_2_HART_H

#include "frame_mode_2_1_hart.h"
#include "frame_mode_2_2_hart.h"
#include "frame_mode_2_3_hart.h"
#include "view_frame.h"

class QLabel;

namespace arm {

class TFrame_Mode_2_HART : public TViewFrame {
    Q_OBJECT
  public:
    TFrame_Mode_2_HART(const ViewContext& context, QWidget* parent);

    void OnLibraryEvent(int kind, int detail, intptr_t value) override;

    // The clicked caption selects its panel.
    void Type_Click(QLabel* caption);
    // The same as the current trim button.
    void Frame_Mode_2_2_HART1Label2Click();

    TFrame_Mode_2_1_HART* Frame_Mode_2_1_HART1;
    TFrame_Mode_2_2_HART* Frame_Mode_2_2_HART1;
    TFrame_Mode_2_3_HART* Frame_Mode_2_3_HART1;
    QLabel* StaticText_I;
    QLabel* StaticText_Sens;
    QFrame* pn_I;
    QFrame* pn_S;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace arm

#endif
