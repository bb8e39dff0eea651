#include "frame_mode_3_param.h"

#include <QFileInfo>

#include "file_access.h"
#include "support/form_state.h"
#include "support/ini_file.h"

namespace arm {

int TFrame_Mode_3_Param::LoadSaveProject(bool save) {
    if (!save && !QFileInfo::exists(session_.projectFileName)) {
        // A missing project is not an error: the relative default then
        // yields all defaults when it does not exist either.
        session_.projectFileName = "default.aip";
    }
    const QFileInfo file(session_.projectFileName);
    if (save && file.exists() && FileIsReadOnly(file)) return -1;

    ws::IniFile ini(session_.projectFileName);
    if (save) ControlsToRecord();
    ws::SaveLoadComponent(ini, save ? ws::kSaveState : ws::kLoadState, this);
    LoadSaveOwnSections(ini, save);
    if (save && !ini.UpdateFile()) return -1;
    session_.projectChanged = false;
    ShowProjectFileName();
    return 0;
}

void TFrame_Mode_3_Param::LoadSaveOwnSections(ws::IniFile&, bool) {}

}  // namespace arm
