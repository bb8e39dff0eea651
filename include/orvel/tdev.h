// TDev: the one record the link library and the workstation share.
//
// The library owns a single static instance and hands its address to the
// host once (SetTask code 2). From then on both sides read and write it
// directly on the host's one thread: the host writes its wishes, the library
// its results. Operators' tools and older workstation builds address fields
// by byte offset, so the layout is fixed: packed, little-endian, IEEE-754
// single floats, NaN meaning "no value", texts zero-terminated CP1251.
//
// Built for a 32-bit target the record is 48480 bytes with every offset
// below (tests/layout32 proves it with -m32). On a 64-bit build the pointer
// and handle fields widen and move the fields behind them; both programs are
// built from this header and the host compares the size of the layout it was
// built with.
//
// Offsets in the comments are the 32-bit ones.
#ifndef ORVEL_TDEV_H
#define ORVEL_TDEV_H

#include <cstddef>
#include <cstdint>

struct PlatWindow;

namespace orvel {

#pragma pack(push, 1)

// One sample of a statistics window.
struct TStatSample {
    uint8_t valid;
    float value;
    uint32_t tick;  // ms, tick count
};

constexpr int kStatMaxCapacity = 200;

// A sliding statistics window (1873 bytes): mean, spread, extremes, rate,
// steadiness and corridor of the newest samples of one quantity.
struct TStat {
    int32_t count;                          // 0   samples held
    int32_t position;                       // 4   ring index of the newest sample
    TStatSample samples[kStatMaxCapacity];  // 8
    float center;                           // 1808 target of the corridor
    int32_t holdTime;                       // 1812 ms a value must stay steady to be stable
    float steadyLimit;                      // 1816 largest deviation still steady
    float halfWidth;                        // 1820 corridor half-width
    int32_t capacity;                       // 1824 window length, 0 disables
    uint8_t inCorridor;                     // 1828
    uint8_t corridorChanged;                // 1829
    uint8_t holdElapsed;                    // 1830
    uint8_t stable;                         // 1831
    uint8_t steady;                         // 1832
    float last;                             // 1833
    float previous;                         // 1837
    float mean;                             // 1841
    float spread;                           // 1845
    float minimum;                          // 1849
    float maximum;                          // 1853
    float rate;                             // 1857 change per second
    uint32_t steadySince;                   // 1861
    uint32_t holdUntil;                     // 1865 0 when not counting
    int32_t secondsLeft;                    // 1869 ORVEL_COUNTDOWN_NOT_STEADY when not counting
};

// Measuring channel i (3764 bytes at 2048 + 3764 * i).
struct TChannel {
    float signal;       // 0 channel signal (mA, or V)
    float pressure;     // 4 pressure in the device's own unit
    float pressureKpa;  // 8
    TStat statA;        // 12 statistics of the kPa value
    TStat statB;        // 1885 statistics of the signal
    uint8_t reserved[2];
    float deviation;  // 3760 deviation from the reference, % of span
};

// A dynamic variable of a HART device (50 bytes).
struct THartVariable {
    int32_t present;             // 0
    float value;                 // 4
    uint8_t unitCode;            // 8
    const char* unitText;        // 9
    int32_t lowerTrimSupported;  // 13
    int32_t upperTrimSupported;  // 17
    uint8_t trimUnit;            // 21
    float lowerTrimPoint;        // 22
    float upperTrimPoint;        // 26
    float trimGuidelines[5];     // 30
};

constexpr uint32_t kHartDevMagic = 23163;

// What the HART master knows of the transmitter on one channel (711 bytes).
struct THartDev {
    uint32_t size;           // 0   sizeof(THartDev); with magic marks a valid block
    int32_t present;         // 4
    uint8_t longAddress[5];  // 8
    uint8_t reserved13[3];
    char modelName[100];         // 16
    char makerName[100];         // 116
    uint8_t receiverWork[12];    // 216
    uint8_t lastDelimiter;       // 228
    uint8_t lastShortAddress;    // 229
    uint8_t lastLongAddress[5];  // 230
    uint8_t reserved235[3];
    uint8_t lastCommand;           // 238
    uint8_t responseCode;          // 239
    uint8_t deviceStatus;          // 240
    uint8_t replyData[80];         // 241
    uint8_t replyDataCount;        // 321
    uint8_t receiverByte;          // 322
    const char* responseText;      // 323
    uint16_t deviceTypeCode;       // 327 manufacturer * 256 + device type
    uint8_t requestPreambles;      // 329
    uint8_t universalRevision;     // 330
    uint8_t deviceRevision;        // 331
    uint8_t softwareRevision;      // 332
    uint8_t hardwareRevision;      // 333
    uint8_t signalingCode;         // 334
    uint8_t maxDeviceVariables;    // 335
    uint8_t flags;                 // 336
    uint32_t deviceId;             // 337
    uint8_t responsePreambles;     // 341
    uint16_t configChangeCounter;  // 342
    uint8_t extendedStatus;        // 344
    uint16_t manufacturerCode16;   // 345
    uint16_t distributorCode16;    // 347
    uint8_t deviceProfile;         // 349
    int32_t variableCount;         // 350
    THartVariable variables[4];    // 354
    float loopCurrent;             // 554
    float percentOfRange;          // 558
    char tag[8];                   // 562
    char descriptor[16];           // 570
    uint8_t reserved586[16];
    int16_t year;                 // 602
    int16_t month;                // 604
    int16_t day;                  // 606
    uint32_t sensorSerial;        // 608
    uint8_t sensorLimitsUnit;     // 612
    float upperSensorLimit;       // 613
    float lowerSensorLimit;       // 617
    float minimumSpan;            // 621
    uint8_t alarmSelection;       // 625
    uint8_t transferFunction;     // 626
    uint8_t rangeUnits;           // 627
    uint8_t writeProtect;         // 628
    uint8_t distributorCode;      // 629
    float upperRangeValue;        // 630
    float lowerRangeValue;        // 634
    float damping;                // 638
    uint8_t pollingAddress;       // 642
    uint8_t loopCurrentMode;      // 643
    uint8_t variableClasses[4];   // 644
    uint8_t outputType;           // 648 0 = 0-5, 1 = 4-20, 2 = 5-0, 3 = 20-4 mA
    uint8_t outputFlags;          // 649
    float outputValues[2];        // 650
    float outputCoefficients[2];  // 658
    char message[32];             // 666
    uint8_t reserved698[9];
    uint32_t magic;  // 707 kHartDevMagic
};

// HART current-output check of one channel (28 bytes at 20312 + 28 * ch).
struct THartCurrentCheck {
    int32_t included;    // 0 takes part in the search, check and trim
    float measured[3];   // 4 at 4, 12, 20 mA
    float deviation[3];  // 16 % of the output span
};

// Device under test on one channel (376 bytes at 21704 + 376 * ch).
struct TDeviceUnderTest {
    int32_t enabled;           // 0
    char name[40];             // 4
    char model[40];            // 44
    char serial[40];           // 84
    char inventory[40];        // 124
    char owner[120];           // 164
    float allowedError;        // 284 % of span
    float damping;             // 288 s
    int32_t transferFunction;  // 292 0 linear, 1 square root
    float lowerLimit;          // 296 device unit
    float lowerLimitKpa;       // 300
    float upperLimit;          // 304
    float upperLimitKpa;       // 308
    char unit[20];             // 312
    float outputLow;           // 332
    uint8_t reserved336[4];
    float outputHigh;  // 340
    uint8_t reserved344[4];
    char outputUnit[20];  // 348
    int32_t signalType;   // 368
    float kpaFactor;      // 372 device unit -> kPa
};

// One channel of a verification result row.
struct TResultChannel {
    float electrical;       // +0  reading
    float idealElectrical;  // +4  at the reference pressure
    float pressure;         // +8  device unit
    float pressureKpa;      // +12
    float reducedError;     // +16 % of span
    float uncertainty;      // +20 device unit
};

// One recorded verification point (104 bytes).
struct ResultRow {
    int32_t used;
    float referencePressure;  // kPa
    TResultChannel channels[4];
};

struct TPoint {
    float percent;
    float dwell;  // s
};

// A pressure-switch (relay) record of one channel (24 bytes).
struct TRelayRecord {
    int32_t relay1Active;
    float relay1OnPressure;
    float relay1OffPressure;
    int32_t relay2Active;
    float relay2OnPressure;
    float relay2OffPressure;
};

constexpr uint32_t kTDevSize32 = 48480;
constexpr int kMaxPoints = 200;
constexpr int kHistoryLength = 200;

struct TDev {
    // ---- header (0..171) ----------------------------------------------
    uint32_t size;          // 0     sizeof(TDev)
    const char* signature;  // 4     "TDev"
    int32_t family;         // 8     W: 0 Brask, 1 Orvel
    int32_t deviceType;     // 12    identification type code
    uint8_t reserved16[4];
    uint32_t timerTick;    // 20    tick of the last timer call
    uint32_t stepDueTick;  // 24    deadline of the current step
    int32_t taskCode;      // 28
    uint32_t* taskArg;     // 32
    int32_t noticeCode;    // 36
    uint8_t reserved40[4];
    int32_t compositeCheckActive;  // 44
    int32_t hartPointIndex;        // 48
    int32_t hartProgress;          // 52
    const char* channelText;       // 56
    const char* stateText;         // 60
    const char* extraText;         // 64
    int32_t errorCode;             // 68
    const char* errorText;         // 72
    int32_t connected;             // 76
    int32_t linkState;             // 80    0 none, 2 established
    int32_t regulationChanged;     // 84    W
    int32_t comPort;               // 88    W: 0 = every port
    int32_t foundComPort;          // 92
    char barometerText[20];        // 96
    char speedText[20];            // 116
    int32_t activeModule;          // 136
    float sensorUpperLimit;        // 140   W
    float referencePressure;       // 144   kPa
    float referencePressureUnit;   // 148   display unit
    char pressureText[20];         // 152

