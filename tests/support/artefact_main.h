// The main function of a view's test program that also leaves screenshots.
// Screenshots are artefacts for people to look at, not tests of behaviour:
// they live in a class of their own, and the program runs them only when
// its first argument is "--artefacts". The build registers that run with
// ctest under a name and label of its own (orvel_qt_test ... ARTEFACTS), so
// a PNG that was written never counts as a behaviour that was checked.
#ifndef TESTS_SUPPORT_ARTEFACT_MAIN_H
#define TESTS_SUPPORT_ARTEFACT_MAIN_H

#include <QApplication>
#include <QTest>
#include <cstring>

namespace testsupport {

template <typename Tests, typename Artefacts>
int RunTestsOrArtefacts(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (argc > 1 && std::strcmp(argv[1], "--artefacts") == 0) {
        // QTest reads the rest of the command line as its own options.
        argv[1] = argv[0];
        Artefacts artefacts;
        return QTest::qExec(&artefacts, argc - 1, argv + 1);
    }
    Tests tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace testsupport

#define ORVEL_TEST_MAIN_WITH_ARTEFACTS(Tests, Artefacts)                       \
    int main(int argc, char** argv) {                                          \
        return testsupport::RunTestsOrArtefacts<Tests, Artefacts>(argc, argv); \
    }

#endif
