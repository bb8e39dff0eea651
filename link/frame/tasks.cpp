#include "link/frame/tasks.h"

namespace orvel {

namespace {
Continuations g_pairs;
}

Continuations& Pairs() {
    return g_pairs;
}

void ResetContinuations() {
    const TContinuation measBoth{Meas, Meas};
    g_pairs.connection = {Meas, Connect};
    g_pairs.reconnection = {Connect, Connect};
    g_pairs.measurePass = {Meas, Connect_NotFound};
    g_pairs.control = measBoth;
    g_pairs.verification = measBoth;
    g_pairs.hartCheck = measBoth;
    g_pairs.hartCurrentCheck = measBoth;
    g_pairs.externalModule = measBoth;
    g_pairs.hartSearch = measBoth;
    g_pairs.hartDeviceInfo = measBoth;
    g_pairs.hartWriteParams = measBoth;
    g_pairs.hartCurrentTune = measBoth;
    g_pairs.hartSensorTrim = measBoth;
    g_pairs.hartZeroTrim = measBoth;
    g_pairs.hartReset = measBoth;
    g_pairs.hartLeaveFixed = measBoth;
    g_pairs.hartRecovery = measBoth;
    g_pairs.relayCheck = measBoth;
    g_pairs.readSettings = measBoth;
    g_pairs.writeSettings = measBoth;
    g_pairs.channelRead = measBoth;
    g_pairs.channelErrorRead = measBoth;
    g_pairs.sensorType = measBoth;
    g_pairs.externalInfo = measBoth;
    g_pairs.zeroAdjust = measBoth;
}

void RunTask(TContinuation& pair, Step ok, Step fail, Step first) {
    pair.ok = ok;
    pair.fail = fail;
    StartStep(first);
}

}  // namespace orvel
