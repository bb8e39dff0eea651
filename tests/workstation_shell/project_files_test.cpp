// Project files through the main window: which file the settings name at
// close, the fallback for a project that is gone, a read-only project, and
// saving at close.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "orvel/tdev.h"
#include "shell_fixture.h"
#include "support/dialogs.h"
#include "support/labeled_edit.h"
#include "test_registry.h"

namespace shelltest {

namespace {
// A file that cannot be opened reads as empty, so a missing file fails the contains() checks below
// instead of needing its own test. The file is opened without text mode, so "\r\n" reaches the
// comparisons unchanged.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so the file ends up holding just these bytes. A short write counts as
// failure too, not only a refused open.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString Temperature(arm::MainWindow& form) {
    return form.setupView->ed_Temp->text();
}
}  // namespace

// Each test has its own temporary folder, passed to TestOptions both as the program folder and as
// the ports directory; no test here needs a port. A restart of the program is played by building a
// second form on the same folder.
class ProjectFilesTest : public QObject {
    Q_OBJECT
    FakeLibrary fake_;

  private slots:
    // QtTest runs this before every test function and data row. fake_ is shared by them all, and
    // the stop-task count in yesAtCloseSavesTheProject has to start from zero.
    void init() { fake_.Reset(); }

    void settingsAtCloseNameTheProjectSavedLast() {
        QTemporaryDir folder;
        const QString ini = folder.filePath("arm_orvel.ini");
        // The settings file must exist beside the program before the start: without one there, the
        // settings are kept in the user's configuration folder and ini would never appear. The
        // empty name means that no project is remembered yet.
        QVERIFY(WriteAll(ini, "[Path]\r\nProjectFileName=\r\n"));
        {
            auto form = StartForm(TestOptions(folder.path(), folder.path(), nullptr));
            form->askSaveProject = [](const QString&) { return QMessageBox::No; };
            QString chosen;
            // The lambda holds chosen by reference, so each later assignment to chosen changes the
            // answer of the next file dialog.
            form->projectCommands->chooseFile = [&](bool, const QString&, const QString&) {
                return chosen;
            };
            chosen = folder.filePath("first.aip");
            form->projectCommands->saveAsAction->trigger();
            // Changed between the two saves, so the files differ: only the second one holds 19.5,
            // and reading 19.5 after the restart shows which was opened.
            form->setupView->ed_Temp->setText("19.5");
            // Given without an extension; "save as" adds it, so the file to look for is
            // second.aip.
            chosen = folder.filePath("second");
            form->projectCommands->saveAsAction->trigger();
            QVERIFY(form->close());
        }
        const QString second = folder.filePath("second.aip");
        // The line end is part of the match, so a longer name such as second.aip.aip would not
        // pass.
        QVERIFY(ReadAll(ini).contains(("ProjectFileName=" + second + "\r\n").toLocal8Bit()));

        // The next start opens it.
        auto form = StartForm(TestOptions(folder.path(), folder.path(), nullptr));
        QCOMPARE(form->Context().projectFileName, second);
        QCOMPARE(Temperature(*form), QString("19.5"));
    }

    // A "save as" that cannot write keeps the project that is open: its
    // name, its unsaved changes and the file the settings name at close.
    void failedSaveAsKeepsTheOpenProject() {
        QTemporaryDir folder;
        const QString ini = folder.filePath("arm_orvel.ini");
        QVERIFY(WriteAll(ini, "[Path]\r\nProjectFileName=\r\n"));
        const QString first = folder.filePath("first.aip");
        {
            auto form = StartForm(TestOptions(folder.path(), folder.path(), nullptr));
            form->askSaveProject = [](const QString&) { return QMessageBox::No; };
            QString chosen = first;
            form->projectCommands->chooseFile = [&](bool, const QString&, const QString&) {
                return chosen;
            };
            form->projectCommands->saveAsAction->trigger();
            QCOMPARE(form->Context().projectFileName, first);

            form->setupView->ed_Temp->setText("19.5");
            // Set by hand so that the failed save has a mark it could wrongly clear.
            form->Context().projectChanged = true;
            // The folder "gone" is never created, so the write fails even for root, whom a file
            // mode would not stop.
            chosen = folder.filePath("gone/second.aip");
            form->projectCommands->saveAsAction->trigger();
            QCOMPARE(form->Context().projectFileName, first);
            QVERIFY(form->Context().projectChanged);
            QVERIFY(ws::ZDialog()->text().contains("не сохранён"));
            QVERIFY(form->close());
        }
        QVERIFY(ReadAll(ini).contains(("ProjectFileName=" + first + "\r\n").toLocal8Bit()));
        auto form = StartForm(TestOptions(folder.path(), folder.path(), nullptr));
        QCOMPARE(form->Context().projectFileName, first);
    }

