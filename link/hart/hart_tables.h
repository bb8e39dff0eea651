// Operator texts for HART codes: response codes, units codes, device types.
#ifndef ORVEL_HART_TABLES_H
#define ORVEL_HART_TABLES_H

#include <cstdint>

namespace orvel {

// Text of a non-zero response code to `command`. Points into one shared
// buffer that every call overwrites (the block's responseText and the
// library's error text point there too).
const char* Hart_ResponseText(int command, int code);

// Unit text of a HART units code; "" for a code without text. Constant.
const char* Hart_UnitText(int code);

// Looks up `deviceTypeCode` (manufacturer code x 256 + device type) and sets
// the model and manufacturer texts; "n/a" for both when it is not listed.
void Hart_DeviceTypeNames(uint16_t deviceTypeCode);
// Texts of the last Hart_DeviceTypeNames lookup ("n/a" before any).
const char* Hart_ModelText();
const char* Hart_MakerText();

// Name of a HART manufacturer identification code; "n/a" when unknown.
const char* Hart_ManufacturerText(int manufacturerCode);

// Kinds of Hart_TableText.
enum HartTableKind : int {
    kHartTableModel = 0,
    kHartTableMaker = 1,
    kHartTableUnit = 2,
    kHartTableManufacturer = 3,
    kHartTableResponse = 50,
};

// One entry point for every table: model (0) and manufacturer (1) of a
// device type, unit text (2), manufacturer name by code (3), response text
// (50: command in bits 15..8, code in bits 7..0). Any other kind: "n/a".
const char* Hart_TableText(int kind, int value);

}  // namespace orvel

#endif
