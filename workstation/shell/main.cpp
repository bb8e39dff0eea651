// arm_brask: the operator's workstation for pressure calibrators.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include "guarded_application.h"
#include "main_window.h"
#include "support/dialogs.h"
#include "workstation_options.h"

int main(int argc, char* argv[]) {
    // Before any window system is needed: the usage works in a plain shell.
    if (arm::WantsUsage(argc, argv)) {
        std::fputs(arm::WorkstationUsage(), stdout);
        return 0;
    }
    arm::GuardedApplication app(argc, argv);
    // Qt's own dialogs (file, print, message boxes) speak the operator's
    // language; without the translations installed they stay in English.
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::Russian), "qtbase", "_",
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);
    arm::UseBuildVersion();
    arm::WorkstationOptions options = arm::DefaultWorkstationOptions();
    QString error;
    if (!arm::ApplyCommandLine(QApplication::arguments(), options, &error)) {
        std::fprintf(stderr, "arm_brask: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    arm::MainWindow form(options);
    if (form.BindingFailed()) return 1;
    ws::CreateDialogs(&form);
    form.show();
    return QApplication::exec();
}
