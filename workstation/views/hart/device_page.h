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
    void StartOrStopSearch(bool start);
    void SelectChannel(int channel);  // 0..3
    // Asks, checks, greys the buttons, hands the library the channel and
    // starts the operation, then follows it to its end.
    void RunOperation(DeviceOperation operation);

    void ShowDevice(const orvel::THartDev& block);
    void ClearDevice();
    // The parameter column into the record's write request; false (and a
    // message) when a value cannot be written.
    bool StoreWriteRequest();
    void UpdateSearchState();
    void ShowEndOfSearch();

    int SelectedChannel() const { return selected_; }

    std::array<ws::ButtonPanel*, 4> channelButtons{};
    std::array<QLabel*, 4> searchStates{};
    std::array<QLabel*, 4> connectedMarks{};
    std::array<QLabel*, 4> attentionMarks{};
    QLineEdit* modelEdit;
    QComboBox* addressCombo;
    QLineEdit* sensorLimitsEdit;
    QLineEdit* minimumSpanEdit;
    QLineEdit* lowerRangeEdit;
    QLineEdit* upperRangeEdit;
    QComboBox* unitsCombo;
    QLineEdit* serialEdit;
    QLineEdit* dateEdit;
    QLineEdit* dampingEdit;
    QComboBox* transferCombo;
    ws::ButtonPanel* searchButton;
    ws::ButtonPanel* stopSearchButton;
    ws::ButtonPanel* zeroTrimButton;
    ws::ButtonPanel* writeButton;
    ws::ButtonPanel* recoveryButton;
    ws::ButtonPanel* resetButton;
    QLabel* progressLabel;
    QLabel* addressWarning;
    QLabel* outputWarning;

  private:
    void BuildLayout();
    void SendSearchTask(bool start);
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
