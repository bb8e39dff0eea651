// Runs every test class of the workstation shell in one application.
#include <QTest>

#include "guarded_application.h"
#include "test_registry.h"
#include "workstation_options.h"

int main(int argc, char* argv[]) {
    // The program's own application object, with its guard around every
    // handler.
    arm::GuardedApplication app(argc, argv);
    arm::UseBuildVersion();
    int failures = 0;
    for (auto& make : shelltest::TestClasses()) {
        std::unique_ptr<QObject> test = make();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
