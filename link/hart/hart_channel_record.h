// Copies what the HART search read into the devices-under-test records, so
// the verification starts from the transmitters actually found.
#ifndef ORVEL_HART_CHANNEL_RECORD_H
#define ORVEL_HART_CHANNEL_RECORD_H

namespace orvel {

// kPa per unit of a HART pressure units code; 1 for kPa and for every code
// the calibrators do not convert.
float Hart_KpaFactor(int unitsCode);

// Copies block `ch` into channel record `ch` when the block is present.
void Hart_CopyToChannelRecord(int ch);
// The same for channels 0..3.
void Hart_CopyAllToChannelRecords();

}  // namespace orvel

#endif
