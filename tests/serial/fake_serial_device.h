// A scriptable in-process serial device for tests: it records what the host
// writes and how it sets the line, answers each write with the next scripted
// reply, and can be unplugged.
#ifndef ORVEL_TESTS_FAKE_SERIAL_DEVICE_H
#define ORVEL_TESTS_FAKE_SERIAL_DEVICE_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "orvel/serial_device.h"

class FakeSerialDevice {
  public:
    FakeSerialDevice() {
        device_.context = this;
        device_.present = [](void* c, uint32_t) {
            const FakeSerialDevice* d = self(c);
            return d->refusal != 0 ? -d->refusal : d->present ? 1 : 0;
        };
        device_.open = [](void* c, uint32_t) { ++self(c)->opens; };
        device_.close = [](void* c, uint32_t) { ++self(c)->closes; };
        device_.set_line = [](void* c, uint32_t b, int p, int data, int stop) {
            auto* d = self(c);
            ++d->lineChanges;
            d->baud = b;
            d->parity = p;
            d->dataBits = data;
            d->stopBits = stop;
        };
        device_.purge = [](void* c, uint32_t) {
            auto* d = self(c);
            ++d->purges;
            d->incoming.clear();
        };
        device_.write = [](void* c, const uint8_t* bytes, size_t count, uint32_t) {
            auto* d = self(c);
            d->writes.emplace_back(reinterpret_cast<const char*>(bytes), count);
            if (!d->replies.empty()) {
                d->incoming += d->replies.front();
                d->replies.pop_front();
            }
            return d->lineMs;
        };
        device_.queued = [](void* c, uint32_t) { return self(c)->incoming.size(); };
        device_.read = [](void* c, uint8_t* out, size_t capacity, uint32_t) {
            auto* d = self(c);
            const size_t n = capacity < d->incoming.size() ? capacity : d->incoming.size();
            d->incoming.copy(reinterpret_cast<char*>(out), n);
            d->incoming.erase(0, n);
            return n;
        };
    }
    FakeSerialDevice(const FakeSerialDevice&) = delete;
    FakeSerialDevice& operator=(const FakeSerialDevice&) = delete;

    const SerialDevice* device() const { return &device_; }

    bool present = true;
    int refusal = 0;                  // an errno the device refuses opens with
    uint32_t lineMs = 0;              // what a write takes on the line
    std::string incoming;             // bytes waiting for the host
    std::deque<std::string> replies;  // one is queued after each write
    std::vector<std::string> writes;
    int opens = 0, closes = 0, purges = 0, lineChanges = 0;
    uint32_t baud = 0;
    int parity = -1, dataBits = 0, stopBits = 0;

  private:
    static FakeSerialDevice* self(void* c) { return static_cast<FakeSerialDevice*>(c); }
    SerialDevice device_{};
};

#endif
