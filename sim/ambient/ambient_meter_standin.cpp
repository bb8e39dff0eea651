// A stand-in for the ambient meter maker's library: the same exported
// function, returning readings taken from the environment instead of a
// meter on USB. Used by the tests and by the workstation's simulated bench.
//
//   ORVEL_SIM_AMBIENT="22.6;45.4;745.5"   temperature, humidity, pressure
//   ORVEL_SIM_AMBIENT=silent              the meter does not answer
//   (unset)                               21.5 °C, 45 %, 752 mm Hg
//
// The serial number is not checked; the call's size argument must be 12.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#define STANDIN_CALL __stdcall
#else
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#define STANDIN_CALL
#endif

STANDIN_EXPORT uint8_t STANDIN_CALL EKSIS_USB_Read(const char* serial, int32_t, int32_t,
                                                   void* buffer, int32_t size) {
    if (serial == nullptr || buffer == nullptr || size != 12) return 0;
    float values[3] = {21.5f, 45.0f, 752.0f};
    const char* setting = std::getenv("ORVEL_SIM_AMBIENT");
    if (setting != nullptr && *setting != '\0') {
        if (std::strcmp(setting, "silent") == 0) return 0;
        if (std::sscanf(setting, "%f;%f;%f", &values[0], &values[1], &values[2]) != 3) return 0;
    }
    std::memcpy(buffer, values, sizeof values);
    return 1;
}
