/*
 * Turns textual key and value pairs, from a settings file or elsewhere, into a BenchConfig.
 * ReadSettingsFile only collects pairs; ApplyBenchSettings then picks the family preset, empties
 * the channels that are named and applies the remaining keys in order. Transmitters and faults
 * have small comma-separated languages of their own, each with its own parser. Parsers return
 * false at the first bad item and put a message in error, and what was stored up to then stays in
 * the output, so a failed result is not to be used.
 */
#include "sim/bench_config.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // Text of blanks alone ends here; going on would pass npos to substr, which throws.
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The whole text must be a number: "12kPa" fails because strtod stops at the k. The output may
// already hold 12 by then, so callers must look at the result first.
bool ToDouble(const std::string& s, double* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    *out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

bool ToInt(const std::string& s, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    *out = std::strtol(s.c_str(), &end, 0);
    return end && *end == '\0';
}

// Splits at the first colon, so "0:600" gives 0 and 600, while "1:2:3" fails because "2:3" is not
// a number.
bool ToPair(const std::string& s, double* a, double* b) {
    const auto colon = s.find(':');
    return colon != std::string::npos && ToDouble(s.substr(0, colon), a) &&
           ToDouble(s.substr(colon + 1), b);
}

// Empty text gives no parts at all, which is why callers test for an empty list before reading the
// first part. An empty part in the middle is kept, but a separator at the very end adds none:
// "hart," gives just "hart".
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(Trim(part));
    return parts;
}

// Returns false so that a caller can report and leave in one statement. A null error means the
// caller does not want the message.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Texts the unit sends in its replies: the host's reply parser takes a blank
// or a control character as a broken frame, and ';', '!' and '$' have their
// own meaning on the line, so a real unit never sends them inside a field.
bool IsFieldText(const std::string& s) {
    // Read as unsigned, bytes above 0x7F stay above 0x20 and pass; as a signed char they would be
    // negative and be refused as control characters.
    for (unsigned char ch : s)
        if (ch <= 0x20 || ch == ';' || ch == '!' || ch == '$' || ch == 0x7F) return false;
    return !s.empty();
}

