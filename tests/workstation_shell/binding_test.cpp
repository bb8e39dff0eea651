// Binding the link library: a library the workstation cannot use ends the
// program after a message that says why; a good one gets the main window and
// the family written into its record.
#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "orvel/tdev.h"
#include "shell_fixture.h"
#include "support/program_info.h"
#include "test_registry.h"
#include "workstation_options.h"

namespace shelltest {

class BindingTest : public QObject {
    Q_OBJECT
  private slots:
    void refusedLibraryEndsTheProgram_data() {
        QTest::addColumn<QString>("library");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "/nonexistent/liborvel.so" << -1 << "Error load library !";
        QTest::newRow("no entry point") << FAKE_NO_SETTASK << -2 << "Function SetTask not found !";
        QTest::newRow("record size") << FAKE_BAD_SIZE << -3 << "Size of struct TDev incorrect !";
        // Differs only in letter case, and the message shows the record's
        // own text.
        QTest::newRow("signature")
            << FAKE_BAD_SIGNATURE << -4 << "Singature of struct TDev incorrect !  (tdev)";
    }
    void refusedLibraryEndsTheProgram() {
        QFETCH(QString, library);
        QFETCH(int, result);
        QFETCH(QString, message);
        QTemporaryDir folder;

        QStringList direct;
        arm::LinkBinding binding;
        PlatWindow window{};
        const QByteArray path = library.toLocal8Bit();
        const int code = arm::BindLinkLibrary(
            binding, &window, 0, {path.constData(), ""},
            [&](const std::string& t) { direct << QString::fromStdString(t); });
        QCOMPARE(code, result);
        QCOMPARE(direct, QStringList{message});
        QVERIFY(!binding.Bound());

        QStringList shown;
        auto form = StartForm(TestOptions(folder.path(), folder.path(), &shown, path.constData()));
        QVERIFY(form->BindingFailed());
        QCOMPARE(shown, QStringList{message});
        QVERIFY(!form->isVisible());
    }

    void fallbackLocationIsTriedSecond() {
        QStringList shown;
        arm::LinkBinding binding;
        PlatWindow window{};
        QCOMPARE(
            arm::BindLinkLibrary(binding, &window, 1, {"/nonexistent/liborvel.so", FAKE_GOOD},
                                 [&](const std::string& t) { shown << QString::fromStdString(t); }),
            0);
        QVERIFY(shown.isEmpty());
        QCOMPARE(binding.dev->family, 1);
        QCOMPARE(binding.dev->hostWindow, &window);
        QCOMPARE(arm::UnloadLinkLibrary(binding), 0);
        QCOMPARE(arm::UnloadLinkLibrary(binding), -1);
    }

    // The caption carries the program's file version cut to two parts;
    // without a version it ends in " v".
    void captionCarriesTheFamilyAndVersion_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("fileVersion");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("regulation");
        QTest::newRow("Brask") << 0 << "1.9.0.0"
                               << "АРМ Brask v1.9" << true;
        QTest::newRow("Orvel") << 1 << "2.10.3.7"
                               << "АРМ Orvel v2.10" << false;
        QTest::newRow("no version") << 0 << ""
                                    << "АРМ Brask v" << true;
    }
    void captionCarriesTheFamilyAndVersion() {
        QFETCH(int, family);
        QFETCH(QString, fileVersion);
        QFETCH(QString, caption);
        QFETCH(bool, regulation);
        FakeLibrary fake;
        QTemporaryDir folder;
        QCoreApplication::setApplicationVersion(fileVersion);
        auto form =
            StartForm(TestOptions(folder.path(), folder.path(), nullptr, FAKE_GOOD, family));
        arm::UseBuildVersion();
        QVERIFY(!form->BindingFailed());
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->measurementView->regulationPanel->isVisible(), regulation);
        QCOMPARE(form->portMenus->moduleMenu->menuAction()->isVisible(), regulation);
        QCOMPARE(form->Context().isOrvel, family == 1);
        QVERIFY(form->linkStateLabel->text().startsWith("Нет связи"));
    }

    // The build gives the program a file version of four numbers, so the
    // caption never ends in a bare " v".
    void buildVersionHasFourParts() {
        arm::UseBuildVersion();
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$")
                    .match(QCoreApplication::applicationVersion())
                    .hasMatch());
        QVERIFY(QRegularExpression("^\\d+\\.\\d+$").match(ws::GetProgramVersion()).hasMatch());
    }

    void closeStopsAndUnloadsTheLibrary() {
        FakeLibrary fake;
        QTemporaryDir folder;
        auto form = StartForm(TestOptions(folder.path(), folder.path(), nullptr));
        QVERIFY(form->close());
        QCOMPARE(fake.Tasks().back(), 22u);
        QVERIFY(!form->Context().Bound());
        // The record no longer names the window, so a library that outlives
        // the binding cannot reach it.
        fake.Notify(2);
        QCOMPARE(form->pressureLabel->text(), QString("P= "));
    }
};

static RegisterTest<BindingTest> registered;

}  // namespace shelltest

#include "binding_test.moc"
