#include "project_commands.h"

#include <QFileDialog>
#include <QFileInfo>

#include "project_file.h"
#include "support/dialogs.h"
#include "support/user_folders.h"

namespace arm {

ProjectCommands::ProjectCommands(WorkstationContext& context, QPointer<SetupView> setupView,
                                 QWidget* window, QMenu* fileMenu)
    : QObject(window), context_(context), setupView_(std::move(setupView)), window_(window) {
    openAction = fileMenu->addAction("Открыть проект", this, &ProjectCommands::Open);
    openAction->setObjectName("N_OpenProject");
    saveAction = fileMenu->addAction("Сохранить проект", this, [this] { Save(); });
    saveAction->setObjectName("N_SaveProject");
    saveAsAction = fileMenu->addAction("Сохранить проект как", this, [this] { SaveAs(); });
    saveAsAction->setObjectName("N_SaveProject_As");
}

QString ProjectCommands::DialogFolder() const {
    // Beside the current project; with none, the operator's projects folder.
    if (!context_.projectFileName.isEmpty())
        return QFileInfo(context_.projectFileName).absolutePath();
    ws::EnsureFolder(ws::ProjectsFolder());
    return ws::ProjectsFolder();
}

QString ProjectCommands::ChooseFile(bool save, const QString& title) {
    const QString folder = DialogFolder();
    if (chooseFile) return chooseFile(save, title, folder);
    QFileDialog dialog(window_, title, folder, "Файлы проектов (*.aip)");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The name the dialog hands back is the one written: a suffix added
    // afterwards would leave the chosen name behind as an empty file where a
    // dialog creates it.
    dialog.setDefaultSuffix("aip");
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (ws::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void ProjectCommands::Open() {
    const QString file = ChooseFile(false, "Открыть проект");
    if (file.isEmpty() || !setupView_) return;
    // Something that is not a project would reset the whole set-up to its
    // defaults: refuse it and keep what is open.
    if (!IsReadableProject(file)) {
        ws::ShowMessageText("Файл " + file +
                            " не удаётся прочитать как проект. Открытый проект не изменён.");
        return;
    }
    const QString previous = context_.projectFileName;
    context_.projectFileName = file;
    // Refused (with its message) when a value is one nobody could type.
    if (setupView_->LoadSaveProject(false) != 0) {
        context_.projectFileName = previous;
        return;
    }
    setupView_->RangeFromChannels();
}

bool ProjectCommands::Save() {
    if (!setupView_) return false;
    // No project open yet: ask where, rather than write into whatever the
    // current directory is.
    if (context_.projectFileName.isEmpty()) return SaveAs();
    if (setupView_->LoadSaveProject(true) == 0) return true;
    ws::ShowMessageText("Проект " + context_.projectFileName + " не сохранён.");
    return false;
}

bool ProjectCommands::SaveAs() {
    QString file = ChooseFile(true, "Сохранить проект как");
    if (file.isEmpty()) return false;
    if (QFileInfo(file).suffix().isEmpty()) file += ".aip";
    // The new name holds only once the file is written: otherwise the
    // settings at close would name a file that does not exist and the next
    // start would fall back to the default project.
    const QString previous = context_.projectFileName;
    context_.projectFileName = file;
    if (Save()) return true;
    context_.projectFileName = previous;
    return false;
}

}  // namespace arm