    // ---- statistics and channels -----------------------------------------
    TStat pressureStats;  // 172
    uint8_t reserved2045[3];
    TChannel channels[4];  // 2048

    // ---- control and measuring-channel state (17104..17191) -------------
    int32_t inputValve;           // 17104 Orvel switch A
    int32_t ventValve;            // 17108 Orvel switch B
    int32_t controllerMode;       // 17112 Brask: 0 measure, 1 regulate, 2 vent
    float setpoint;               // 17116 kPa
    char setpointText[20];        // 17120
    int32_t moduleFitted;         // 17140
    int32_t channelDataValid;     // 17144
    int32_t moduleFittedForPass;  // 17148
    uint8_t reserved17152[4];
    int32_t inputMode;         // 17156 sensor type: 8 current, 6 voltage
    int32_t healthyChannels;   // 17160
    float channelSignal[4];    // 17164
    uint8_t channelStatus[4];  // 17180
    int32_t relayWord;         // 17184
    int32_t relayWordBefore;   // 17188

    // ---- settings block (17192..17255) -----------------------------------
    int32_t settingsRead;          // 17192
    int32_t pressureSource;        // 17196 3 = external module
    int32_t subRange;              // 17200
    int32_t pressureType;          // 17204 0 absolute, 1 gauge, 2 gauge-vacuum
    int32_t unitIndex;             // 17208
    int32_t decimals;              // 17212
    int32_t averaging;             // 17216
    float readinessCorridor1;      // 17220 % of span
    int32_t storedControllerMode;  // 17224
    int32_t autoRange;             // 17228
    uint8_t reserved17232[4];
    float storedSetpoint;      // 17236 kPa
    float readinessCorridor2;  // 17240 % of span
    float unitFactorInverse;   // 17244 display unit -> kPa
    float unitFactor;          // 17248 kPa -> display unit
    int32_t handReference;     // 17252 W

