/*
 * Builds the two port menus and turns what is picked in them into connection requests and fields
 * of the device record. Both lists are filled from the ports the link library reports. A pick in
 * the calibrator menu emits connectRequested at once, while a pick in the module menu is only
 * remembered in modulePortChoice_ until the module switch is turned on. RestoreChecks has to run
 * before ConnectToCheckedPorts, which acts on whatever check marks it finds.
 */
#include "port_menus.h"

#include <QSignalBlocker>

#include "com_port_menu.h"
#include "program_settings.h"
#include "support/form_state.h"

namespace arm {

PortMenus::PortMenus(WorkstationContext& context, QWidget* window, AlertMenuBar* bar)
    : QObject(window), context_(context) {
    calibratorPorts = new QMenu("  COM-порт  ", window);
    calibratorPorts->setObjectName("COMselect");
    connect(calibratorPorts, &QMenu::triggered, this, &PortMenus::ItemChosen);
    bar->addMenu(calibratorPorts);

    moduleMenu = new QMenu("  Внешний Tulm ", window);
    moduleMenu->setObjectName("menuExtTulm");
    modulePorts = new QMenu("COM-порт", window);
    modulePorts->setObjectName("menuExtTulm_port");
    connect(modulePorts, &QMenu::triggered, this, &PortMenus::ItemChosen);
    moduleMenu->addMenu(modulePorts);
    moduleSwitch = moduleMenu->addAction("ПОДКЛЮЧИТЬ");
    moduleSwitch->setObjectName("menuExtTulm_isOn");
    moduleSwitch->setCheckable(true);
    connect(moduleSwitch, &QAction::triggered, this, &PortMenus::ModuleSwitchToggled);
    connect(moduleMenu, &QMenu::aboutToShow, this, &PortMenus::UpdateModuleSwitch);
    bar->addMenu(moduleMenu);
    moduleMenu->menuAction()->setVisible(false);
    // Drawn in red while the module is the pressure source.
    bar->SetAlertItem(moduleMenu->menuAction(), [this] {
        const orvel::TDev* dev = context_.Dev();
        return dev && dev->pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE;
    });
}

std::vector<ComPortInfo> PortMenus::CurrentPorts() const {
    // The simulated bench is attached inside the library, which lists it.
    return ListComPorts(context_.link);
}

void PortMenus::PortsChanged() {
    FillCalibratorPorts();
    const orvel::TDev* dev = context_.Dev();
    if (context_.isBrask && dev && dev->connected != 0) FillModulePorts();
}

void PortMenus::FillCalibratorPorts() {
    FillComPortMenu(calibratorPorts, true, CurrentPorts());
}

// Puts the mark back on the remembered port after each fill. If that port is absent nothing is
// checked here, but modulePortChoice_ keeps its number, so the mark returns once the port is
// listed again. setChecked does not emit triggered, so ItemChosen does not run.
void PortMenus::FillModulePorts() {
    FillComPortMenu(modulePorts, false, CurrentPorts());
    for (QAction* item : PortItems(modulePorts))
        if (PortItemTag(item) == modulePortChoice_) item->setChecked(true);
}

void PortMenus::RestoreChecks(ws::IniFile& ini) {
    // While these blockers live, neither menu can emit triggered, so restoring a mark cannot reach
    // ItemChosen and start a connection.
    const QSignalBlocker quietPorts(calibratorPorts);
    const QSignalBlocker quietModule(modulePorts);
    ws::SaveLoadComponent(ini, ws::kLoadState, calibratorPorts);
    if (context_.isBrask) ws::SaveLoadComponent(ini, ws::kLoadState, modulePorts);
    // The module's menu is empty until a calibrator connects; the port
    // remembered for it is taken up then.
    modulePortChoice_ = ReadCheckedModulePort(ini);
}

void PortMenus::SaveChecks(ws::IniFile& ini) const {
    ws::SaveLoadComponent(ini, ws::kSaveState, calibratorPorts);
    ws::SaveLoadComponent(ini, ws::kSaveState, modulePorts);
}

void PortMenus::ConnectToCheckedPorts() {
    for (QAction* item : PortItems(calibratorPorts))
        if (item->isChecked()) emit connectRequested(PortItemTag(item));
}

void PortMenus::EnsureOnePortChecked() {
    // The arm:: prefix is needed: the bare name would find this member, which takes no argument.
    arm::EnsureOnePortChecked(calibratorPorts);
}

void PortMenus::ChooseCalibratorPort(int port) {
    // Triggering takes the same path as a click, through ItemChosen, so the mark moves and
    // connectRequested follows. A port that is not listed does nothing.
    for (QAction* item : PortItems(calibratorPorts))
        if (PortItemTag(item) == port) item->trigger();
}

void PortMenus::OfferModulePort(int port) {
    // Zero means no choice yet, and the first one stays: offered 5 and then 7, the choice remains
    // 5.
    if (port != 0 && modulePortChoice_ == 0) modulePortChoice_ = port;
}

void PortMenus::ItemChosen(QAction* item) {
    auto* submenu = qobject_cast<QMenu*>(item ? item->parent() : nullptr);
    if (!submenu || !PortItems(submenu).contains(item)) return;
    // The toolkit toggles a checkable item before this runs; a click on the
    // checked item leaves it checked.
    CheckOnlyItem(submenu, item);
    if (submenu == calibratorPorts) emit connectRequested(PortItemTag(item));
    if (submenu == modulePorts) modulePortChoice_ = PortItemTag(item);
}

void PortMenus::UpdateModuleSwitch() {
    const orvel::TDev* dev = context_.Dev();
    const bool present = dev && dev->connected != 0;
    // A switch that is already on stays available after the calibrator has gone, so that it can be
    // turned off, provided a module port is checked.
    if (present || moduleSwitch->isChecked()) {
        bool anyChecked = false;
        for (QAction* item : PortItems(modulePorts)) anyChecked |= item->isChecked();
        moduleSwitch->setEnabled(anyChecked);
    } else {
        moduleSwitch->setEnabled(false);
    }
}

void PortMenus::ModuleSwitchToggled() {
    orvel::TDev* dev = context_.Dev();
    if (!dev) return;
    // The toolkit has already toggled the check mark.
    const bool on = moduleSwitch->isChecked();
    moduleSwitch->setText(on ? "ОТКЛЮЧИТЬ" : "ПОДКЛЮЧИТЬ");
    if (on) {
        for (QAction* item : PortItems(modulePorts))
            if (item->isChecked()) dev->extComPort = PortItemTag(item);
    }
    dev->pressureSource = on ? ORVEL_SOURCE_EXTERNAL_MODULE : ORVEL_SOURCE_AUTOMATIC;
    // Identified anew when it is switched on again.
    if (!on) dev->extIdentified = 0;
    // Emitted last, so that receivers find the record already updated: with COM4 checked,
    // switching on has set extComPort to 4 and the source to the external module.
    emit moduleSwitched(on);
}

}  // namespace arm
