// A library that loads but has no meter function.
extern "C" __attribute__((visibility("default"))) int NotAMeter() {
    return 0;
}
