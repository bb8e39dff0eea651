/*
 * What a host sees of the link library: the entry point SetTask and the
 * shared record (orvel/tdev.h). A host loads the library at run time
 * and looks SetTask up by name ("SetTask", or the decorated "SetTask@8").
 */
#ifndef ORVEL_ORVEL_API_H
#define ORVEL_ORVEL_API_H

#include <stdint.h>

#if defined(_WIN32)
#define ORVEL_STDCALL __stdcall
#define ORVEL_API __declspec(dllexport)
#else
#define ORVEL_STDCALL
#define ORVEL_API __attribute__((visibility("default")))
#endif

/* ---- Task codes: the first argument of SetTask. ------------------------ */
typedef enum OrvelTask {
    ORVEL_TASK_CHECK_ARG = 0,        /* nothing; 0 when arg is not NULL, else -1 */
    ORVEL_TASK_NOTHING = 1,          /* nothing */
    ORVEL_TASK_GET_RECORD = 2,       /* stores the record's address into *(TDev**)arg */
    ORVEL_TASK_CONNECT = 3,          /* connect to the calibrator (comPort; 0 = every port) */
    ORVEL_TASK_MEASURE = 4,          /* one measurement pass; stops a search, trim or run */
    ORVEL_TASK_MEASURE_SETPOINT = 5, /* a pass that carries a changed set-point or mode */
    ORVEL_TASK_CONTROL = 6,          /* apply output, switch (valve) and set-point wishes */
    ORVEL_TASK_READ_SETTINGS = 7,    /* read settings and device information */
    ORVEL_TASK_WRITE_SETTINGS = 8,   /* write the settings block */
    ORVEL_TASK_SENSOR_TYPE = 9,      /* write the measuring channels' input mode */
    ORVEL_TASK_HART_SEARCH = 10,     /* HART device search on channels 1..4 */
    ORVEL_TASK_HART_ZERO_TRIM = 11,  /* arg points to the channel number */
    ORVEL_TASK_HART_RESET = 12,      /* arg points to the channel number */
    ORVEL_TASK_HART_WRITE_ALL = 13,  /* write the HART write request to a device */
    ORVEL_TASK_HART_CURRENT_CHECK = 14,
    ORVEL_TASK_HART_CURRENT_TRIM = 15,
    ORVEL_TASK_HART_SENSOR_TRIM = 16,
    ORVEL_TASK_HART_LEAVE_FIXED = 17, /* leave fixed-current mode */
    ORVEL_TASK_ZERO_ADJUST = 18,      /* zero adjustment of the calibrator */
    ORVEL_TASK_HART_RECOVERY = 19,    /* restore factory parameters */
    ORVEL_TASK_HART_CHECK = 20,       /* HART check of the connected channels */
    ORVEL_TASK_VERIFY = 21,           /* verification or relay check stepping */
    ORVEL_TASK_STOP = 22,             /* stop the timer for good (before unloading) */
    ORVEL_TASK_COUNT = 23             /* this and above: -1 */
} OrvelTask;

/* ---- The host message and its kinds. -----------------------------------
 * The library calls the host window with message ORVEL_HOST_MESSAGE
 * (WM_USER + 1), wParam = (detail << 16) | (kind & 0xFFFF), lParam = value.
 * The host reads the kind as the low byte of wParam and the detail as its
 * high word. The call is synchronous, from inside a library step. */
#define ORVEL_HOST_MESSAGE (0x0400u + 1u)

/* The host window (the counterpart of an HWND with its window procedure):
 * the host owns the object and stores its address in the record's
 * hostWindow; the library calls `proc` with the window, the message and its
 * parameters, and the host finds its own object in `context`. */
typedef struct PlatWindow PlatWindow;
typedef intptr_t (*PlatWindowProc)(PlatWindow* window, uint32_t message, uintptr_t wparam,
                                   intptr_t lparam);
struct PlatWindow {
    PlatWindowProc proc;
    void* context; /* the host's own object */
};

typedef enum OrvelMessageKind {
    ORVEL_MSG_CHANGE = 0,        /* anything to show; detail = notice or error code */
    ORVEL_MSG_CONNECTED = 1,     /* connection established; detail 1 */
    ORVEL_MSG_PRESSURE = 2,      /* a new pressure value is in the record */
    ORVEL_MSG_SETTINGS_READ = 3, /* settings and device information read */
    ORVEL_MSG_SWITCHES = 4,      /* Orvel: detail = (switch A << 1) | switch B */
    ORVEL_MSG_EXTERNAL_INFO = 5, /* external module: detail type, value serial */
    ORVEL_MSG_HART_SEARCH_DONE = 6,
    ORVEL_MSG_HART_SENSOR_TRIM_DONE = 7,
    ORVEL_MSG_HART_ZERO_TRIM_DONE = 8,
    ORVEL_MSG_HART_INFO_READ = 10, /* detail = the HART progress counter */
    ORVEL_MSG_DEVICE_ERROR = 12    /* detail = the device's error code */
} OrvelMessageKind;

/* ---- Notice codes: the record's noticeCode, sent as kind 0's detail. -----
 * Some numbers mean different things to different tasks: the task that
 * runs (the record's taskCode) tells which. */
