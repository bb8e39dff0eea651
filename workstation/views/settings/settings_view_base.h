// What the calibrator settings views of both families share: the common
// controls, the read, write and zero-adjustment buttons, the rule that
// enables "Записать" only for the operator's own edits, and the
// external-module line.
//
// The views show the settings and identity blocks of the shared record
// after the link library has read them, write the operator's choices back
// into the settings block and start the read (7), write (8) and zero (18)
// tasks. They never talk to the calibrator themselves.
#ifndef ARM_VIEWS_SETTINGS_SETTINGS_VIEW_BASE_H
#define ARM_VIEWS_SETTINGS_SETTINGS_VIEW_BASE_H

#include <QTimer>
#include <cstdint>
#include <functional>

#include "view_base.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace ws {
class ButtonPanel;
struct ModelInfo;
}  // namespace ws

namespace arm {

// How a settings view reaches the rest of the workstation. Every link may
// be left empty.
struct SettingsViewLinks {
    // The catalog record of the connected model; none while not loaded.
    std::function<const ws::ModelInfo*()> modelInfo;
    // Brask: the set-point edit of the regulation panel shows this text.
    std::function<void(const QString&)> showSetpointText;
    // After a settings write: the graph starts again (ClearAllSeries).
    std::function<void()> restartGraph;
    // Orvel: after a settings read the verification view refreshes its
    // channel limits.
    std::function<void()> refreshChannelLimits;
    // Orvel: the operator picked another pressure source.
    std::function<void(int)> sensorChoiceChanged;
};

class SettingsViewBase : public ViewBase {
    Q_OBJECT
  public:
    static constexpr int kZeroAdjustMs = 13000;

    // Button handlers (mouse down on the panel or its caption).
    void WriteSettings();
    void ReadSettings();
    void AdjustZero();
    void EndZeroAdjustment();

    // Common controls; their objectNames keep the component names the
    // form-state files use (unitCombo is "cbS_Unuts", writeButton
    // "Panel_Set", ...).
    QComboBox* pressureTypeCombo;
    QComboBox* unitCombo;
    QComboBox* decimalsCombo;
    QComboBox* averagingCombo;
    QLineEdit* corridor1Edit;
    QLineEdit* serialEdit;
    QLineEdit* productionDateEdit;
    QLineEdit* firmwareEdit;
    QLineEdit* externalModuleEdit;
    ws::ButtonPanel* writeButton;
    ws::ButtonPanel* readButton;
    ws::ButtonPanel* zeroButton;
    QLabel* zeroHint;
    QTimer zeroTimer;

  protected:
    SettingsViewBase(const ViewContext& context, SettingsViewLinks links, const QString& objectName,
                     QWidget* parent);

    // Family parts.
    virtual void CopyControlsToDev() = 0;
    virtual bool ZeroAllowedByDevice() const = 0;
    virtual bool ZeroClickIgnored() const { return false; }
    virtual bool ReadDisabledByWrite() const = 0;

    // Any change of a control: while connected and while no read or write
    // runs, the operator's change may be written.
    void ControlChanged();
    // Zero adjustment is offered while the device allows it, no adjustment
    // is being timed and the external module is not the source.
    void ApplyZeroRule();
    // The external-module line; with an identified module the set-point
    // bounds follow it.
    void RefreshExtLine();
    const ws::ModelInfo* Model() const;

    // Layout helpers: a caption and a control in the settings or the
    // identity column.
    void AddSetting(const QString& caption, QWidget* control);
    void AddSetting(QLabel* caption, QWidget* control);
    void AddInfo(const QString& caption, QWidget* control);
    QComboBox* MakeCombo(const char* name, const QStringList& items);
    QLineEdit* MakeEdit(const char* name, bool readOnly);
    // Fills controls without counting as the operator's change.
    class Filling {
      public:
        explicit Filling(SettingsViewBase& view) : view_(view) { ++view_.filling_; }
        ~Filling() { --view_.filling_; }
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

      private:
        SettingsViewBase& view_;
    };
    bool IsFilling() const { return filling_ > 0; }
    // Selects the text in a combo box, or nothing when it is not listed.
    static void SelectText(QComboBox* combo, const QString& text);
    static void SelectIndex(QComboBox* combo, int index);

    // Common parts of showing and writing.
    void ShowCommonSettings();
    void CopyCommonControls(bool keepUnitOnNone);

    SettingsViewLinks links_;

  private:
    QGridLayout* settingsGrid_;
    QGridLayout* infoGrid_;
    int filling_ = 0;
};

}  // namespace arm

#endif
