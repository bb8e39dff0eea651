/*
 * What a host sees of the link library: the entry point SetTask and the
 * shared record (link/frame/tdev.h). A host loads the library at run time
 * and looks SetTask up by name ("SetTask", or the decorated "SetTask@8").
 */
#ifndef ORVEL_API_H
#define ORVEL_API_H

#include <stdint.h>

#if defined(_WIN32)
#define ORVEL_STDCALL __stdcall
#define ORVEL_API __declspec(dllexport)
#else
#define ORVEL_STDCALL
#define ORVEL_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Records a task and schedules its first step; never waits for a device.
 * Code 2 stores the record's address into *(TDev**)arg. Returns 0, or -1
 * for an unknown code or a missing argument. */
ORVEL_API int32_t ORVEL_STDCALL SetTask(uint32_t code, uint32_t* arg);

typedef int32_t(ORVEL_STDCALL* SetTaskProc)(uint32_t code, uint32_t* arg);

#ifdef __cplusplus
}
#endif

#endif
