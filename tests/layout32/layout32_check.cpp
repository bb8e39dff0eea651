// Compiled for a 32-bit target only (g++ -m32 -fsyntax-only): every byte
// offset of the shared record that operators' tools and the workstation rely
// on. A field that moves fails the build of this file, and so the test run.
#include <cstddef>

#include "orvel/tdev.h"

static_assert(sizeof(void*) == 4, "this check is meant for a 32-bit target");

using orvel::TDev;
using orvel::THartDev;
using orvel::THartVariable;
using orvel::TStat;

#define AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

static_assert(sizeof(TDev) == 48480);
static_assert(sizeof(TStat) == 1873);
static_assert(sizeof(THartDev) == 711);
static_assert(sizeof(THartVariable) == 50);

// Header.
AT(TDev, size, 0);
AT(TDev, signature, 4);
AT(TDev, family, 8);
AT(TDev, deviceType, 12);
AT(TDev, timerTick, 20);
AT(TDev, stepDueTick, 24);
AT(TDev, taskCode, 28);
AT(TDev, taskArg, 32);
AT(TDev, noticeCode, 36);
AT(TDev, compositeCheckActive, 44);
AT(TDev, hartPointIndex, 48);
AT(TDev, hartProgress, 52);
AT(TDev, channelText, 56);
AT(TDev, stateText, 60);
AT(TDev, extraText, 64);
AT(TDev, errorCode, 68);
AT(TDev, errorText, 72);
AT(TDev, connected, 76);
AT(TDev, linkState, 80);
AT(TDev, regulationChanged, 84);
AT(TDev, comPort, 88);
AT(TDev, foundComPort, 92);
AT(TDev, barometerText, 96);
AT(TDev, speedText, 116);
AT(TDev, activeModule, 136);
AT(TDev, sensorUpperLimit, 140);
AT(TDev, referencePressure, 144);
AT(TDev, referencePressureUnit, 148);
AT(TDev, pressureText, 152);

// Pressure statistics and their fields as seen from the record.
AT(TDev, pressureStats, 172);
AT(TDev, pressureStats.center, 1980);
AT(TDev, pressureStats.steadyLimit, 1988);
AT(TDev, pressureStats.inCorridor, 2000);
AT(TDev, pressureStats.rate, 2029);  // an odd address: the record is packed

// TStat.
AT(TStat, count, 0);
AT(TStat, position, 4);
AT(TStat, samples, 8);
AT(TStat, center, 1808);
AT(TStat, holdTime, 1812);
AT(TStat, steadyLimit, 1816);
AT(TStat, halfWidth, 1820);
AT(TStat, capacity, 1824);
AT(TStat, inCorridor, 1828);
AT(TStat, corridorChanged, 1829);
AT(TStat, holdElapsed, 1830);
AT(TStat, stable, 1831);
AT(TStat, steady, 1832);
AT(TStat, last, 1833);
AT(TStat, previous, 1837);
AT(TStat, mean, 1841);
AT(TStat, spread, 1845);
AT(TStat, minimum, 1849);
AT(TStat, maximum, 1853);
AT(TStat, rate, 1857);
AT(TStat, steadySince, 1861);
AT(TStat, holdUntil, 1865);
AT(TStat, secondsLeft, 1869);

// Channel blocks.
AT(TDev, channels, 2048);
AT(TDev, channels[1], 2048 + 3764);
AT(TDev, channels[3].deviation, 2048 + 3 * 3764 + 3760);
AT(TDev, channels[0].pressure, 2052);
AT(TDev, channels[0].pressureKpa, 2056);
AT(TDev, channels[0].statA, 2060);
AT(TDev, channels[0].statB, 3933);
AT(TDev, channels[2].statA, 2060 + 2 * 3764);
AT(TDev, channels[2].statB, 3933 + 2 * 3764);

// Control and measuring-channel state.
AT(TDev, inputValve, 17104);
AT(TDev, ventValve, 17108);
AT(TDev, controllerMode, 17112);
AT(TDev, setpoint, 17116);
AT(TDev, setpointText, 17120);
AT(TDev, moduleFitted, 17140);
AT(TDev, channelDataValid, 17144);
AT(TDev, moduleFittedForPass, 17148);
AT(TDev, inputMode, 17156);
AT(TDev, healthyChannels, 17160);
AT(TDev, channelSignal, 17164);
AT(TDev, channelStatus, 17180);
AT(TDev, relayWord, 17184);
AT(TDev, relayWordBefore, 17188);

