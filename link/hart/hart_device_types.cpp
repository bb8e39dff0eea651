#include <cstdint>

#include "link/hart/hart_tables.h"

namespace orvel {

namespace {

struct DeviceTypeEntry {
    uint16_t code;  // manufacturer identification code x 256 + device type
    const char* model;
    const char* maker;
};

// Device types identified by command 0. Only codes confirmed by the makers'
// own documents are listed: a wrong model name in a verification protocol is
// worse than "n/a". Add rows here as devices are met in the field.
const DeviceTypeEntry kDeviceTypes[] = {
    {0x0A01, "TRI20", "Brooks Instrument"},
    {0x1104, "FMU861", "Endress & Hauser"},
    {0x1122, "FMP55", "Endress & Hauser"},
    {0x1131, "PMD7xB", "Endress & Hauser"},
    {0x1142, "Promag 53", "Endress & Hauser"},
    {0x1145, "Promag 10", "Endress & Hauser"},
    {0x1303, "DVC6000", "Fisher Controls"},
    {0x1641, "TZIDC", "ABB"},
    {0x260D, "3044C", "Rosemount"},
    {0x371C, "AXG", "Yokogawa"},
};

struct ManufacturerEntry {
    uint8_t code;
    const char* name;
};

// HART manufacturer identification codes (the first byte of a long address
// without its master bit).
const ManufacturerEntry kManufacturers[] = {
    {0x0A, "Brooks Instrument"},
    {0x11, "Endress & Hauser"},
    {0x13, "Fisher Controls"},
    {0x14, "Foxboro"},
    {0x15, "Fuji Electric"},
    {0x16, "ABB"},
    {0x17, "Honeywell"},
    {0x1A, "ABB"},
    {0x1F, "Micro Motion"},
    {0x26, "Rosemount"},
    {0x2A, "Siemens"},
    {0x36, "Yamatake"},
    {0x37, "Yokogawa"},
    {0x3E, "Smar"},
    {0x45, "Krohne"},
    {0x62, "VEGA"},
};

const char kNotAvailable[] = "n/a";

const char* g_modelText = kNotAvailable;
const char* g_makerText = kNotAvailable;

}  // namespace

void Hart_DeviceTypeNames(uint16_t deviceTypeCode) {
    g_modelText = kNotAvailable;
    g_makerText = kNotAvailable;
    for (const DeviceTypeEntry& entry : kDeviceTypes) {
        if (entry.code == deviceTypeCode) {
            g_modelText = entry.model;
            g_makerText = entry.maker;
            return;
        }
    }
}

const char* Hart_ModelText() {
    return g_modelText;
}
const char* Hart_MakerText() {
    return g_makerText;
}

const char* Hart_ManufacturerText(int manufacturerCode) {
    for (const ManufacturerEntry& entry : kManufacturers) {
        if (entry.code == manufacturerCode) return entry.name;
    }
    return kNotAvailable;
}

}  // namespace orvel
