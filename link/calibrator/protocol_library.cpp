// The protocol layer's part in loading and unloading the library.
#include "link/calibrator/protocol_library.h"

#include "link/calibrator/protocol.h"
#include "link/serial232/serial232.h"
#include "orvel/tdev.h"
#include "platform/platform.h"

namespace orvel {

void AttachReplyParser() {
    ProtocolInit();
}

// A calibrator left in remote mode would ignore its own keys after the
// workstation has gone, so it is told to leave it: one request and up to
// three repetitions, 500 ms apart, stopping at the first good reply.
void LeaveRemoteModeAndClose() {
    activePort = &mainPort;
    SetRequestAddress(kAddressMainUnit);
    if (Dev().connected != 0) {
        constexpr int kCommandRemoteMode = 8;
        SendRequestInt(kCommandRemoteMode, 0);
        for (int attempt = 0; attempt < 3; ++attempt) {
            PlatSleep(500);
            if (PollReplyOk() != 0) break;
            SendRequestInt(kCommandRemoteMode, 0);
        }
    }
    CloseComPort(mainPort.handle);
    mainPort.handle = kNoHandle;
    // Whatever else is still open (the external module's port, a scan cut
    // short) would otherwise stay locked until the process ends.
    ResetSerialPorts();
}

}  // namespace orvel
