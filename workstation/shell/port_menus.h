// The port menus of the main window: "COM-порт", the calibrator's port
// (choosing one starts a connection there, "Все доступные" searches every
// port), and for a Brask "Внешний Tulm", the external reference module's
// port and its switch. The menus belong to the window itself: their items'
// check marks are kept in the settings under the window's name and the
// menu's (_FormMain_COMselect_, _FormMain_menuExtTulm_port_).
#ifndef ARM_SHELL_PORT_MENUS_H
#define ARM_SHELL_PORT_MENUS_H

#include <QAction>
#include <QMenu>
#include <QObject>
#include <vector>

#include "alert_menu_bar.h"
#include "port_list.h"
#include "support/ini_file.h"
#include "workstation_context.h"

namespace arm {

class PortMenus : public QObject {
    Q_OBJECT
  public:
    // Adds the menus to `bar`; `window` owns them. The library is bound.
    PortMenus(WorkstationContext& context, QWidget* window, AlertMenuBar* bar);

    QMenu* calibratorPorts = nullptr;  // COMselect
    QMenu* moduleMenu = nullptr;       // menuExtTulm
    QMenu* modulePorts = nullptr;      // menuExtTulm_port
    QAction* moduleSwitch = nullptr;  // menuExtTulm_isOn, "ПОДКЛЮЧИТЬ"/"ОТКЛЮЧИТЬ"

    // The system's ports and the simulated ones.
    std::vector<ComPortInfo> CurrentPorts() const;

    // Ports may have come or gone: the menus list what is there now.
    void PortsChanged();
    void FillCalibratorPorts();
    // Rebuilds the module's port menu, keeping the chosen port.
    void FillModulePorts();

    // The check marks from the settings. Restoring only sets them: no
    // connection is started as a side effect of a restored item.
    void RestoreChecks(ws::IniFile& ini);
    void SaveChecks(ws::IniFile& ini) const;

    // Asks for a connection on every checked calibrator port item.
    void ConnectToCheckedPorts();
    // Leaves exactly one calibrator port checked ("Все доступные" when none
    // was); no connection is asked for.
    void EnsureOnePortChecked();
    // Chooses the calibrator's port as the operator would.
    void ChooseCalibratorPort(int port);
    // Offers `port` for the module unless the operator chose one.
    void OfferModulePort(int port);

  signals:
    // A connection on the calibrator's port `port` (0: search every port).
    void connectRequested(int port);
    // The module was switched on or off as the pressure source; the record
    // says so already.
    void moduleSwitched(bool on);

  private:
    void ItemChosen(QAction* item);
    // The switch is offered once a module port is chosen.
    void UpdateModuleSwitch();
    void ModuleSwitchToggled();

    WorkstationContext& context_;
    // The module's port as the operator chose it (0: none). Its menu is
    // rebuilt at every connection; the choice survives that.
    int modulePortChoice_ = 0;
};

}  // namespace arm

#endif
