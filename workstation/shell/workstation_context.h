// What the shell and every view share for the whole run: the binding to the
// link library (and through it the shared record), the configured family,
// the current project and the catalog records of the connected model.
#ifndef ARM_SHELL_WORKSTATION_CONTEXT_H
#define ARM_SHELL_WORKSTATION_CONTEXT_H

#include <QString>
#include <cstdint>
#include <memory>

#include "link/frame/tdev.h"
#include "link_binding.h"
#include "support/model_catalog.h"

namespace arm {

enum class Family { Brask = 0, Orvel = 1 };

class WorkstationContext {
public:
    LinkBinding link;

    // Set once from the record after binding; neither while unbound.
    bool isBrask = false;
    bool isOrvel = false;

    // Folder of the program file: settings, default project and library.
    QString programFolder;

    // Full path of the current project file, and whether its data has been
    // edited since it was loaded or saved.
    QString projectFileName;
    bool projectChanged = false;

    // Catalog data of the connected model; reloaded at every settings read,
    // the model record dropped when the link is lost.
    std::unique_ptr<ws::ModelInfo> modelInfo;
    std::unique_ptr<ws::ErrorTable> errorTable;

    orvel::TDev* Dev() const { return link.dev; }
    bool Bound() const { return link.dev != nullptr; }

    // Starts a task of the link library; -1 while no library is bound.
    int SetTask(uint32_t code, uint32_t* arg = nullptr) const {
        return link.setTask && link.dev ? link.setTask(code, arg) : -1;
    }
};

}  // namespace arm

#endif
