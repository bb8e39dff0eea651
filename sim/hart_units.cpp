#include "sim/hart_units.h"

namespace sim {

double HartUnitKpa(uint8_t code) {
    switch (code) {
        case 1:
            return 0.24884;  // inH2O at 68 F
        case 2:
            return 3.38638;  // inHg at 0 C
        case 3:
            return 2.98608;  // ftH2O at 68 F
        case 4:
            return 0.00980665;  // mmH2O at 68 F
        case 5:
            return 0.133322;  // mmHg
        case 6:
            return 6.8947587;  // psi
        case 7:
            return 100.0;  // bar
        case 8:
            return 0.1;  // mbar
        case 9:
            return 0.0980665;  // g/cm2
        case 10:
            return 98.0665;  // kgf/cm2
        case 11:
            return 0.001;  // Pa
        case 12:
            return 1.0;  // kPa
        case 13:
            return 0.133322;  // torr
        case 14:
            return 101.325;  // atm
        case 145:
            return 0.24884;  // inH2O at 60 F
        case 170:
            return 0.0980638;  // cmH2O at 4 C
        case 171:
            return 9.80638;  // mH2O at 4 C
        case 172:
            return 1.33322;  // cmHg
        case 173:
            return 0.0478803;  // psf
        case 174:
            return 0.1;  // hPa
        case 175:
            return 6.8947587;  // psia
        case 176:
            return 0.00980665;  // kgf/m2
        case 177:
            return 2.98898;  // ftH2O at 4 C
        case 178:
            return 2.98668;  // ftH2O at 60 F
        case 179:
            return 133.322;  // mHg
        case 237:
            return 1000.0;  // MPa
        case 238:
            return 0.249089;  // inH2O at 4 C
        case 239:
            return 0.00980665;  // mmH2O at 4 C
        default:
            return 0.0;
    }
}

}  // namespace sim
