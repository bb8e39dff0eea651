// The state line of the running HART task and the caption of its channel,
// as the workstation shows them (pointers in the shared record).
#ifndef ORVEL_HART_STATE_TEXTS_H
#define ORVEL_HART_STATE_TEXTS_H

namespace orvel {

enum HartStateText : int {
    kStateChannel1 = 0,  // "Канал 1" .. "Канал 4" at 0..3
    kStateSet4mA = 4,
    kStateSet12mA = 5,
    kStateSet20mA = 6,
    kStateMeasureCurrent = 7,
    kStateTuneCurrent = 8,
    kStateSetPmin = 9,
    kStateSetPmax = 10,
    kStateTrimPmin = 11,
    kStateTrimPmax = 12,
    kStateEmpty = 13,
    kStateLeaveFixed = 14,
    kStateWriteAddress0 = 15,
    kStateReadingParameters = 16,
    kStateSearching = 17,
    kStateEmptyToo = 18,
    kStateTextCount = 19,
};

// The text of a state (record encoding, lives as long as the library);
// "" for an index outside the table.
const char* Hart_StateText(int index);

}  // namespace orvel

#endif