    // ---- range and identity (17256..17379) ------------------------------
    int32_t identityRead;     // 17256
    char serialNumber[40];    // 17260
    char productionDate[40];  // 17300
    float lowerLimit;         // 17340 kPa
    float upperLimit;         // 17344 kPa
    float span;               // 17348 kPa
    float spanUnit;           // 17352 display unit
    int32_t firmwareVersion;  // 17356
    union {
        char modelText[16];  // 17360 Orvel
        struct {
            uint8_t modelTextHead[12];
            int32_t modelCode;  // 17372 Brask
        } brask;
    } model;
    uint8_t accuracyClass1;  // 17376
    uint8_t accuracyClass2;  // 17377
    uint8_t reserved17378[2];

    // ---- external reference module (17380..17431) -----------------------
    int32_t extIdentified;     // 17380 W clears it to force identification
    int32_t extAddress;        // 17384
    int32_t extTypeCode;       // 17388 13, 43, 81, 108
    int32_t extModuleType;     // 17392
    float extLowerLimit;       // 17396
    float extUpperLimit;       // 17400
    float extOffset;           // 17404
    int32_t extComPort;        // 17408 W
    int32_t extBaudRate;       // 17412
    int32_t extBaudIndex;      // 17416
    int32_t extSerial;         // 17420
    int32_t extAccuracyIndex;  // 17424 W
    float extUnitFactor;       // 17428 module unit -> kPa

