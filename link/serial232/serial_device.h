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
     * the port layer waits that long before the write returns. */
    uint32_t (*write)(void* context, const uint8_t* bytes, size_t count, uint32_t now_ms);

    /* Number of bytes that have arrived for the host by `now_ms`. */
    size_t (*queued)(void* context, uint32_t now_ms);

    /* Moves up to `capacity` arrived bytes into `out`; the rest stay queued. */
    size_t (*read)(void* context, uint8_t* out, size_t capacity, uint32_t now_ms);
} SerialDevice;

/* Puts `device` behind COM `number` (1..253) in place of whatever the ports
 * directory names; NULL removes it again. The object must outlive its
 * attachment. Returns 0, or -1 for a bad number. */
#if defined(_WIN32)
__declspec(dllexport)
#else
__attribute__((visibility("default")))
#endif
    int SerialAttachDevice(int number, const SerialDevice* device);

#ifdef __cplusplus
}
#endif

#endif /* ORVEL_SERIAL_DEVICE_H */
