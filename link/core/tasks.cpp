#include "link/core/tasks.h"

namespace orvel {

namespace {
Continuations g_pairs;
}

Continuations& Pairs() {
    return g_pairs;
}

void RunTask(TContinuation& pair, Step ok, Step fail, Step first) {
    pair.ok = ok;
    pair.fail = fail;
    StartStep(first);
}

}  // namespace orvel