// One key of the calibrator or the bench.
bool ApplyOne(const std::string& key, const std::string& value, BenchConfig* c,
              std::string* error) {
    auto& cal = c->calibrator;
    auto& pn = c->pneumatics;
    double d = 0, d2 = 0;
    long n = 0;
    // Captures by reference, so each branch below can reject its value with one message that names
    // the key and the text.
    auto bad = [&] { return Fail(error, "bad value for " + key + ": " + value); };

    if (key == "type") {
        if (!ToInt(value, &n)) return bad();
        cal.type_code = static_cast<int>(n);
    } else if (key == "range") {
        // The upper limit must lie above the lower one, because the bench derives the default ramp
        // rate and stability from the span between them.
        if (!ToPair(value, &d, &d2) || d2 <= d) return bad();
        cal.lower_kpa = static_cast<float>(d);
        cal.upper_kpa = static_cast<float>(d2);
    } else if (key == "sensor2") {
        if (!ToDouble(value, &d) || d < 0) return bad();
        cal.sensor2_upper_kpa = d;
    } else if (key == "pressure_type") {
        if (!ToInt(value, &n) || n < 0 || n > 2) return bad();
        cal.settings.pressure_type = static_cast<int>(n);
    } else if (key == "unit") {
        if (!ToInt(value, &n) || n < 0 || n > 7) return bad();
        cal.settings.unit = static_cast<int>(n);
    } else if (key == "decimals") {
        if (!ToInt(value, &n) || n < 0 || n > 5) return bad();
        cal.settings.decimals = static_cast<int>(n);
    } else if (key == "averaging") {
        if (!ToInt(value, &n) || n < 1 || n > 29) return bad();
        cal.settings.averaging = static_cast<int>(n);
    } else if (key == "set_point") {
        if (!ToDouble(value, &d)) return bad();
        cal.settings.set_point = static_cast<float>(d);
    } else if (key == "serial") {
        if (!IsFieldText(value)) return bad();
        cal.serial = value;
    } else if (key == "date") {
        if (!IsFieldText(value)) return bad();
        cal.date = value;
    } else if (key == "model") {
        if (!IsFieldText(value) || value.size() > 15) return bad();
        cal.model = value;
    } else if (key == "model_code") {
        if (!ToInt(value, &n)) return bad();
        cal.model_code = static_cast<int>(n);
    } else if (key == "firmware") {
        // The two numbers are separated by a colon, not a point, so "2:10" gives minor 10 and
        // stays distinct from "2:1". The casts drop any fraction.
        if (!ToPair(value, &d, &d2)) return bad();
        cal.firmware_major = static_cast<int>(d);
        cal.firmware_minor = static_cast<int>(d2);
    } else if (key == "remote_required") {
        if (!ToInt(value, &n)) return bad();
        cal.require_remote = n != 0;
    } else if (key == "zero_offset") {
        if (!ToDouble(value, &d)) return bad();
        cal.zero_offset_kpa = d;
    } else if (key == "noise") {
        if (!ToDouble(value, &d) || d < 0) return bad();
        cal.noise_pct = d;
    } else if (key == "rate") {
        // Zero is refused because the bench takes a rate of zero or less as not set and puts its
        // own default in place.
        if (!ToDouble(value, &d) || d <= 0) return bad();
        pn.rate_kpa_s = d;
    } else if (key == "barometer") {
        if (!ToDouble(value, &d) || d <= 0) return bad();
        pn.barometer_kpa = d;
    } else if (key == "source") {
        if (!ToDouble(value, &d)) return bad();
        pn.source_kpa = d;
    } else if (key == "leak") {
        if (!ToDouble(value, &d) || d < 0) return bad();
        pn.leak_kpa_per_min = d;
    } else if (key == "velt") {
        if (!ToInt(value, &n)) return bad();
        c->velt = n != 0;
    } else if (key.size() == 3 && key.rfind("ch", 0) == 0 && key[2] >= '1' && key[2] <= '4') {
        // The digit 1..4 becomes index 0..3. ApplyBenchSettings has emptied the list beforehand,
        // so repeated keys add up: two ch1 entries give two devices on channel 1.
        auto& list = c->channels[static_cast<size_t>(key[2] - '1')];
        // Also removes devices that earlier entries for this channel added, so the order of the
        // entries counts.
        if (value == "none") {
            list.clear();
            return true;
        }
        TransmitterConfig t;
        if (!ParseTransmitterSpec(value, &t, error)) return false;
        list.push_back(t);
    } else if (key.size() == 8 && key.rfind("relay", 0) == 0 && key[6] == '.') {
        // relayC.R = set:hysteresis[:falling]
        const int ch = key[5] - '1', relay = key[7] - '1';
        // For "relay3.2" the digits give channel index 2 and relay index 1. A digit out of range
        // is reported as an unknown key, since the fault lies in the name and not in the value.
        if (ch < 0 || ch > 3 || relay < 0 || relay > 1) return Fail(error, "unknown key " + key);
        const auto parts = Split(value, ':');
        // Filled in locally and stored only once both numbers have parsed, so a bad value leaves
        // an earlier switch as it was. "300:5" gives a set point of 300 kPa and a hysteresis of 5,
        // not falling.
        PressureSwitchConfig sw;
        sw.fitted = true;
        if (parts.size() < 2 || !ToDouble(parts[0], &sw.set_kpa) ||
            !ToDouble(parts[1], &sw.hysteresis_kpa))
            return bad();
        sw.falling = parts.size() > 2 && parts[2] == "falling";
        c->velt_config.switches[static_cast<size_t>(ch)][static_cast<size_t>(relay)] = sw;
    } else if (key == "tulm") {
        if (value == "off")
            c->tulm.link = TulmLink::None;
        else if (value == "port")
            c->tulm.link = TulmLink::OwnPort;
        else if (value == "orvel")
            c->tulm.link = TulmLink::ThroughCalibrator;
        else
            return bad();
    } else if (key == "tulm_rate") {
        // Only these four rates are taken; the bench passes the value on as the baud rate of the
        // module's own port.
        if (!ToInt(value, &n) || (n != 1200 && n != 9600 && n != 19200 && n != 57600)) return bad();
        c->tulm.baud = static_cast<uint32_t>(n);
    } else if (key == "tulm_type") {
        if (!ToInt(value, &n) || (n != 13 && n != 43 && n != 81 && n != 108)) return bad();
        c->tulm.type_code = static_cast<int>(n);
    } else if (key == "tulm_unit") {
        if (!ToInt(value, &n) || n < 0 || n > 7) return bad();
        c->tulm.unit_index = static_cast<int>(n);
    } else if (key == "tulm_range") {
        if (!ToPair(value, &d, &d2)) return bad();
        c->tulm.lower = static_cast<float>(d);
        c->tulm.upper = static_cast<float>(d2);
    } else if (key == "tulm_address") {
        if (!ToInt(value, &n) || n < 1 || n > 255) return bad();
        c->tulm.address = static_cast<int>(n);
    } else if (key == "tulm_serial") {
        if (!ToInt(value, &n)) return bad();
        c->tulm.serial = static_cast<int32_t>(n);
    } else if (key == "tulm_error") {
        if (!ToDouble(value, &d)) return bad();
        c->tulm.error_kpa = d;
    } else if (key == "timing") {
        if (value == "real")
            c->timing = LineTiming::Real;
        else if (value == "instant")
            c->timing = LineTiming::Instant;
        else
            return bad();
    } else if (key == "seed") {
        if (!ToInt(value, &n)) return bad();
        c->seed = static_cast<uint64_t>(n);
    } else if (key == "fault") {
        BenchConfig::ScriptedFault f;
        // The parser has already written its own message, so bad() is not used here, just as for
        // transmitters. Repeated fault keys add up, and the bench installs them in this order.
        if (!ParseFaultSpec(value, &f.fault, &f.port, error)) return false;
        c->faults.push_back(f);
    } else {
        return Fail(error, "unknown key " + key);
    }
    return true;
}

}  // namespace

