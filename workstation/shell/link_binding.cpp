#include "link_binding.h"

namespace arm {

const char* const kErrorLoadLibrary = "Error load library !";
const char* const kErrorSetTaskNotFound = "Function SetTask not found !";
const char* const kErrorRecordSize = "Size of struct TDev incorrect !";

std::string SignatureErrorText(const std::string& signature) {
    return "Singature of struct TDev incorrect !  (" + signature + ")";
}

int BindLinkLibrary(host::LinkBinding& binding, PlatWindow* mainWindow, int family,
                    const host::LibraryLocation& location, const BindingMessageSink& sink) {
    host::BindFailure failure;
    const int result = host::BindLinkLibrary(binding, mainWindow, family, location, &failure);
    std::string text;
    switch (result) {
        case host::kNoLibrary:
            text = kErrorLoadLibrary;
            break;
        case host::kNoSetTask:
            text = kErrorSetTaskNotFound;
            break;
        case host::kBadRecordSize:
            text = kErrorRecordSize;
            break;
        case host::kBadSignature:
            text = SignatureErrorText(failure.signature);
            break;
        default:
            break;
    }
    if (!text.empty() && sink) sink(text);
    return result;
}

}  // namespace arm