    // ---- HART write request (17432..17455) ------------------------------
    uint8_t hartReqAddress;  // 17432 above 200 counts as 0
    uint8_t reserved17433[3];
    float hartReqLower;    // 17436
    float hartReqUpper;    // 17440
    uint8_t hartReqUnits;  // 17444
    uint8_t reserved17445[3];
    float hartReqDamping;     // 17448
    uint8_t hartReqTransfer;  // 17452
    uint8_t reserved17453[3];

    // ---- HART ----------------------------------------------------------
    THartDev hart[4];                   // 17456
    int32_t firstHartChannel;           // 20300 -1 none
    int32_t hartChannel;                // 20304 -1 none
    int32_t probeAddress;               // 20308
    THartCurrentCheck currentCheck[4];  // 20312
    int32_t sensorTrimIncluded[4];      // 20424
    float trimPmin;                     // 20440 kPa
    float trimPmax;                     // 20444 kPa
    float trimCorridor;                 // 20448 % of (Pmax - Pmin)
    int32_t trimHoldTime;               // 20452 s

    // ---- verification run flags (20456..20471) --------------------------
    int32_t dialGaugeMode;  // 20456
    int32_t acceptRequest;  // 20460
    int32_t runMode;        // 20464 OrvelRunMode: 0 verification, 1 relay check
    uint8_t reserved20468[4];

    // ---- verification job block (20472..21699) --------------------------
    char ambientTemperature[8];     // 20472
    char ambientHumidity[8];        // 20480
    char ambientPressure[8];        // 20488
    char protocolNumber[20];        // 20496
    char protocolDate[20];          // 20516
    int32_t isCalibration;          // 20536
    int32_t isPeriodic;             // 20540
    char referenceEquipment[1024];  // 20544
    uint8_t reserved21568[116];
    int32_t readyTime;     // 21684 s
    float readyCorridor;   // 21688 % of span
    float analysisFactor;  // 21692
    int32_t strictMode;    // 21696

    int32_t tableDecimals;          // 21700
    TDeviceUnderTest dut[4];        // 21704
    float rangeBase;                // 23208 kPa
    float rangeSpan;                // 23212 kPa
    TPoint points[kMaxPoints];      // 23216
    int32_t pointCount;             // 24816
    int32_t pointIndex;             // 24820 also the relay check's target count
    ResultRow results[kMaxPoints];  // 24824

    // ---- relay check (45624..45747) -------------------------------------
    uint8_t relay1Selected;  // 45624
    uint8_t relay2Selected;  // 45625
    uint8_t reserved45626[2];
    float relay1Nominal;     // 45628 kPa
    float relay2Nominal;     // 45632
    float relay1Hysteresis;  // 45636
    float relay2Hysteresis;  // 45640
    float relayCheckSpeed;   // 45644 kPa/s
    uint8_t reserved45648[4];
    TRelayRecord relays[4];  // 45652

    uint8_t hartCheckOption;  // 45748
    uint8_t reserved45749[3];

    // ---- tail -----------------------------------------------------------
    int32_t unloadMark;      // 45752
    PlatWindow* hostWindow;  // 45756
    uint8_t reserved45760[24];
    uint32_t debugLastTick;  // 45784
    TStat debugTickStats;    // 45788
    uint8_t reserved47661[3];
    void* replyParser;                    // 47664 first byte: last reply's error code
    int32_t historyIndex;                 // 47668
    const void* history[kHistoryLength];  // 47672 step history (debugging)
    int32_t missedReplies;                // 48472
    int32_t repeatedRequests;             // 48476
};

#pragma pack(pop)

static_assert(sizeof(TStat) == 1873);
static_assert(sizeof(TChannel) == 3764);
static_assert(sizeof(TDeviceUnderTest) == 376);
static_assert(sizeof(ResultRow) == 104);
static_assert(sizeof(TRelayRecord) == 24);
static_assert(sizeof(THartCurrentCheck) == 28);
static_assert(alignof(TDev) == 1);
// With 4-byte pointers the record is the documented one.
static_assert(sizeof(void*) != 4 || sizeof(TDev) == kTDevSize32);
static_assert(sizeof(void*) != 4 || sizeof(THartDev) == 711);
static_assert(sizeof(void*) != 4 || sizeof(THartVariable) == 50);

// The library's one instance (library side only).
TDev& Dev();

}  // namespace orvel

#endif
