// The library's one instance of the shared record. Its initial values are
// set at library start-up (link/api/record_init.h), which knows the task
// modules' parts of it.
#include "orvel/tdev.h"

namespace orvel {

namespace {
// Never allocated, never freed: hosts keep its address for the life of the
// process.
TDev g_dev;
}  // namespace

TDev& Dev() {
    return g_dev;
}

}  // namespace orvel
