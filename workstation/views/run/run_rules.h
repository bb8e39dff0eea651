// The arithmetic and texts of the run view, kept apart from the widgets so
// they test without a window.
#ifndef ARM_VIEWS_RUN_RUN_RULES_H
#define ARM_VIEWS_RUN_RUN_RULES_H

#include <QString>

namespace orvel {
struct TDev;
}

namespace arm::run {

// Where the marker of the setpoint bar stands in a bar `width` pixels wide:
// the band covers setpoint +- 4 x readiness corridor 1 % of the span (the
// run's span, else the calibrator's); beyond it the marker is clamped to 5
// or width - 5 and drawn as outside.
struct MarkerPlace {
    int x = 5;
    bool inside = false;
};
MarkerPlace SetpointMarker(int width, double rangeSpan, double calibratorSpan, double corridor1Pct,
                           double setpoint, double reference);

// The countdown of a channel's statistics: "?" (-3), "не стаб." (-2), " "
// (-1, 0), else "<n> сек.".
QString CountdownText(int secondsLeft);
// A relay's state from the library's relay word bit.
QString RelayStateText(bool on);
// A relay record's switching pressure; "- - -" when there is none.
QString RelayPressureText(float kpa, int decimals);

// |error| within allowedError x analysisFactor (a NaN error is not).
bool ErrorWithinLimit(double error, double allowedError, double analysisFactor);
// The row list marks an error red from the limit on (|error| >= limit).
bool ErrorMarkedInList(double error, double allowedError, double analysisFactor);

// Instruction state of an Orvel run: 0 nothing to say, 1 "switch the input
// on", 2 "set the pressure".
int InstructionState(bool running, bool connected, bool inputOpen, bool externalSource);

// The reduced error of a dial-gauge reading: (reading in kPa - reference) /
// span in kPa x 100; NaN for a zero span.
double DialGaugeError(double readingKpa, double referenceKpa, double spanKpa);

// A row added by hand: the next free row of the result table filled from
// the record's present readings (the pressure in the device's own unit);
// false when the table is full (200 rows).
bool AddRowByHand(orvel::TDev& dev);

}  // namespace arm::run

#endif
