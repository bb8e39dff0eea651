// What the shell and every view share for the whole run: the binding to the
// link library (and through it the shared record), the configured family,
// the current project and the catalog records of the connected model.
#ifndef ARM_SHELL_WORKSTATION_CONTEXT_H
#define ARM_SHELL_WORKSTATION_CONTEXT_H

#include <QString>
#include <cstdint>
#include <memory>

#include "link_binding.h"
#include "orvel/tdev.h"
#include "support/model_catalog.h"
#include "support/view_context.h"

namespace arm {

// The shell's whole state: the binding to the link library (and through it
// the shared record) and the session state the views share.
class WorkstationContext : public SessionState {
  public:
    host::LinkBinding link;

    orvel::TDev* Dev() const { return link.dev; }
    bool Bound() const { return link.dev != nullptr; }

    // Starts a task of the link library; -1 while no library is bound.
    int SetTask(uint32_t code, uint32_t* arg = nullptr) const {
        return link.setTask && link.dev ? link.setTask(code, arg) : -1;
    }
};

}  // namespace arm

#endif
