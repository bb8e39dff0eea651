// The common base of the views that the main window stacks in its client
// area. The main window shows one view at a time and hands every library
// notification to every view in a fixed order.
#ifndef ARM_VIEWS_VIEW_FRAME_H
#define ARM_VIEWS_VIEW_FRAME_H

#include <QFrame>
#include <cstdint>

#include "workstation_context.h"

namespace arm {

class TViewFrame : public QFrame {
    Q_OBJECT
public:
    TViewFrame(WorkstationContext& context, const QString& objectName, QWidget* parent);

    // Brings the view to the front (true) or sends it to the back, and
    // remembers the state.
    virtual void ShowView(bool show);
    bool ViewShown() const { return shown_; }

    // A notification of the link library: kind, detail and value of the
    // message.
    virtual void OnLibraryEvent(int kind, int detail, intptr_t value);

protected:
    WorkstationContext& context_;

private:
    bool shown_ = false;
};

// A view whose content comes later: a frame with its caption.
class TCaptionedViewFrame : public TViewFrame {
    Q_OBJECT
public:
    TCaptionedViewFrame(WorkstationContext& context, const QString& objectName,
                        const QString& caption, QWidget* parent);
};

}  // namespace arm

#endif