// The kind comes first and options follow in any order: "hart,addr=2,range=0:100" gives a HART
// device at polling address 2 ranged 0..100. The target is reset to defaults before parsing, so
// nothing from its earlier contents survives, and a later option overrides an earlier one with the
// same key.
bool ParseTransmitterSpec(const std::string& text, TransmitterConfig* t, std::string* error) {
    const auto parts = Split(text, ',');
    if (parts.empty()) return Fail(error, "empty transmitter");
    *t = TransmitterConfig{};
    if (parts[0] == "hart")
        t->hart = true;
    else if (parts[0] == "analog")
        t->hart = false;
    else if (parts[0] == "voltage") {
        // A voltage device takes no HART requests; beyond that it differs from "analog" only in
        // its signal kind.
        t->hart = false;
        t->signal = OutputSignal::Voltage;
    } else
        return Fail(error, "transmitter kind must be hart, analog or voltage: " + parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto eq = parts[i].find('=');
        // Without an equals sign the whole part is the key and the value is "1", so "wp" means the
        // same as "wp=1". It also lets plain words such as "absolute" stand alone; for those the
        // key by itself turns the option on.
        const std::string k = parts[i].substr(0, eq),
                          v = eq == std::string::npos ? "1" : parts[i].substr(eq + 1);
        double d = 0, d2 = 0;
        // Numbers are read as long and checked before they count, because the fields are narrower:
        // a short polling address is 0..63, the unit, maker and type codes fill one byte, and a
        // HART device id has 24 bits.
        long n = 0;
        // In the branches with a comma, the assignment after it runs even when the check has
        // failed. For "addr=64" ok becomes false, 64 is still stored, and the test at the end of
        // the loop turns the whole text down.
        bool ok = true;
        if (k == "addr")
            ok = ToInt(v, &n) && n >= 0 && n <= 63, t->polling_address = static_cast<uint8_t>(n);
        else if (k == "range")
            ok = ToPair(v, &t->lower_range, &t->upper_range);
        else if (k == "unit")
            ok = ToInt(v, &n) && n >= 0 && n <= 255, t->units = static_cast<uint8_t>(n);
        else if (k == "out") {
            // The position in this table is the code stored in output_type, so "0-5" is 0 and
            // "4-20" is 1. Reordering the entries would change what every setting means.
            static const char* kTypes[] = {"0-5", "4-20", "5-0", "20-4"};
            // Starts as false so that a text matching no entry is refused.
            ok = false;
            for (int i2 = 0; i2 < 4; ++i2)
                if (v == kTypes[i2]) t->output_type = i2, ok = true;
        } else if (k == "tf")
            ok = (v == "lin" || v == "0" || v == "sqrt" || v == "1"),
            t->transfer_function = (v == "sqrt" || v == "1");
        else if (k == "rev")
            ok = ToInt(v, &n) && (n == 5 || n == 7), t->hart_revision = static_cast<int>(n);
        else if (k == "id")
            ok = ToInt(v, &n) && n >= 0 && n < (1 << 24), t->device_id = static_cast<uint32_t>(n);
        else if (k == "mfr")
            ok = ToInt(v, &n) && n >= 0 && n <= 255, t->manufacturer = static_cast<uint8_t>(n);
        else if (k == "dtype")
            ok = ToInt(v, &n) && n >= 0 && n <= 255, t->device_type = static_cast<uint8_t>(n);
        else if (k == "tag")
            t->tag = v;
        else if (k == "error")
            ok = ToDouble(v, &t->zero_error_pct);
        else if (k == "span_error")
            ok = ToDouble(v, &t->span_error_pct);
        else if (k == "dac_error")
            ok = ToDouble(v, &t->dac_zero_error_ma);
        else if (k == "dac_gain_error")
            ok = ToDouble(v, &t->dac_gain_error_pct);
        else if (k == "damping")
            ok = ToDouble(v, &t->damping_s) && t->damping_s >= 0;
        else if (k == "wp")
            ok = ToInt(v, &n), t->write_protect = n != 0;
        else if (k == "vrange")
            ok = ToPair(v, &d, &d2), t->voltage_low = d, t->voltage_high = d2;
        else if (k == "no_current_trim")
            t->supports_current_trim = false;
        else if (k == "no_maker_commands")
            t->supports_maker_commands = false;
        else if (k == "absolute")
            t->absolute = true;
        else if (k == "strict_addr")
            t->strict_address = true;
        else
            return Fail(error, "unknown transmitter key " + k);
        // Quotes the whole part, key included, so the user can find it in a long specification.
        if (!ok) return Fail(error, "bad transmitter value " + parts[i]);
    }
    return true;
}

