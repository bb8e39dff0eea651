/*
 * The operating-system layer of the link library.
 *
 * The library was designed around a handful of Windows services: a tick
 * count, a window-less periodic timer whose ticks arrive through the host's
 * message loop, synchronous messages to a host window, Sleep and debugger
 * output. This header is the whole of what the library asks of the OS; the
 * POSIX implementation lives in platform_posix.cpp, and a Windows one can sit
 * beside it mapping each call onto its namesake.
 *
 * Everything here runs on one thread, the host's GUI thread. Nothing is
 * locked.
 */
#ifndef ORVEL_PLATFORM_H
#define ORVEL_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#include "orvel/orvel_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define ORVEL_EXPORT __declspec(dllexport)
#else
#define ORVEL_EXPORT __attribute__((visibility("default")))
#endif

/* ---- clock ------------------------------------------------------------ */

/* Milliseconds since an arbitrary start, wrapping at 2^32 (GetTickCount). */
uint32_t PlatTickCount(void);

/* Blocks the calling thread (Sleep). On the virtual clock it only moves the
 * clock forward. */
void PlatSleep(uint32_t ms);

/* ---- window-less timer ------------------------------------------------ */

typedef void (*PlatTimerProc)(uint32_t now);

/* Creates a periodic timer (SetTimer without a window). Its procedure runs
 * from PlatDispatch / PlatPump on the host's thread, never from a signal.
 * Returns the timer's id, 0 when no timer could be made. */
uint32_t PlatSetTimer(uint32_t period_ms, PlatTimerProc proc);

/* Destroys a timer (KillTimer). Returns nonzero on success. */
int PlatKillTimer(uint32_t id);

/* ---- host event loop ---------------------------------------------------
 * The host drives the timers. A GUI host watches PlatEventFd() for
 * readability (a socket notifier) and calls PlatDispatch() when it fires;
 * a headless host or a test calls PlatPump().
 * These are exported from the link library because its timer is created
 * when the library loads, before the host has bound anything. */

/* A descriptor that becomes readable when a timer is due; -1 on the virtual
 * clock, which has nothing to wait for. */
ORVEL_EXPORT int PlatEventFd(void);

/* Runs every timer that is due now, each at most once. */
ORVEL_EXPORT void PlatDispatch(void);

/* Runs the timers for `ms` milliseconds of clock time. On the real clock
 * this sleeps between ticks; on the virtual clock it jumps from deadline to
 * deadline and returns at once. */
ORVEL_EXPORT void PlatPump(uint32_t ms);

/* Switches the process to a virtual clock that starts at `start_ms` and
 * moves only through PlatPump, PlatSleep and PlatAdvanceClock. Tests use it
 * so that minutes of device waits take milliseconds. */
ORVEL_EXPORT void PlatUseVirtualClock(uint32_t start_ms);
ORVEL_EXPORT void PlatUseRealClock(void);
ORVEL_EXPORT int PlatClockIsVirtual(void);
ORVEL_EXPORT void PlatAdvanceClock(uint32_t ms);

/* ---- host window ------------------------------------------------------
 * The counterpart of an HWND with its window procedure (PlatWindow, part of
 * the public contract in orvel/orvel_api.h): the host owns the object and
 * stores its address in the shared record; the library sends messages to it
 * synchronously. */

/* WM_USER */
#define PLAT_WM_USER 0x0400u

/* SendMessageA: calls the window's procedure before returning. A NULL
 * window (or one without a procedure) swallows the message and gives 0. */
intptr_t PlatSendMessage(PlatWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

/* ---- debugger output --------------------------------------------------- */

typedef void (*PlatTextSink)(const char* text, void* context);

/* OutputDebugStringA: to the attached debugger sink, and to standard error
 * when the environment variable ORVEL_DEBUG is set. */
void PlatDebugOutput(const char* text);
ORVEL_EXPORT void PlatSetDebugSink(PlatTextSink sink, void* context);

/* The list of an external debugging window: the library adds its trace
 * lines there while one is attached. NULL detaches it. */
void PlatTraceWindowAdd(const char* text);
ORVEL_EXPORT void PlatSetTraceWindow(PlatTextSink sink, void* context);

#ifdef __cplusplus
}
#endif

#endif /* ORVEL_PLATFORM_H */
