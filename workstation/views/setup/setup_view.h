// The verification set-up view (mode 3): the devices under test, the
// protocol's document data, the readiness rule and the points, the relay
// test and the methods list, on five panels chosen by tab headers. It owns
// the project file: the whole view is what a project holds. Everything it
// edits goes straight into the shared record, where the run and the report
// read it; the run view gets the rest through the session's set-up link.
#ifndef ARM_VIEWS_SETUP_SETUP_VIEW_H
#define ARM_VIEWS_SETUP_SETUP_VIEW_H

#include <QString>
#include <array>
#include <utility>
#include <vector>

#include "methods_list.h"
#include "model_codes.h"
#include "view_base.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QComboBox;
class QStackedWidget;
class QTableWidget;

namespace ws {
class IniFile;
class ButtonPanel;
class LabeledEdit;
}  // namespace ws

namespace arm {

class DeviceGrid;
class PointList;

class SetupView : public ViewBase {
    Q_OBJECT
  public:
    SetupView(const ViewContext& context, QWidget* parent);
    ~SetupView() override;

    // Loads (save = false) or saves the current project file of the context.
    // 0, or -1 when the file cannot be opened or an existing read-only file
    // would be written.
    int LoadSaveProject(bool save);

    // Grid and point list set-up (end of start-up).
    virtual void InitView();
    // The point list takes its range from the enabled channels.
    virtual void RangeFromChannels();

    void OnLibraryEvent(int kind, int detail, intptr_t value) override;

    // Controls into the record; ends with ValidateParameters.
    void ApplyToDevice();
    // The record into the controls.
    void RefreshFromDevice();
    // Checks the job; shows what is wrong in errorLabel; the parameters-valid
    // flag.
    bool ValidateParameters();
    bool ParametersValid() const { return parametersValid_; }
    // After a committed grid edit of a channel.
    void OnGridEdited(int channel);

    // The five panels, and whether they take input (off during a run).
    void SetSetupEnabled(bool enabled);
    // Shows panel 0..4 as its header would.
    void ShowPanel(int panel);
    int ShownPanel() const;

    // The template chosen: folder (with a trailing separator) and name.
    QString TemplatePath() const;
    // Takes a template file: only an existing .xls or .ods file; false (and
    // a message) otherwise.
    bool SetTemplate(const QString& path);
    // The document fields of the protocol, in the protocol's order.
    std::vector<std::pair<QString, QString>> DocumentPairs() const;
    QString DocumentFor(const QString& deviceName) const;
    // The methods grid into the list, and back.
    void MethodsFromGrid();
    void MethodsToGrid();
    // The file of the methods list in force.
    QString MethodsFileName() const;
    // Reads the ambient meter into the three ambient fields.
    void ReadAmbientConditions();
    // Starts the HART search that fills the grid.
    void ReadHartDevices();
    const param::ModelCodeTable& ModelCodes() const { return modelCodes_; }
    void SetModelCodes(param::ModelCodeTable table) { modelCodes_ = std::move(table); }

    // Tab headers and panels.
    std::array<QLabel*, 5> tabHeaders{};
    std::array<QWidget*, 5> panels{};
    DeviceGrid* deviceGrid = nullptr;
    PointList* pointList = nullptr;
    QCheckBox* cbDoSetToAll = nullptr;
    QLabel* errorLabel = nullptr;
    QLabel* projectFileLabel = nullptr;
    // Document data.
    ws::LabeledEdit* amp_D1_SH_NUM = nullptr;
    ws::LabeledEdit* amp_CD_DATE = nullptr;
    ws::LabeledEdit* amp_CD_ORG = nullptr;
    ws::LabeledEdit* amp_CD_CRT_NUM = nullptr;
    QPlainTextEdit* amp_CD_ADDRESS = nullptr;
    ws::LabeledEdit* amp_CD_VERIF_POS = nullptr;
    ws::LabeledEdit* amp_CD_VERIF = nullptr;
    ws::LabeledEdit* amp_CD_CHEF_POS = nullptr;
    ws::LabeledEdit* amp_CD_CHEF = nullptr;
    ws::LabeledEdit* ed_Orvel_SN = nullptr;
    QPlainTextEdit* CD_ET_AUX_LST = nullptr;
    ws::LabeledEdit* ed_Temp = nullptr;
    ws::LabeledEdit* ed_Hum = nullptr;
    ws::LabeledEdit* ed_AtmPress = nullptr;
    ws::LabeledEdit* ed_IVTM_SN = nullptr;
    ws::ButtonPanel* readAmbientButton = nullptr;
    QRadioButton* primaryVerificationButton = nullptr;
    QRadioButton* rb_IsPeriodic = nullptr;
    QRadioButton* rb_IsCalib = nullptr;
    QComboBox* cb_cDigits = nullptr;
    QLineEdit* edTemplateName = nullptr;
    QLabel* templateFolderLabel = nullptr;
    ws::ButtonPanel* chooseTemplateButton = nullptr;
    ws::ButtonPanel* readHartButton = nullptr;
    // Readiness.
    ws::LabeledEdit* ed_tRdy = nullptr;
    ws::LabeledEdit* ed_d_Rdy = nullptr;
    ws::LabeledEdit* amp_CD_VRCOEFF = nullptr;
    QCheckBox* cbHardMode = nullptr;
    QLabel* strictModeLabel = nullptr;
    // Relay test.
    QCheckBox* cbRelay_1 = nullptr;
    QCheckBox* cbRelay_2 = nullptr;
    QLineEdit* edRelay1_P = nullptr;
    QLineEdit* edRelay2_P = nullptr;
    QLineEdit* edRelay1_Hyst = nullptr;
    QLineEdit* edRelay2_Hyst = nullptr;
    QWidget* relaySpeedPanel = nullptr;
    QLineEdit* edRelay_speed = nullptr;
    QLabel* maxRelaySpeedLabel = nullptr;
    // Methods.
    QTableWidget* methodsGrid = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The view's own sections after the generic control state.
    virtual void LoadSaveOwnSections(ws::IniFile& ini, bool save);
    // Copies the controls into the shared record before a save.
    virtual void ControlsToRecord() { ApplyToDevice(); }
    // Shows the name of the current project file.
    virtual void ShowProjectFileName();

  private:
    QWidget* BuildDevicesPanel();
    QWidget* BuildDocumentPanel();
    QWidget* BuildPointsPanel();
    QWidget* BuildRelayPanel();
    QWidget* BuildMethodsPanel();
    void ConnectChanges();
    void OnDocumentEdited();
    void OnRunSettingEdited();
    void MarkChanged();
    // The record's reference-equipment text from the calibrator field, the
    // external module and the auxiliary equipment list.
    void ApplyReferenceEquipment();
    void RecolourReadiness();
    void TakeFoundHartDevices();
    void ShowTemplate();
    void ChooseTemplate();
    QString SettingsFileName() const;

    QStackedWidget* stack_ = nullptr;
    param::MethodsList methods_;
    param::ModelCodeTable modelCodes_;
    QString templateFolder_;
    QString templateName_;
    bool parametersValid_ = false;
    // Controls are being filled by the program, not typed.
    bool filling_ = false;
};

}  // namespace arm

#endif