// The kind comes first and the rest narrows it: "no_reply,cmd=3,times=2,port=tulm" sets command 3
// and a count of 2 and names the module's port. Without a port option the fault belongs to the
// calibrator's port.
bool ParseFaultSpec(const std::string& text, Fault* fault, std::string* port, std::string* error) {
    const auto parts = Split(text, ',');
    *fault = Fault{};
    *port = "calibrator";
    // The empty test must stay first, as it keeps parts[0] from being read when there are no
    // parts.
    if (parts.empty() || !ParseFaultKind(parts[0], &fault->kind))
        return Fail(error, "unknown fault: " + text);
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto eq = parts[i].find('=');
        // Unlike a transmitter option, a fault option has no plain-word form, so a missing value
        // is an error.
        if (eq == std::string::npos) return Fail(error, "fault option without value: " + parts[i]);
        const std::string k = parts[i].substr(0, eq), v = parts[i].substr(eq + 1);
        // Each branch tests the key together with its value, so a known key with an unusable
        // value, such as "proto=x", falls through to the last else and is reported there. "always"
        // is matched before the numeric form and stored as -1.
        long n = 0;
        if (k == "port" && (v == "calibrator" || v == "tulm"))
            *port = v;
        else if (k == "proto" && v == "hart")
            fault->protocol = Protocol::Hart;
        else if (k == "proto" && v == "cal")
            fault->protocol = Protocol::Calibrator;
        else if (k == "times" && v == "always")
            fault->times = -1;
        else if (k == "times" && ToInt(v, &n))
            fault->times = static_cast<int>(n);
        else if (k == "cmd" && ToInt(v, &n))
            fault->command = static_cast<int>(n);
        else if (k == "addr" && ToInt(v, &n))
            fault->address = static_cast<int>(n);
        else if (k == "value" && ToInt(v, &n))
            fault->value = static_cast<int>(n);
        else
            return Fail(error, "bad fault option " + parts[i]);
    }
    return true;
}

bool ApplyBenchSettings(const std::vector<std::pair<std::string, std::string>>& settings,
                        BenchConfig* config, std::string* error) {
    // The family goes first wherever it stands in the list, because a preset replaces the whole
    // configuration and would wipe out settings applied before it. If it is given twice the last
    // one wins; if it is absent, the caller's configuration is the starting point.
    for (const auto& [key, value] : settings) {
        if (key != "family") continue;
        if (value == "brask")
            *config = BenchConfig::Brask();
        else if (value == "orvel")
            *config = BenchConfig::Orvel();
        else
            return Fail(error, "family must be brask or orvel");
    }
    // A channel named in the settings is described by them alone.
    std::array<bool, 4> cleared{};
    // Clearing is a pass of its own, ahead of any adding. With the single entry ch1=analog,
    // channel 1 ends up with that device alone and not with the preset's transmitter as well,
    // while unnamed channels keep what the preset gave them.
    for (const auto& [key, value] : settings) {
        if (key.size() == 3 && key.rfind("ch", 0) == 0 && key[2] >= '1' && key[2] <= '4') {
            const auto ch = static_cast<size_t>(key[2] - '1');
            if (!cleared[ch]) config->channels[ch].clear();
            cleared[ch] = true;
        }
    }
    // Applied in list order, so for a key with a single value the last entry wins, while ch and
    // fault entries accumulate.
    for (const auto& [key, value] : settings) {
        if (key == "family") continue;
        if (!ApplyOne(key, value, config, error)) return false;
    }
    return true;
}

