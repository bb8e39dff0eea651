// The settings file beside the program and the project files.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "com_port_menu.h"
#include "orvel/tdev.h"
#include "program_settings.h"
#include "project_file.h"
#include "shell_fixture.h"
#include "support/dialogs.h"
#include "support/user_folders.h"
#include "test_registry.h"

namespace shelltest {

namespace {
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class SettingsProjectTest : public QObject {
    Q_OBJECT
    FakeLibrary fake_;
    QTemporaryDir ports_;
    PseudoTerminal port_;

  private slots:
    void initTestCase() { QVERIFY(QFile::link(port_.SlavePath(), ports_.filePath("COM4"))); }
    void init() { fake_.Reset(); }

    // Without a settings file anywhere the program starts with its design
    // geometry and no project, and at close keeps the settings in the
    // user's configuration folder (never beside the program), so the chosen
    // port is used again at the next start.
    void settingsAreKeptInTheUserConfigurationFolder() {
        QTemporaryDir folder;
        {
            auto form = StartForm(TestOptions(folder.path(), ports_.path(), nullptr));
            QCOMPARE(form->geometry().size(), QSize(1171, 866));
            QCOMPARE(form->Context().projectFileName, QString());
            arm::PortItems(form->portMenus->calibratorPorts)[1]->trigger();
            QVERIFY(form->close());
        }
        QVERIFY(!QFile::exists(folder.filePath("arm_orvel.ini")));
        QVERIFY(ReadAll(folder.filePath("config/orvel/arm_orvel.ini")).contains("COM4=1"));
        fake_.Reset();
        auto form = StartForm(TestOptions(folder.path(), ports_.path(), nullptr));
        QCOMPARE(fake_.CountOf(ORVEL_TASK_CONNECT), 1);
        QCOMPARE(form->Context().Dev()->comPort, 4);
    }

    void windowIsKeptOnTheScreen() {
        struct Case {
            QRect wanted, available, expected;
        } cases[] = {
            // Fits where it was designed to be.
            {{339, 107, 1171, 866}, {0, 0, 1920, 1080}, {339, 107, 1171, 866}},
            // Reaches past a 1280-wide screen: moved left, not shrunk.
            {{339, 107, 1171, 866}, {0, 0, 1280, 1024}, {109, 107, 1171, 866}},
            // Stored on a second monitor that is gone.
            {{3000, -400, 1171, 866}, {0, 0, 1920, 1080}, {749, 0, 1171, 866}},
            // Larger than the screen: its top-left corner stays on it.
            {{339, 107, 1171, 866}, {0, 0, 800, 600}, {0, 0, 1171, 866}},
            // No screen known: nothing changes.
            {{339, 107, 1171, 866}, QRect(), {339, 107, 1171, 866}},
        };
        for (const Case& c : cases) QCOMPARE(arm::KeepOnScreen(c.wanted, c.available), c.expected);
    }

    void settingsRememberThePortAndReconnect() {
        QTemporaryDir folder;
        const QString ini = folder.filePath("arm_orvel.ini");
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Other]\r\nKeep=1\r\n");
        }
        {
            auto form = StartForm(TestOptions(folder.path(), ports_.path(), nullptr));
            arm::PortItems(form->portMenus->calibratorPorts)[1]->trigger();
            QVERIFY(form->close());
        }
        const QByteArray written = ReadAll(ini);
        QVERIFY(written.contains("[_FormMain_COMselect_]"));
        QVERIFY(written.contains("COM4=1"));
        QVERIFY(written.contains("menuAll_item=0"));
        QVERIFY(written.contains("Keep=1"));
        // Neither the stored nor the default project existed: no project
        // was open, and none is remembered (a bare default name would later
        // be saved into whatever the current directory is).
        QVERIFY(written.contains("ProjectFileName=\r\n"));

        fake_.Reset();
        auto form = StartForm(TestOptions(folder.path(), ports_.path(), nullptr));
        QCOMPARE(fake_.CountOf(3), 1);
        QCOMPARE(form->Context().Dev()->comPort, 4);
    }

