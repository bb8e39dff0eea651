// The workstation's binding to the link library: the host library loads and
// checks it; the workstation words the failures as its operators know them.
#ifndef ARM_SHELL_LINK_BINDING_H
#define ARM_SHELL_LINK_BINDING_H

#include <functional>
#include <string>

#include "host/link_loader.h"

namespace arm {

// Receives the binding's error texts (UTF-8); the program shows them as error
// boxes with a single OK button.
using BindingMessageSink = std::function<void(const std::string& text)>;

// The texts of the binding's failures.
extern const char* const kErrorLoadLibrary;
extern const char* const kErrorSetTaskNotFound;
extern const char* const kErrorRecordSize;
std::string SignatureErrorText(const std::string& signature);

// Binds the library (host::BindLinkLibrary) and tells `sink` why when it
// fails. Returns 0, or -1 (no library), -2 (no SetTask), -3 (size) or -4
// (signature); a failed binding leaves nothing loaded.
int BindLinkLibrary(host::LinkBinding& binding, PlatWindow* mainWindow, int family,
                    const host::LibraryLocation& location, const BindingMessageSink& sink);

}  // namespace arm

#endif
