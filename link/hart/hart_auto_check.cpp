// Task 20, the automatic HART check: search, range check, the optional
// current and sensor trims, then the verification run. Not offered by the
// workstation; a host that wants the trims first sets the option byte.
#include <cstring>

#include "link/calibrator/verification.h"
#include "link/core/notify.h"
#include "link/hart/hart_state_texts.h"
#include "link/hart/hart_steps.h"
#include "orvel/tdev.h"

namespace orvel {

namespace {

const StepNames kAutoCheckStepNames{
    {Check_HART, "Check_HART"},         {Check_HART_1, "Check_HART_1"},
    {Check_HART_2, "Check_HART_2"},     {Check_HART_3, "Check_HART_3"},
    {Check_HART_fin, "Check_HART_fin"},
};

}  // namespace

int32_t Check_HART() {
    TDev& dev = Dev();
    dev.compositeCheckActive = 1;
    dev.stateText = Hart_StateText(kStateSearching);
    memset(dev.results, 0, sizeof dev.results);
    RunTask(Pairs().hartSearch, Check_HART_1, Meas, Hart_Search);
    return 0;
}

int32_t Check_HART_1() {
    TDev& dev = Dev();
    if (dev.firstHartChannel < 0) {
        NotifyCode(ORVEL_NOTICE_HART_CHECK_NO_DEVICE);
        StartStep(Pairs().hartCheck.ok);
        return 0;
    }
    for (int ch = 0; ch < 4; ++ch) {
        const int32_t present = dev.hart[ch].present;
        dev.currentCheck[ch].included = present;
        dev.sensorTrimIncluded[ch] = present;
        dev.dut[ch].enabled = present;
    }
    // No device, a range beyond the calibrator's, or ranges that differ end
    // the check (the range check raises the notice). So does a range without
    // a span (lower and upper value equal, as when a device's range was never
    // read): the run takes its set-points and readiness corridors from the
    // span, and without one it would wait at its first point for ever.
    if (VerifyCheckRanges() != 0) {
        StartStep(Check_HART_fin);
        return 0;
    }
    if (dev.hartCheckOption != 0) {
        RunTask(Pairs().hartCurrentTune, Check_HART_2, Check_HART_2, Hart_Tune_I);
    } else {
        StartStep(Check_HART_3);
    }
    return 0;
}

int32_t Check_HART_2() {
    TDev& dev = Dev();
    dev.trimPmin = dev.rangeBase;
    dev.trimPmax = dev.rangeBase + dev.rangeSpan;
    RunTask(Pairs().hartSensorTrim, Check_HART_3, Check_HART_3, Hart_Tune_Trim);
    return 0;
}

int32_t Check_HART_3() {
    TDev& dev = Dev();
    dev.pointIndex = 0;
    dev.stateText = Hart_StateText(kStateEmpty);
    dev.channelText = Hart_StateText(kStateEmpty);
    RunTask(Pairs().verification, Check_HART_fin, Check_HART_fin, VerifyStart);
    return 0;
}

int32_t Check_HART_fin() {
    NotifyCode(ORVEL_NOTICE_HART_CHECK_DONE);
    StartStep(Pairs().hartCheck.ok);
    return 0;
}

}  // namespace orvel
