/*
 * An in-process device behind a COM number.
 *
 * The port layer normally talks to a terminal device. A test or the built-in
 * simulator can instead attach an object that implements these calls; the
 * port layer then opens, configures, writes and reads it exactly as it would
 * a real port, so every step above it runs unchanged.
 *
 * The device sees time only through `now_ms` (the library's tick count), so
 * on the virtual clock it is fully deterministic. It never calls back into
 * the library.
 */
#ifndef ORVEL_SERIAL_DEVICE_H
#define ORVEL_SERIAL_DEVICE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum SerialParity { SERIAL_PARITY_NONE = 0, SERIAL_PARITY_ODD = 1, SERIAL_PARITY_EVEN = 2 };

#define SERIAL_WRITE_STALLED 0xFFFFFFFFu

typedef struct SerialDevice {
    void* context;

    /* 0 while the device is unplugged: opening fails, and an open port on it
     * is lost at its next read or write. */
    int (*present)(void* context, uint32_t now_ms);

    /* The host opened or closed the port. */
    void (*open)(void* context, uint32_t now_ms);
    void (*close)(void* context, uint32_t now_ms);

    /* Line settings, as the host has just set them. */
    void (*set_line)(void* context, uint32_t baud, int parity, int data_bits, int stop_bits);

    /* Both queues are discarded (PurgeComm). */
    void (*purge)(void* context, uint32_t now_ms);

    /* The host writes `count` bytes. Returns the time in milliseconds the
     * bytes take on the line at the current settings (0 for an instant line);
     * the port layer waits that long before the write returns.
     * SERIAL_WRITE_STALLED instead: the line took nothing in time (a stalled
     * peer), so the write fails while the port stays there. */
    uint32_t (*write)(void* context, const uint8_t* bytes, size_t count, uint32_t now_ms);

    /* Number of bytes that have arrived for the host by `now_ms`. */
    size_t (*queued)(void* context, uint32_t now_ms);

    /* Moves up to `capacity` arrived bytes into `out`; the rest stay queued. */
    size_t (*read)(void* context, uint8_t* out, size_t capacity, uint32_t now_ms);
} SerialDevice;

#if defined(_WIN32)
#define ORVEL_SERIAL_EXPORT __declspec(dllexport)
#else
#define ORVEL_SERIAL_EXPORT __attribute__((visibility("default")))
#endif

/* Puts `device` behind COM `number` (1..253) in place of whatever the ports
 * directory names; NULL removes it again. The object must outlive its
 * attachment. Returns 0, or -1 for a bad number. */
ORVEL_SERIAL_EXPORT int SerialAttachDevice(int number, const SerialDevice* device);

/* Where COM numbers are, by the one rule the library opens them by: a device
 * attached above; else an entry COMn in the ports directory (usually a
 * symbolic link to a terminal device; an entry, even a dangling one, is the
 * user's word on its number); else the fixed numbering of the kernel's
 * devices, COM1..32 = /dev/ttyS0..31 (only with hardware behind them),
 * COM33..96 = /dev/ttyUSB0..63, COM97..160 = /dev/ttyACM0..63, which
 * ORVEL_PORTS_AUTO=0 turns off. */

/* The path COM `number` resolves to now (attached device -> "attached:N"; ports directory link;
 * kernel numbering), as the library would open it. 0 and the path, or -1 (bad number, nothing
 * there, or `size` too small). */
ORVEL_SERIAL_EXPORT int SerialResolvePort(int number, char* path, unsigned size);

/* The COM numbers the library would resolve now, ascending, into numbers[0..capacity); returns how
 * many there are (may exceed capacity). */
ORVEL_SERIAL_EXPORT int SerialListPorts(int* numbers, int capacity);

/* The folder searched for COMn links; NULL or "" returns to the default folder of
 * orvel/ports_folder.h ($ORVEL_PORTS_DIR, else ${XDG_CONFIG_HOME:-~/.config}/orvel/ports). */
ORVEL_SERIAL_EXPORT void SerialSetPortsDir(const char* folder);

#ifdef __cplusplus
}
#endif

#endif /* ORVEL_SERIAL_DEVICE_H */