// Settings.
AT(TDev, settingsRead, 17192);
AT(TDev, pressureSource, 17196);
AT(TDev, subRange, 17200);
AT(TDev, pressureType, 17204);
AT(TDev, unitIndex, 17208);
AT(TDev, decimals, 17212);
AT(TDev, averaging, 17216);
AT(TDev, readinessCorridor1, 17220);
AT(TDev, storedControllerMode, 17224);
AT(TDev, autoRange, 17228);
AT(TDev, storedSetpoint, 17236);
AT(TDev, readinessCorridor2, 17240);
AT(TDev, unitFactorInverse, 17244);
AT(TDev, unitFactor, 17248);
AT(TDev, handReference, 17252);

// Range and identity.
AT(TDev, identityRead, 17256);
AT(TDev, serialNumber, 17260);
AT(TDev, productionDate, 17300);
AT(TDev, lowerLimit, 17340);
AT(TDev, upperLimit, 17344);
AT(TDev, span, 17348);
AT(TDev, spanUnit, 17352);
AT(TDev, firmwareVersion, 17356);
AT(TDev, model.modelText, 17360);
AT(TDev, model.brask.modelCode, 17372);
AT(TDev, accuracyClass1, 17376);
AT(TDev, accuracyClass2, 17377);

// External module.
AT(TDev, extIdentified, 17380);
AT(TDev, extAddress, 17384);
AT(TDev, extTypeCode, 17388);
AT(TDev, extModuleType, 17392);
AT(TDev, extLowerLimit, 17396);
AT(TDev, extUpperLimit, 17400);
AT(TDev, extOffset, 17404);
AT(TDev, extComPort, 17408);
AT(TDev, extBaudRate, 17412);
AT(TDev, extBaudIndex, 17416);
AT(TDev, extSerial, 17420);
AT(TDev, extAccuracyIndex, 17424);
AT(TDev, extUnitFactor, 17428);

// HART write request, device blocks, search and checks.
AT(TDev, hartReqAddress, 17432);
AT(TDev, hartReqLower, 17436);
AT(TDev, hartReqUpper, 17440);
AT(TDev, hartReqUnits, 17444);
AT(TDev, hartReqDamping, 17448);
AT(TDev, hartReqTransfer, 17452);
AT(TDev, hart, 17456);
AT(TDev, hart[1], 17456 + 711);
AT(TDev, hart[3].magic, 17456 + 3 * 711 + 707);
AT(TDev, firstHartChannel, 20300);
AT(TDev, hartChannel, 20304);
AT(TDev, probeAddress, 20308);
AT(TDev, currentCheck, 20312);
AT(TDev, currentCheck[1].measured, 20312 + 28 + 4);
AT(TDev, currentCheck[1].deviation, 20312 + 28 + 16);
AT(TDev, sensorTrimIncluded, 20424);
AT(TDev, trimPmin, 20440);
AT(TDev, trimPmax, 20444);
AT(TDev, trimCorridor, 20448);
AT(TDev, trimHoldTime, 20452);

// THartDev.
AT(THartDev, size, 0);
AT(THartDev, present, 4);
AT(THartDev, longAddress, 8);
AT(THartDev, modelName, 16);
AT(THartDev, makerName, 116);
AT(THartDev, lastDelimiter, 228);
AT(THartDev, lastShortAddress, 229);
AT(THartDev, lastLongAddress, 230);
AT(THartDev, lastCommand, 238);
AT(THartDev, responseCode, 239);
AT(THartDev, deviceStatus, 240);
AT(THartDev, replyData, 241);
AT(THartDev, replyDataCount, 321);
AT(THartDev, responseText, 323);
AT(THartDev, deviceTypeCode, 327);
AT(THartDev, requestPreambles, 329);
AT(THartDev, universalRevision, 330);
AT(THartDev, deviceRevision, 331);
AT(THartDev, softwareRevision, 332);
AT(THartDev, hardwareRevision, 333);
AT(THartDev, signalingCode, 334);
AT(THartDev, maxDeviceVariables, 335);
AT(THartDev, flags, 336);
AT(THartDev, deviceId, 337);
AT(THartDev, responsePreambles, 341);
AT(THartDev, configChangeCounter, 342);
AT(THartDev, extendedStatus, 344);
AT(THartDev, manufacturerCode16, 345);
AT(THartDev, distributorCode16, 347);
AT(THartDev, deviceProfile, 349);
AT(THartDev, variableCount, 350);
AT(THartDev, variables, 354);
AT(THartDev, variables[1], 404);
AT(THartDev, loopCurrent, 554);
AT(THartDev, percentOfRange, 558);
AT(THartDev, tag, 562);
AT(THartDev, descriptor, 570);
AT(THartDev, year, 602);
AT(THartDev, month, 604);
AT(THartDev, day, 606);
AT(THartDev, sensorSerial, 608);
AT(THartDev, sensorLimitsUnit, 612);
AT(THartDev, upperSensorLimit, 613);
AT(THartDev, lowerSensorLimit, 617);
AT(THartDev, minimumSpan, 621);
AT(THartDev, alarmSelection, 625);
AT(THartDev, transferFunction, 626);
AT(THartDev, rangeUnits, 627);
AT(THartDev, writeProtect, 628);
AT(THartDev, distributorCode, 629);
AT(THartDev, upperRangeValue, 630);
AT(THartDev, lowerRangeValue, 634);
AT(THartDev, damping, 638);
AT(THartDev, pollingAddress, 642);
AT(THartDev, loopCurrentMode, 643);
AT(THartDev, variableClasses, 644);
AT(THartDev, outputType, 648);
AT(THartDev, outputFlags, 649);
AT(THartDev, outputValues, 650);
AT(THartDev, outputCoefficients, 658);
AT(THartDev, message, 666);
AT(THartDev, magic, 707);

