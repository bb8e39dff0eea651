// What the shell hands every mode view: the shared record, a task starter
// and the session state of the workstation. A view never sees the binding
// to the library, the main window or another view.
#ifndef WS_SUPPORT_VIEW_CONTEXT_H
#define WS_SUPPORT_VIEW_CONTEXT_H

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "support/model_catalog.h"

namespace orvel {
struct TDev;
}

namespace arm {

// Starts a task of the link library (orvel_api.h's ORVEL_TASK_*): the
// result of SetTask, -1 while no library is bound.
using SetTaskFn = std::function<int32_t(uint32_t code, uint32_t* arg)>;

// What the workstation knows besides the record, for the whole run.
struct SessionState {
    // Set once from the record after binding; neither while unbound.
    bool isBrask = false;
    bool isOrvel = false;

    // Folder of the program file: catalogs, templates, a portable install's
    // settings.
    QString programFolder;

    // Full path of the current project file, and whether its data has been
    // edited since it was loaded or saved.
    QString projectFileName;
    bool projectChanged = false;

    // Catalog data of the connected model; reloaded at every settings read,
    // the model record dropped when the link is lost.
    std::unique_ptr<ws::ModelInfo> modelInfo;
    std::unique_ptr<ws::ErrorTable> errorTable;
};

// A view's whole window on the workstation. The record outlives every view:
// views are created once the library is bound and deleted before it goes.
struct ViewContext {
    orvel::TDev& dev;
    SetTaskFn setTask;
    SessionState& session;
};

}  // namespace arm

#endif
