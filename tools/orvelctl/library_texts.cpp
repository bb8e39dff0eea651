#include "tools/orvelctl/library_texts.h"

#include "orvel/orvel_api.h"

namespace orvelctl {

namespace {

struct Wording {
    const char* russian;
    const char* english;
};

// The library's state texts (the blank in the two "Установите" texts is
// stored as a tab, which the comparison treats as a blank).
const Wording kStates[] = {
    {"Канал 1", "channel 1"},
    {"Канал 2", "channel 2"},
    {"Канал 3", "channel 3"},
    {"Канал 4", "channel 4"},
    {"Уст. тока 4 мА", "setting 4 mA"},
    {"Уст. тока 12 мА", "setting 12 mA"},
    {"Уст. тока 20 мА", "setting 20 mA"},
    {"Измерение тока", "measuring the current"},
    {"Подстройка тока", "trimming the current"},
    {"Установите в системе давление Pmin", "set the pressure to Pmin"},
    {"Установите в системе давление Pmax", "set the pressure to Pmax"},
    {"Подстройка сенсора Pmin", "sensor trim at Pmin"},
    {"Подстройка сенсора Pmax", "sensor trim at Pmax"},
    {"Выход из режима фикс. тока", "leaving fixed-current mode"},
    {"Запись адреса 0", "writing polling address 0"},
    {"чтение параметров", "reading the device information"},
    {"Поиск HART-устройств", "searching for HART devices"},
};

std::string BlanksForTabs(std::string text) {
    for (char& c : text) {
        if (c == '\t') c = ' ';
    }
    return text;
}

}  // namespace

std::string EnglishStateText(const std::string& utf8) {
    const std::string text = BlanksForTabs(utf8);
    for (const Wording& w : kStates) {
        if (text == w.russian) return w.english;
    }
    return utf8;
}

std::string EnglishErrorText(int code) {
    switch (code) {
        case ORVEL_ERROR_NO_HART_DEVICES:
            return "no HART devices connected";
        case ORVEL_ERROR_HART_DEVICE_REFUSED:
            return "the HART device answered with an error code";
        case ORVEL_ERROR_CURRENT_TUNE:
            return "the current trim failed";
        case ORVEL_ERROR_FIXED_CURRENT:
            return "the fixed output current could not be set";
        case ORVEL_ERROR_INPUT_MEASUREMENT:
            return "the channel's input could not be measured";
        case ORVEL_ERROR_CHANNEL_SELECTION:
            return "the measuring module did not switch to the channel";
        case ORVEL_ERROR_WRITE_ADDRESS:
            return "writing the polling address failed";
        case ORVEL_ERROR_WRITE_DAMPING:
            return "writing the damping failed";
        case ORVEL_ERROR_WRITE_FUNCTION:
            return "writing the transfer function failed";
        case ORVEL_ERROR_WRITE_RANGE:
            return "writing the range failed";
        case ORVEL_ERROR_WRITE_UNITS:
            return "writing the units failed";
        case ORVEL_ERROR_NO_DEVICES:
            return "no devices connected";
        case ORVEL_ERROR_RANGES_DIFFER:
            return "the devices' ranges differ";
        case ORVEL_ERROR_RANGE_BEYOND_CALIBRATOR:
            return "a device's range exceeds the calibrator's";
        case ORVEL_ERROR_RANGES_UNDEFINED:
            return "the devices' ranges are not defined";
        default:
            return "";
    }
}

}  // namespace orvelctl