// THartVariable.
AT(THartVariable, present, 0);
AT(THartVariable, value, 4);
AT(THartVariable, unitCode, 8);
AT(THartVariable, unitText, 9);
AT(THartVariable, lowerTrimSupported, 13);
AT(THartVariable, upperTrimSupported, 17);
AT(THartVariable, trimUnit, 21);
AT(THartVariable, lowerTrimPoint, 22);
AT(THartVariable, upperTrimPoint, 26);
AT(THartVariable, trimGuidelines, 30);

// Verification run flags and job block.
AT(TDev, dialGaugeMode, 20456);
AT(TDev, acceptRequest, 20460);
AT(TDev, runMode, 20464);
AT(TDev, ambientTemperature, 20472);
AT(TDev, readyTime, 21684);
AT(TDev, readyCorridor, 21688);
AT(TDev, analysisFactor, 21692);
AT(TDev, tableDecimals, 21700);

// Devices under test.
AT(TDev, dut, 21704);
AT(TDev, dut[1], 21704 + 376);
AT(TDev, dut[0].name, 21708);
AT(TDev, dut[0].model, 21748);
AT(TDev, dut[0].serial, 21788);
AT(TDev, dut[0].inventory, 21828);
AT(TDev, dut[0].owner, 21868);
AT(TDev, dut[0].allowedError, 21988);
AT(TDev, dut[0].damping, 21992);
AT(TDev, dut[0].transferFunction, 21996);
AT(TDev, dut[0].lowerLimit, 22000);
AT(TDev, dut[0].lowerLimitKpa, 22004);
AT(TDev, dut[0].upperLimit, 22008);
AT(TDev, dut[0].upperLimitKpa, 22012);
AT(TDev, dut[0].unit, 22016);
AT(TDev, dut[0].outputLow, 22036);
AT(TDev, dut[0].outputHigh, 22044);
AT(TDev, dut[0].outputUnit, 22052);
AT(TDev, dut[0].signalType, 22072);
AT(TDev, dut[0].kpaFactor, 22076);

// Points and results.
AT(TDev, rangeBase, 23208);
AT(TDev, rangeSpan, 23212);
AT(TDev, points, 23216);
AT(TDev, pointCount, 24816);
AT(TDev, pointIndex, 24820);
AT(TDev, results, 24824);
AT(TDev, results[1].channels[2].reducedError, 24824 + 104 + 8 + 48 + 16);

// Relay check.
AT(TDev, relay1Selected, 45624);
AT(TDev, relay2Selected, 45625);
AT(TDev, relay1Nominal, 45628);
AT(TDev, relay2Nominal, 45632);
AT(TDev, relay1Hysteresis, 45636);
AT(TDev, relay2Hysteresis, 45640);
AT(TDev, relayCheckSpeed, 45644);
AT(TDev, relays, 45652);
AT(TDev, relays[3].relay2OffPressure, 45652 + 72 + 20);
AT(TDev, hartCheckOption, 45748);

// Tail.
AT(TDev, unloadMark, 45752);
AT(TDev, hostWindow, 45756);
AT(TDev, debugLastTick, 45784);
AT(TDev, debugTickStats, 45788);
AT(TDev, replyParser, 47664);
AT(TDev, historyIndex, 47668);
AT(TDev, history, 47672);
AT(TDev, missedReplies, 48472);
AT(TDev, repeatedRequests, 48476);