    void deletedProjectFallsBackToTheDefaultOfTheProgramFolder() {
        QTemporaryDir folder;
        // Names a file that was never created, which to the program is the same as one deleted
        // since the last close.
        QVERIFY(WriteAll(folder.filePath("arm_orvel.ini"),
                         ("[Path]\r\nProjectFileName=" + folder.filePath("deleted.aip") + "\r\n")
                             .toLocal8Bit()));
        QVERIFY(WriteAll(folder.filePath("default.aip"),
                         "[_FormMain_Frame_Mode_3_Param1_]\r\ned_Temp=23.5\r\n"));
        auto form = StartForm(TestOptions(folder.path(), folder.path(), nullptr));
        QCOMPARE(form->Context().projectFileName, folder.filePath("default.aip"));
        QCOMPARE(Temperature(*form), QString("23.5"));
        QVERIFY(!form->Context().projectChanged);
    }

    // Saving into a read-only project writes nothing, returns -1 and leaves
    // the changes marked as unsaved.
    void readOnlyProjectIsLeftAloneAndStaysChanged() {
        QTemporaryDir folder;
        auto form = StartForm(TestOptions(folder.path(), folder.path(), nullptr));
        const QString project = folder.filePath("locked.aip");
        // Lacks the set-up section that a save writes, so any write to the file would show in the
        // comparison with these bytes.
        const QByteArray before = "[XmlTemplate]\r\nXmlTemplateName=old.xls\r\n";
        QVERIFY(WriteAll(project, before));
        QVERIFY(QFile::setPermissions(project, QFileDevice::ReadOwner));
        form->Context().projectFileName = project;
        form->setupView->ed_Temp->setText("30");
        form->Context().projectChanged = true;
        QCOMPARE(form->setupView->LoadSaveProject(true), -1);
        QVERIFY(form->Context().projectChanged);
        QCOMPARE(ReadAll(project), before);
        QVERIFY(QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }

    // One rule for the settings beside the program and the project: a file
    // whose owner has taken away his own write permission is left alone even
    // where the system would let this user write it (root, as the test
    // usually runs; a group that may still write).
    void readOnlyMarkHoldsForSettingsAndProjectAlike_data() {
        QTest::addColumn<int>("permissions");
        QTest::addColumn<bool>("readOnly");
        // With the bits added below, the rows give the modes 0644, 0444 and 0464. The last one
        // shows that the owner's bit decides, not whether somebody may write.
        const int read = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QTest::newRow("owner may write") << (read | QFileDevice::WriteOwner) << false;
        QTest::newRow("nobody may write") << read << true;
        QTest::newRow("owner's write taken away, group may write")
            << (read | QFileDevice::WriteGroup) << true;
    }
    void readOnlyMarkHoldsForSettingsAndProjectAlike() {
        QFETCH(int, permissions);
        QFETCH(bool, readOnly);
        QTemporaryDir folder;
        const QString settings = folder.filePath("arm_orvel.ini");
        const QString project = folder.filePath("job.aip");
        const QByteArray settingsBefore = "[Other]\r\nKeep=1\r\n";
        const QByteArray projectBefore = "[XmlTemplate]\r\nXmlTemplateName=old.xls\r\n";
        QVERIFY(WriteAll(settings, settingsBefore));
        QVERIFY(WriteAll(project, projectBefore));
        auto form = StartForm(TestOptions(folder.path(), folder.path(), nullptr));
        const auto mode = static_cast<QFileDevice::Permissions>(permissions);
        // Taken away only after the start, so the form starts with both files still writable, and
        // the mode is in force for the save and for the close.
        QVERIFY(QFile::setPermissions(settings, mode));
        QVERIFY(QFile::setPermissions(project, mode));
        form->Context().projectFileName = project;
        form->setupView->ed_Temp->setText("30");
        // LoadSaveProject returns 0 on success, so the row that may write must give 0 and the
        // other two something else.
        QCOMPARE(form->setupView->LoadSaveProject(true) == 0, !readOnly);
        form->askSaveProject = [](const QString&) { return QMessageBox::No; };
        QVERIFY(form->close());
        // Checked in both directions: a read-only file must be byte for byte the same, and a
        // writable one must have changed, so a save that silently did nothing fails the first row.
        QCOMPARE(ReadAll(project) == projectBefore, readOnly);
        QCOMPARE(ReadAll(settings) == settingsBefore, readOnly);
        const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QVERIFY(QFile::setPermissions(settings, writable));
        QVERIFY(QFile::setPermissions(project, writable));
    }

    void yesAtCloseSavesTheProject() {
        QTemporaryDir folder;
        auto form = StartForm(TestOptions(folder.path(), folder.path(), nullptr));
        const QString project = folder.filePath("job.aip");
        // The file does not exist yet; answering "yes" at close has to create it.
        form->Context().projectFileName = project;
        form->setupView->ed_Temp->setText("21.5");
        form->Context().projectChanged = true;
        form->askSaveProject = [](const QString&) { return QMessageBox::Yes; };
        QVERIFY(form->close());
        QVERIFY(!form->Context().projectChanged);
        const QByteArray saved = ReadAll(project);
        QVERIFY(saved.contains("[_FormMain_Frame_Mode_3_Param1_]"));
        QVERIFY(saved.contains("ed_Temp=21.5\r\n"));
        // Exactly one stop task shows that the close went on to stop the calibrator after saving,
        // and did so once.
        QCOMPARE(fake_.CountOf(ORVEL_TASK_STOP), 1);
    }
};

static RegisterTest<ProjectFilesTest> registered;

}  // namespace shelltest

#include "project_files_test.moc"
