/*
 * Turns model catalog and device record values into the texts the settings views show, and derives
 * the set-point bounds. Limits are held in kPa, and a sub-range list starts with its widest entry,
 * so element 0 stands for the whole module. DeriveRangeLimits is the one function here that writes
 * to the device record; the others only build texts, lists or codes.
 */
#include "settings_texts.h"

#include <algorithm>

#include "orvel/orvel_api.h"
#include "orvel/tdev.h"
#include "support/model_catalog.h"
#include "support/number_format.h"

namespace arm {

namespace {

// Any module number other than 2 selects the first module's lists. The result points into the
// model record, so it must not outlive that record.
const float* FirstList(const ws::ModelInfo& model, int module, bool absolute) {
    if (module == 2) return absolute ? model.abs2 : model.gauge2;
    return absolute ? model.abs1 : model.gauge1;
}

QString G(float v) {
    return ws::FormatGeneral(v);
}

}  // namespace

QString AccuracyClassName(int index) {
    static const char* const names[] = {"A0", "A", "B", "C"};
    return index >= 0 && index < 4 ? QString::fromLatin1(names[index]) : QString();
}

// Positions in the shortened lists are not pressure type codes. With property 3, row 0 is
// gauge-vacuum, code 2, so a selection has to be turned back through its text with
// PressureTypeCode.
QStringList PressureTypesForProperty(int32_t property) {
    const QStringList all = PressureTypeNames();
    switch (property) {
        case 0:
            return {all[0]};
        case 1:
            return {all[1]};
        case 3:
            return {all[2], all[1]};
        default:
            return all;
    }
}

int PressureTypeCode(const QString& text) {
    return static_cast<int>(PressureTypeNames().indexOf(text));
}

// The division drops the last digit, and at most one zero is added: 605 gives "060", 1600 gives
// "160" and 50 gives "05".
QString BraskModelText(int32_t modelCode) {
    const QString number = QString::number(modelCode / 10);
    return modelCode < 1000 ? QStringLiteral("0") + number : number;
}

QString WorkingRangeText(float lower, float upper) {
    return ws::FormatValue(lower, 0) + QStringLiteral(" . . .") + ws::FormatValue(upper, 0) +
           QStringLiteral(" кПа");
}

QString ExternalModuleLine(const orvel::TDev& dev) {
    if (dev.extIdentified == 0) return QStringLiteral(" Неактивен");
    return G(dev.extLowerLimit) + QStringLiteral("..") + G(dev.extUpperLimit) +
           QStringLiteral(" кПа ") + QStringLiteral("  №") + QString::number(dev.extSerial);
}

QString OrvelModuleRangeText(const ws::ModelInfo& model, int module, uint8_t accuracyClass) {
    if (module == 2 && model.sensorCount != 2) return QStringLiteral("- - -");
    const float gauge = FirstList(model, module, false)[0];
    const float absolute = FirstList(model, module, true)[0];
    const QString cls = AccuracyClassName(accuracyClass);
    // Vacuum cannot go below about -100 kPa, so a 250 kPa module starts at -100 and a 40 kPa
    // module at -40.
    const QString vacuum = G(-std::min(gauge, 100.0f));
    switch (model.vpCont) {
        case 0:
            return QStringLiteral(" 0..") + G(absolute) +
                   (module == 2 ? QStringLiteral(" кПа  'ДА'  класс ")
                                : QStringLiteral(" кПа  'ДА' класс ")) +
                   cls;
        case 1:
            return QStringLiteral(" 0..") + G(gauge) + QStringLiteral(" кПа  'ДИ'  класс ") + cls;
        case 3:
            return QStringLiteral(" ") + vacuum + QStringLiteral("..") + G(gauge) +
                   QStringLiteral(" кПа 'ДИВ'  класс ") + cls;
        case 8:
            return QStringLiteral(" ") + vacuum + QStringLiteral("..") + G(gauge) +
                   QStringLiteral(" кПа 'ДИВ'") + QStringLiteral(" / 0..") + G(absolute) +
                   QStringLiteral(" кПа 'ДА'  класс ") + cls;
        default:
            return QString();
    }
}

QStringList OrvelSubRangeEntries(const ws::ModelInfo& model, int module, int pressureType,
                                 float unitFactor, const QString& unitName) {
    QStringList entries{QStringLiteral("Автовыбор")};
    const float* limits = FirstList(model, module, pressureType == 0);
    for (int i = 0; i < ws::kSubranges; ++i) {
        const float limit = limits[i];
        // 0 marks "no such sub-range"; the lists run widest first, so the
        // positions of the entries stay those of the sub-range codes.
        if (limit == 0.0f) break;
        // The cap of 100 is in kPa, so it must come before the unit factor. With limit 250 and
        // factor 0.01 the entry runs from -1 to 2.5.
        const float lower = pressureType == 2 ? -std::min(limit, 100.0f) * unitFactor : 0.0f;
        entries << G(lower) + QStringLiteral("...") + G(limit * unitFactor) + QStringLiteral(" ") +
                       unitName;
    }
    return entries;
}

bool DeriveRangeLimits(orvel::TDev& dev, const ws::ModelInfo* model) {
    float upper = 0.0f;
    if (dev.pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE) {
        upper = dev.extUpperLimit;
    } else if (model != nullptr) {
        upper = FirstList(*model, dev.pressureSource == ORVEL_SOURCE_SENSOR_2 ? 2 : 1,
                          dev.pressureType == 0)[0];
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative limits.
    if (!(upper > 0.0f)) return false;
    dev.upperLimit = upper;
    // An upper limit of 600 gives -100..600, and 60 gives -60..60.
    dev.lowerLimit = upper > 100.0f ? -100.0f : -upper;
    return true;
}

}  // namespace arm
