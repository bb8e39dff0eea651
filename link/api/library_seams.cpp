// The test seams of library.h, each forwarding to the piece that owns it.
#include "link/api/library.h"
#include "link/calibrator/reply_wait.h"
#include "link/serial232/serial232.h"
#include "orvel/tdev.h"

namespace orvel {

void ReadRepliesAtOnce(bool on) {
    SetEarlyReplyReads(on);
}

void CloseAllPorts() {
    ResetSerialPorts();
}

void UseCalibratorPort(int comPort) {
    activePort = &mainPort;
    mainPort.handle = OpenComPort(comPort, 9600, kParityNone);
    Dev().connected = 1;
}

}  // namespace orvel
