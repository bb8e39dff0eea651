#include "frame_mode_3_param.h"

#include <QFileInfo>

#include "file_access.h"
#include "support/form_state.h"
#include "support/ini_file.h"

namespace arm {

int TFrame_Mode_3_Param::LoadSaveProject(bool save) {
    if (!save && !QFileInfo::exists(context_.projectFileName)) {
        // A missing project is not an error: the relative default then
        // yields all defaults when it does not exist either.
        context_.projectFileName = "default.aip";
    }
    const QFileInfo file(context_.projectFileName);
    if (save && file.exists() && FileIsReadOnly(file)) return -1;

    ws::IniFile ini(context_.projectFileName);
    if (save) ControlsToRecord();
    ws::SaveLoadComponent(ini, save ? ws::kSaveState : ws::kLoadState, this);
    LoadSaveOwnSections(ini, save);
    if (save && !ini.UpdateFile()) return -1;
    context_.projectChanged = false;
    ShowProjectFileName();
    return 0;
}

void TFrame_Mode_3_Param::LoadSaveOwnSections(ws::IniFile&, bool) {}

}  // namespace arm
