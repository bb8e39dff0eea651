#include <cstdint>

#include "link/hart/hart_tables.h"

namespace orvel {

const char* Hart_TableText(int kind, int value) {
    switch (kind) {
        case kHartTableModel:
            Hart_DeviceTypeNames(static_cast<uint16_t>(value));
            return Hart_ModelText();
        case kHartTableMaker:
            Hart_DeviceTypeNames(static_cast<uint16_t>(value));
            return Hart_MakerText();
        case kHartTableUnit:
            return Hart_UnitText(value);
        case kHartTableManufacturer:
            return Hart_ManufacturerText(value);
        case kHartTableResponse:
            return Hart_ResponseText((value >> 8) & 0xFF, value & 0xFF);
        default:
            return "n/a";
    }
}

}  // namespace orvel
