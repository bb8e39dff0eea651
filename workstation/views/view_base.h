// The one base of the mode views that the main window stacks in its client
// area. The main window keeps its views in one ordered list, shows one at a
// time and hands every library notification to every view in that order.
// A view reads the shared record, starts tasks, and shows and hides itself;
// it never talks to a device and never reaches into another view.
#ifndef ARM_VIEWS_VIEW_BASE_H
#define ARM_VIEWS_VIEW_BASE_H

#include <QFrame>
#include <cstdint>

#include "orvel/orvel_api.h"
#include "support/view_context.h"

namespace arm {

class ViewBase : public QFrame {
    Q_OBJECT
  public:
    ViewBase(const ViewContext& context, const QString& objectName, QWidget* parent);

    // Brings the view to the front (true) or sends it to the back, and
    // remembers the state.
    virtual void ShowView(bool show);
    bool ViewShown() const { return shown_; }

    // A notification of the link library: kind, detail and value of the
    // host message (ORVEL_MSG_*).
    virtual void OnLibraryEvent(int kind, int detail, intptr_t value);

  protected:
    // Starts a library task; -1 when the library refuses it.
    int StartTask(OrvelTask code, uint32_t* arg = nullptr) const;

    orvel::TDev& dev_;
    SetTaskFn setTask_;
    SessionState& session_;

  private:
    bool shown_ = false;
};

}  // namespace arm

#endif
