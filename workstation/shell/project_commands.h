// The project commands of the "Файл" menu: "Открыть проект", "Сохранить
// проект" and "Сохранить проект как". A project (*.aip) holds the
// verification set-up; the set-up view reads and writes it, these commands
// choose the file and say when it could not be read or written.
#ifndef ARM_SHELL_PROJECT_COMMANDS_H
#define ARM_SHELL_PROJECT_COMMANDS_H

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>

#include "setup_view.h"
#include "workstation_context.h"

namespace arm {

class ProjectCommands : public QObject {
    Q_OBJECT
  public:
    // Adds the commands to `fileMenu`; the dialogs belong to `window`.
    ProjectCommands(WorkstationContext& context, QPointer<SetupView> setupView, QWidget* window,
                    QMenu* fileMenu);

    QAction* openAction = nullptr;    // N_OpenProject
    QAction* saveAction = nullptr;    // N_SaveProject
    QAction* saveAsAction = nullptr;  // N_SaveProject_As

    // Test seam: the file chosen in the project dialogs (empty = cancelled).
    std::function<QString(bool save, const QString& title, const QString& folder)> chooseFile;

    // Opens a project the operator picks; something that is not a project is
    // refused and the open one kept.
    void Open();
    // Saves the current project (with none open, asks where); says so and
    // returns false when it could not be written.
    bool Save();
    // Asks for a file and saves there; false when cancelled or not saved.
    bool SaveAs();

  private:
    QString DialogFolder() const;
    // The project file the operator picks; empty when cancelled.
    QString ChooseFile(bool save, const QString& title);

    WorkstationContext& context_;
    QPointer<SetupView> setupView_;
    QWidget* window_;
};

}  // namespace arm

#endif
