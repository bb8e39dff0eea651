// A bench described by key=value settings, as the `calsim` program reads
// them from its command line and configuration file (and as any front end
// that builds a bench from text can). `BenchSettingsHelp()` lists the keys.
#ifndef SIM_BENCH_CONFIG_H
#define SIM_BENCH_CONFIG_H

#include <string>
#include <utility>
#include <vector>

#include "sim/bench.h"

namespace sim {

// Applies the settings in order; "family" is applied first whatever its place,
// since it chooses the defaults the other keys change. False, with a message
// naming the key, on an unknown key or a bad value.
bool ApplyBenchSettings(const std::vector<std::pair<std::string, std::string>>& settings,
                        BenchConfig* config, std::string* error);

// One transmitter from text such as "hart,addr=0,range=0:600,unit=12,error=0.1".
bool ParseTransmitterSpec(const std::string& text, TransmitterConfig* config, std::string* error);

// One fault from text such as "no_reply,cmd=1,times=3" or
// "error,value=32,proto=hart"; `port` receives "calibrator" or "tulm".
bool ParseFaultSpec(const std::string& text, Fault* fault, std::string* port, std::string* error);

// Reads "key = value" lines ('#' starts a comment).
bool ReadSettingsFile(const std::string& path,
                      std::vector<std::pair<std::string, std::string>>* settings,
                      std::string* error);

const char* BenchSettingsHelp();

}  // namespace sim

#endif