// Appends to settings without clearing it, so pairs from several sources can be joined, and their
// order decides which one wins. Keys and values are not checked here; a misspelt key shows up only
// when the settings are applied.
bool ReadSettingsFile(const std::string& path,
                      std::vector<std::pair<std::string, std::string>>* settings,
                      std::string* error) {
    std::ifstream in(path);
    if (!in) return Fail(error, "cannot read " + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the file.
        ++number;
        // A hash starts a comment anywhere in the line, even inside a value: "tulm_rate = 9600 #
        // slow" leaves 9600, and a tag cannot contain one.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        line = Trim(line);
        if (line.empty()) continue;
        // The first equals sign separates key from value and later ones belong to the value: "ch1
        // = hart,addr=2" gives ch1 and "hart,addr=2".
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            return Fail(error, path + ":" + std::to_string(number) + ": expected key = value");
        settings->emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
    return true;
}

// This text is kept by hand, not built from the parsers, so a new key, option or limit in
// ApplyOne, ParseTransmitterSpec or ParseFaultSpec has to be entered here too. The result is a
// string literal: it lives as long as the program and must not be freed.
const char* BenchSettingsHelp() {
    return R"(Bench settings (command line --key=value, or key = value lines in a file):
  family=brask|orvel      calibrator family (Brask 84/85 with controller, Orvel 105/106 with valves)
  type=N                  type code the unit reports (84, 85, 105, 106)
  range=LO:HI             measuring range, kPa (default 0:600)
  sensor2=KPA             Orvel: second, finer sensor up to KPA (0 = none; default 60)
  pressure_type=0|1|2     absolute, gauge, gauge-vacuum (stored setting)
  unit=0..7 decimals=0..5 averaging=1..29 set_point=KPA   stored settings
  serial=TEXT date=TEXT model=TEXT model_code=N firmware=MAJOR:MINOR   identity
  remote_required=0|1     refuse control commands outside remote mode (default 1)
  zero_offset=KPA         zero drift removed by the zero adjustment (default 0.02)
  noise=PCT               reading noise, % of span (default 0.0005)
  rate=KPA_S              controller's top rate (default 5 % of the span per second)
  barometer=KPA source=KPA leak=KPA_MIN   atmosphere, Orvel source pressure, leak
  velt=0|1                measuring-channel module fitted (default 1)
  chN=none|SPEC           transmitter on channel N (1..4); repeat the key for several
      SPEC = hart|analog|voltage[,addr=0..63][,range=LO:HI][,unit=HART_CODE][,out=4-20|0-5|5-0|20-4]
             [,tf=lin|sqrt][,rev=5|7][,id=N][,mfr=N][,dtype=N][,tag=TEXT][,error=PCT]
             [,span_error=PCT][,dac_error=MA][,dac_gain_error=PCT][,damping=S][,wp=1]
             [,vrange=LO:HI][,no_current_trim][,no_maker_commands][,absolute][,strict_addr]
  relayC.R=SET:HYST[:falling]   pressure switch on channel C relay R (1..2), kPa
  tulm=off|port|orvel     external reference module: none, own port (Brask), through the Orvel
  tulm_rate=1200|9600|19200|57600  tulm_type=13|43|81|108  tulm_unit=0..7
  tulm_range=LO:HI tulm_address=N tulm_serial=N tulm_error=KPA
  timing=instant|real     line timing (real: every byte takes its time at the baud rate)
  seed=N                  noise seed
  fault=KIND[,cmd=N][,addr=N][,times=N|always][,value=N][,proto=hart|cal][,port=calibrator|tulm]
      KIND = no_reply|partial|bad_crc|garbage|error|slow   (repeatable)
)";
}

}  // namespace sim