    // SIGTERM and SIGHUP run the close sequence: the calibrator leaves
    // remote mode (the stop task before unloading) and the settings are
    // written, as when the window is closed.
    void terminationSignalClosesLikeTheWindow_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void terminationSignalClosesLikeTheWindow() {
        QFETCH(int, signal);
        QTemporaryDir folder;
        const QString ini = folder.filePath("arm_orvel.ini");
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Other]\r\nKeep=1\r\n");
        }
        auto form = StartForm(TestOptions(folder.path(), ports_.path(), nullptr));
        QVERIFY(form->isVisible());
        std::raise(signal);
        QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 3000);
        QCOMPARE(fake_.CountOf(ORVEL_TASK_STOP), 1);
        QVERIFY(!form->Context().Bound());
        const QByteArray written = ReadAll(ini);
        QVERIFY(written.contains("[_FormMain_COMselect_]"));
        QVERIFY(written.contains("Keep=1"));
    }

    void projectSavedAndReopenedGivesTheSameControls() {
        QTemporaryDir folder;
        auto form = StartForm(TestOptions(folder.path(), ports_.path(), nullptr));
        auto* edit = new QLineEdit(form->setupView);
        edit->setObjectName("ed_Temp");
        edit->setText("21.5");
        const QString project = folder.filePath("job");
        form->projectCommands->chooseFile = [&](bool, const QString&, const QString&) {
            return project;
        };
        form->Context().projectChanged = true;
        form->projectCommands->saveAsAction->trigger();
        QCOMPARE(form->Context().projectFileName, project + ".aip");
        QVERIFY(QFile::exists(project + ".aip"));
        QVERIFY(!form->Context().projectChanged);
        QVERIFY(ReadAll(project + ".aip").contains("[_FormMain_Frame_Mode_3_Param1_]"));

        edit->setText("0");
        form->projectCommands->chooseFile = [&](bool, const QString&, const QString&) {
            return project + ".aip";
        };
        form->projectCommands->openAction->trigger();
        QCOMPARE(edit->text(), QString("21.5"));
    }

    // A project that cannot be written is reported, and at close after
    // "Да" the program stays open with its changes.
    void failedSaveIsReportedAndKeepsTheWindow() {
        QTemporaryDir folder;
        auto form = StartForm(TestOptions(folder.path(), ports_.path(), nullptr));
        const QString project = folder.filePath("locked.aip");
        {
            QFile f(project);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::setPermissions(project, QFileDevice::ReadOwner));
        form->Context().projectFileName = project;
        form->Context().projectChanged = true;
        form->askSaveProject = [](const QString&) { return QMessageBox::Yes; };
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QVERIFY(form->Context().Bound());
        QVERIFY(form->Context().projectChanged);
        QVERIFY(ws::ZDialog()->text().contains("не сохранён"));
        QVERIFY(ws::ZDialog()->text().contains("locked.aip"));
        ws::ZDialog()->hide();
        QVERIFY(QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

    // With no project open, "Сохранить проект" asks where, starting in the
    // projects folder; cancelling writes nothing anywhere.
    void savingWithoutProjectAsksWhere() {
        QTemporaryDir folder;
        auto form = StartForm(TestOptions(folder.path(), ports_.path(), nullptr));
        QVERIFY(form->Context().projectFileName.isEmpty());
        QString askedIn;
        form->projectCommands->chooseFile = [&](bool save, const QString&, const QString& start) {
            askedIn = save ? start : QString();
            return QString();
        };
        form->projectCommands->saveAction->trigger();
        QCOMPARE(askedIn, ws::ProjectsFolder());
        QVERIFY(ws::ProjectsFolder().startsWith(folder.path()));
        QVERIFY(!QFile::exists("default.aip"));
        QVERIFY(!QFile::exists(folder.filePath("default.aip")));
        QVERIFY(form->Context().projectFileName.isEmpty());

        const QString chosen = ws::ProjectsFolder() + "/job.aip";
        form->projectCommands->chooseFile = [&](bool, const QString&, const QString&) {
            return chosen;
        };
        form->projectCommands->saveAction->trigger();
        QCOMPARE(form->Context().projectFileName, chosen);
        // What a save writes is a project that opens again (an empty file
        // once came out of a save of a set-up view that had nothing to say).
        QVERIFY(arm::IsReadableProject(chosen));
    }

    // A file that is not a project is refused with a message naming it;
    // the open project and the set-up stay as they were.
    void unreadableProjectChangesNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other ini") << QByteArray("[MainForm]\r\nLeft=1\r\n");
        QTest::newRow("text") << QByteArray("just some words\n");
    }
    void unreadableProjectChangesNothing() {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        auto form = StartForm(TestOptions(folder.path(), ports_.path(), nullptr));
        auto* edit = new QLineEdit(form->setupView);
        edit->setObjectName("ed_Temp");
        edit->setText("21.5");
        const QString good = folder.filePath("good.aip");
        form->projectCommands->chooseFile = [&](bool, const QString&, const QString&) {
            return good;
        };
        form->projectCommands->saveAsAction->trigger();
        QVERIFY(QFile::exists(good));

        const QString bad = folder.filePath("bad.aip");
        {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        edit->setText("22.5");
        form->projectCommands->chooseFile = [&](bool, const QString&, const QString&) {
            return bad;
        };
        form->projectCommands->openAction->trigger();
        QCOMPARE(edit->text(), QString("22.5"));
        QCOMPARE(form->Context().projectFileName, good);
        QVERIFY(ws::ZDialog()->text().contains("bad.aip"));
        ws::ZDialog()->hide();
    }

    // The folders shipped with the program are shown from the program's
    // folder, whatever the current directory; a missing one is named, and
    // without a shipped driver the operator learns the system has one.
    void shippedFoldersOpenFromTheProgramFolder() {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("Driver"));
        auto form = StartForm(TestOptions(folder.path(), ports_.path(), nullptr));
        QString opened;
        form->openFolder = [&](const QString& path) { opened = path; };
        form->findChild<QAction*>("N_FTDI")->trigger();
        QCOMPARE(opened, folder.filePath("Driver"));

        opened.clear();
        form->findChild<QAction*>("N_TeplateFolder")->trigger();
        QVERIFY(opened.isEmpty());
        QVERIFY(ws::ZDialog()->text().contains(folder.filePath("template_xml")));
        ws::ZDialog()->hide();

        QVERIFY(QDir(folder.path()).rmdir("Driver"));
        form->findChild<QAction*>("N_FTDI")->trigger();
        QVERIFY(opened.isEmpty());
        QVERIFY(ws::ZDialog()->text().contains("ftdi_sio"));
        ws::ZDialog()->hide();
    }

    void cancelledSaveQuestionKeepsTheWindowAndLibrary() {
        QTemporaryDir folder;
        auto form = StartForm(TestOptions(folder.path(), ports_.path(), nullptr));
        form->Context().projectFileName = folder.filePath("job.aip");
        form->Context().projectChanged = true;
        QString asked;
        form->askSaveProject = [&](const QString& text) {
            asked = text;
            return QMessageBox::Cancel;
        };
        QVERIFY(!form->close());
        QVERIFY(form->isVisible());
        QVERIFY(form->Context().Bound());
        QCOMPARE(fake_.CountOf(22), 0);
        QCOMPARE(asked, "Проект " + form->Context().projectFileName + " изменён. Сохранить?");

        form->askSaveProject = [](const QString&) { return QMessageBox::No; };
        QVERIFY(form->close());
        QCOMPARE(fake_.CountOf(22), 1);
    }
};

static RegisterTest<SettingsProjectTest> registered;

}  // namespace shelltest

#include "settings_project_test.moc"
