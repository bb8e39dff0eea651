// The verification parameters view (mode 3). It owns the project file: the
// whole view is what a project holds. Its controls come with the
// verification set-up work; the file rules are here already.
#ifndef ARM_VIEWS_FRAME_MODE_3_PARAM_H
#define ARM_VIEWS_FRAME_MODE_3_PARAM_H

#include "view_frame.h"

namespace ws {
class IniFile;
}

namespace arm {

class TFrame_Mode_3_Param : public TCaptionedViewFrame {
    Q_OBJECT
  public:
    TFrame_Mode_3_Param(const ViewContext& context, QWidget* parent)
        : TCaptionedViewFrame(context, "Frame_Mode_3_Param1", "Параметры поверки", parent) {}

    // Loads (save = false) or saves the current project file of the context.
    // 0, or -1 when the file cannot be opened or an existing read-only file
    // would be written.
    int LoadSaveProject(bool save);

    // Grid and point list set-up (end of start-up).
    virtual void InitView() {}
    // The point list takes its range from the enabled channels.
    virtual void RangeFromChannels() {}

  protected:
    // The view's own sections after the generic control state.
    virtual void LoadSaveOwnSections(ws::IniFile& ini, bool save);
    // Copies the controls into the shared record before a save.
    virtual void ControlsToRecord() {}
    // Shows the name of the current project file.
    virtual void ShowProjectFileName() {}
};

}  // namespace arm

#endif