typedef enum OrvelNotice {
    ORVEL_NOTICE_NONE = 0,
    /* The measurement loop runs; also the end of a HART current check,
     * current trim and sensor trim; in the HART check: no device found. */
    ORVEL_NOTICE_MEASURING = 1,
    ORVEL_NOTICE_HART_DONE = ORVEL_NOTICE_MEASURING,
    ORVEL_NOTICE_HART_CHECK_NO_DEVICE = ORVEL_NOTICE_MEASURING,
    ORVEL_NOTICE_HART_DEVICE_FOUND = 3,   /* search: a device answered */
    ORVEL_NOTICE_HART_PARAMS_WRITTEN = 4, /* write all parameters ended */
    ORVEL_NOTICE_HART_INFO_READ = 5,      /* device information read */
    ORVEL_NOTICE_HART_ZERO_TRIM_FAILED = 7,
    ORVEL_NOTICE_HART_RECOVERY_IMPOSSIBLE = 9,
    ORVEL_NOTICE_HART_CHECK_DONE = 13,
    ORVEL_NOTICE_VERIFY_DONE = 14,      /* verification finished */
    ORVEL_NOTICE_RELAY_CHECK_DONE = 15, /* relay check finished */
    ORVEL_NOTICE_CONNECTED = 16         /* calibrator found and connected */
} OrvelNotice;

/* ---- Error notices: the record's errorCode (with errorText), sent as
 * kind 0's detail too. A host that tells notices from errors compares the
 * detail with the record's errorCode. */
typedef enum OrvelErrorNotice {
    ORVEL_ERROR_NONE = 0,
    ORVEL_ERROR_NO_HART_DEVICES = 1,     /* text only */
    ORVEL_ERROR_HART_DEVICE_REFUSED = 2, /* text = the HART response text */
    ORVEL_ERROR_CURRENT_TUNE = 3,
    ORVEL_ERROR_FIXED_CURRENT = 4,
    ORVEL_ERROR_INPUT_MEASUREMENT = 5,
    ORVEL_ERROR_CHANNEL_SELECTION = 6,
    ORVEL_ERROR_WRITE_ADDRESS = 7, /* texts only: 7..11 */
    ORVEL_ERROR_WRITE_DAMPING = 8,
    ORVEL_ERROR_WRITE_FUNCTION = 9,
    ORVEL_ERROR_WRITE_RANGE = 10,
    ORVEL_ERROR_WRITE_UNITS = 11,
    ORVEL_ERROR_NO_DEVICES = 12, /* verification start, HART check */
    ORVEL_ERROR_RANGES_DIFFER = 13,
    ORVEL_ERROR_RANGE_BEYOND_CALIBRATOR = 14,
    ORVEL_ERROR_RANGES_UNDEFINED = 15,
    ORVEL_ERROR_LAST = 15
} OrvelErrorNotice;

/* ---- Named values of record fields the hosts write or test. ------------ */
typedef enum OrvelFamily { /* TDev::family */
                           ORVEL_FAMILY_BRASK = 0,
                           ORVEL_FAMILY_ORVEL = 1
} OrvelFamily;

typedef enum OrvelControllerMode { /* TDev::controllerMode (Brask) */
                                   ORVEL_CONTROLLER_MEASURE = 0,
                                   ORVEL_CONTROLLER_REGULATE = 1,
                                   ORVEL_CONTROLLER_VENT = 2
} OrvelControllerMode;

/* TDev::runMode: what ORVEL_TASK_VERIFY runs. A calibration is a
 * verification with the job's isCalibration set. */
typedef enum OrvelRunMode { ORVEL_RUN_VERIFICATION = 0, ORVEL_RUN_RELAY_CHECK = 1 } OrvelRunMode;

/* TStat::secondsLeft when it counts no seconds: the value is not steady. */
typedef enum OrvelCountdown { ORVEL_COUNTDOWN_NOT_STEADY = -2 } OrvelCountdown;

/* THartDev::outputType: the transmitter's current output as it reports it. */
typedef enum OrvelHartOutput {
    ORVEL_HART_OUTPUT_0_5_MA = 0,
    ORVEL_HART_OUTPUT_4_20_MA = 1,
    ORVEL_HART_OUTPUT_5_0_MA = 2,
    ORVEL_HART_OUTPUT_20_4_MA = 3,
    ORVEL_HART_OUTPUT_COUNT = 4
} OrvelHartOutput;

typedef enum OrvelLinkState { /* TDev::linkState */
                              ORVEL_LINK_NONE = 0,
                              ORVEL_LINK_CONNECTING =
                                  1, /* shown by hosts; the library writes 0 and 2 */
                              ORVEL_LINK_ESTABLISHED = 2
} OrvelLinkState;

typedef enum OrvelPressureSource { /* TDev::pressureSource */
                                   ORVEL_SOURCE_AUTOMATIC = 0,
                                   ORVEL_SOURCE_SENSOR_1 = 1,
                                   ORVEL_SOURCE_SENSOR_2 = 2,
                                   ORVEL_SOURCE_EXTERNAL_MODULE = 3
} OrvelPressureSource;

typedef enum OrvelInputMode { /* TDev::inputMode: measuring-channel input */
                              ORVEL_INPUT_NONE = 0,
                              ORVEL_INPUT_VOLTAGE = 6,
                              ORVEL_INPUT_CURRENT = 8
} OrvelInputMode;

typedef enum OrvelSignalType { /* device-under-test signalType */
                               ORVEL_SIGNAL_4_20_MA = 0,
                               ORVEL_SIGNAL_20_4_MA = 1,
                               ORVEL_SIGNAL_0_5_MA = 2,
                               ORVEL_SIGNAL_5_0_MA = 3,
                               ORVEL_SIGNAL_VOLTAGE = 4,
                               ORVEL_SIGNAL_DIAL_GAUGE = 5,
                               ORVEL_SIGNAL_COUNT = 6
} OrvelSignalType;

/* The size of the shared record and the text its signature points to. */
#define ORVEL_RECORD_SIGNATURE "TDev"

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
