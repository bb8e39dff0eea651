// The upper part of the HART workspace: the search over the calibrator's
// four channels with a button, a progress text and marks per channel, the
// parameters of the selected channel's transmitter, and the operations that
// change it (write, zero trim, reset, factory recovery).
//
// Everything comes from the shared record: the device blocks the search
// fills and the task fields; the view starts the library's HART tasks and
// never talks to a device. Operations that change a transmitter ask the
// operator first (except the write, which the operator has just typed) and
// are reported to the session when they end.
#ifndef ARM_VIEWS_HART_DEVICE_PAGE_H
#define ARM_VIEWS_HART_DEVICE_PAGE_H

#include <array>

#include "hart_operation.h"
#include "hart_rules.h"
#include "view_base.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace orvel {
struct THartDev;
}

namespace ws {
class ButtonPanel;
}

namespace arm {

class HartDevicePage : public ViewBase {
    Q_OBJECT
  public:
    HartDevicePage(const ViewContext& context, QWidget* parent);

    void OnLibraryEvent(int kind, int detail, intptr_t value) override;

    // The operations that change the selected channel's transmitter.
    enum class DeviceOperation { ZeroTrim, Write, Recovery, Reset };

    // Operator actions (mouse down on the buttons and their captions).
    void pnHartSearchClick(bool start);
    void Sel_Ch_Click(int channel);  // 0..3
    // Asks, checks, greys the buttons, hands the library the channel and
    // starts the operation, then follows it to its end.
    void RunOperation(DeviceOperation operation);

    void ShowHartDevice(const orvel::THartDev& block);
    void ClearHartDevice();
    // The parameter column into the record's write request; false (and a
    // message) when a value cannot be written.
    bool StoreWriteRequest();
    void UpdateSearchState();
    void ShowEndOfSearch();

    int SelectedChannel() const { return selected_; }

    std::array<ws::ButtonPanel*, 4> pnCh{};
    std::array<QLabel*, 4> lb_state{};
    std::array<QLabel*, 4> lb_state_On{};
    std::array<QLabel*, 4> lab_BadAdr{};
    QLineEdit* edDevName;
    QComboBox* cbAdr;
    QLineEdit* edSensDiap;
    QLineEdit* edSensSpan;
    QLineEdit* edDiapMin;
    QLineEdit* edDiapMax;
    QComboBox* cdUnits;
    QLineEdit* edSN;
    QLineEdit* edDate;
    QLineEdit* edDempf;
    QComboBox* cbFn;
    ws::ButtonPanel* pnHartSearch;
    ws::ButtonPanel* pnHartStopSearch;
    ws::ButtonPanel* pnSet_0;
    ws::ButtonPanel* pnHartWrite;
    ws::ButtonPanel* pnRepair;
    ws::ButtonPanel* pnHartReset;
    QLabel* lb_Rec;
    QLabel* lab_AttantionAdr;
    QLabel* lab_Attantion_I;

  private:
    void BuildLayout();
    void StartStopSearch(bool start);
    void ColourChannelButtons();
    void WatchOperation(int kind);
    QString SerialOf(int channel) const;
    bool WriteTookEffect() const;

    int selected_ = -1;
    // The channel index the zero trim and reset tasks read through their
    // argument while they run.
    int32_t taskChannel_ = -1;
    int lastNotice_ = 0;
    int lastTask_ = 0;
    hart::OperationWatch operation_;
    hart::WriteRequest request_;  // what the running write asked for
};

}  // namespace arm

#endif
