// Deterministic measurement noise: the same seed, stream and tick always give
// the same value, so a run repeats exactly for the same call sequence.
#ifndef SIM_NOISE_H
#define SIM_NOISE_H

#include <cstdint>

namespace sim {

inline uint64_t SplitMix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Roughly normal, mean 0, standard deviation 1 (sum of four uniforms).
inline double Noise(uint64_t seed, uint64_t stream, int64_t tick) {
    uint64_t h =
        SplitMix64(seed ^ SplitMix64(stream * 0x100000001B3ull ^ static_cast<uint64_t>(tick)));
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        h = SplitMix64(h);
        sum += static_cast<double>(h >> 11) / 9007199254740992.0;  // [0, 1)
    }
    return (sum - 2.0) * 1.7320508075688772;  // variance of 4 uniforms is 1/3
}

// Named noise streams, so adding a sensor does not shift the others.
enum NoiseStream : uint64_t {
    kStreamCalibrator = 1,
    kStreamSensor2 = 2,
    kStreamBarometer = 3,
    kStreamController = 4,
    kStreamTulm = 5,
    kStreamVelt = 16,        // + channel
    kStreamTransmitter = 32  // + unique id
};

}  // namespace sim

#endif
