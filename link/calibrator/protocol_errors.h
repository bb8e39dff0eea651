// Texts of the error codes a unit puts after '$' in its reply.
#ifndef ORVEL_PROTOCOL_ERRORS_H
#define ORVEL_PROTOCOL_ERRORS_H

namespace orvel {

// The text in UTF-8 (as the sources keep it).
const char* DeviceErrorTextUtf8(int code);

// The same text in Windows-1251, as the shared record exposes it. Owned by
// the library, never freed.
const char* DeviceErrorText(int code);

}  // namespace orvel

#endif
