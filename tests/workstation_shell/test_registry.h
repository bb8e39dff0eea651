// Each test file registers its test class here.
#ifndef TESTS_WORKSTATION_SHELL_REGISTRY_H
#define TESTS_WORKSTATION_SHELL_REGISTRY_H

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace shelltest {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

inline std::vector<TestFactory>& TestClasses() {
    // Built on the first call, so registrations made during static initialisation find the list
    // ready, whichever file comes first.
    static std::vector<TestFactory> classes;
    return classes;
}

template <typename T>
struct RegisterTest {
    RegisterTest() {
        // Stores only a factory: main builds the test object later, once the application object
        // exists.
        TestClasses().push_back([] { return std::make_unique<T>(); });
    }
};

}  // namespace shelltest

#endif
