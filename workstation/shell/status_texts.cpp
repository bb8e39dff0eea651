#include "status_texts.h"

#include <cmath>

#include "gauge_scale.h"
#include "pressure_units.h"
#include "support/number_format.h"
#include "support/record_qstring.h"

namespace arm {

namespace {
// A range limit as the caption shows it: the single-precision value widened
// to double and written with up to 15 significant digits.
QString CaptionNumber(float value) {
    return QString::asprintf("%.15g", static_cast<double>(value));
}

// Permissible error of the external module by its accuracy class, in the
// lower and the upper part of its range.
float ExternalModuleError(int accuracyClass, bool lowerPart) {
    switch (accuracyClass) {
        case 0:
            return lowerPart ? 0.01f : 0.02f;
        case 1:
            return lowerPart ? 0.01f : 0.03f;
        case 2:
            return lowerPart ? 0.015f : 0.05f;
        case 3:
            return lowerPart ? 0.03f : 0.1f;
        default:
            return 0.0f;
    }
}
}  // namespace

QString FamilyCaption(const WorkstationContext& context, const QString& version) {
    QString caption;
    if (context.isOrvel) caption = "АРМ Orvel";
    if (context.isBrask) caption = "АРМ Brask";
    return caption + " v" + version;
}

QString MakeCaption(const WorkstationContext& context, const QString& familyCaption) {
    const orvel::TDev* dev = context.Dev();
    if (!dev || dev->connected == 0) return familyCaption;
    if (!context.isBrask && !context.isOrvel) return QString();

    QString model;
    float lo = dev->lowerLimit;
    float hi = dev->upperLimit;
    if (context.isBrask) {
        model = QString::number(dev->model.brask.modelCode / 10);
    } else {
        model = ws::FieldText(dev->model.modelText);
        if (dev->pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE) {
            lo = dev->extLowerLimit;
            hi = dev->extUpperLimit;
        }
    }
    return familyCaption + "    " + "Модель:  " + model + "    " + CaptionNumber(lo) + " ... " +
           CaptionNumber(hi) + " кПа   сер.№ " + ws::FieldText(dev->serialNumber) + "   (COM" +
           QString::number(dev->foundComPort) + ")";
}

QString MakeAccuracyText(WorkstationContext& context) {
    orvel::TDev* dev = context.Dev();
    if (!dev) return QString();
    const float p = std::fabs(dev->referencePressure);
    float a = 0.0f;
    float lo = 0.0f;
    float hi = 0.0f;

    if (dev->pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE) {
        if (dev->extIdentified == 0) return QString();
        const float e = dev->extUpperLimit;
        const int c = dev->extAccuracyIndex;
        const float t = c == 0 ? 2.0f : 3.0f;
        a = ExternalModuleError(c, p <= e / t);
        lo = dev->extModuleType == 3 ? dev->extLowerLimit : 0.0f;
        hi = e;
        dev->sensorUpperLimit = e - lo;
    } else {
        const ws::ModelInfo* model = context.modelInfo.get();
        if (!model) return QString();
        const int sensor = (dev->activeModule & 1) ? 2 : 1;
        const float* ranges = SensorRanges(*model, sensor, dev->pressureType);
        int r = 0;
        if (dev->subRange > 0) {
            r = dev->subRange - 1;
            if (r > 5) return QString();  // a subrange no model has
        } else {
            // Automatic choice: the narrowest subrange that still holds the
            // pressure (the lists run from the widest range down).
            for (int i = 5; i >= 1; --i) {
                if (ranges[i] != 0.0f && ranges[i] > p) {
                    r = i;
                    break;
                }
            }
        }
        hi = ranges[r];
        if (hi == 0.0f) return QString();
        lo = LowerRangeLimit(dev->pressureType, hi);
        dev->sensorUpperLimit = ranges[0];
        const int c = (sensor == 1 ? dev->accuracyClass1 : dev->accuracyClass2);
        // An accuracy class outside the error table has no known error.
        if (!context.errorTable || c < 0 || c > 3) return QString();
        a = context.errorTable->error[c][r];
    }
    const float k = dev->unitFactor;
    return "±" + ws::FormatGeneral(a) + "% [" + ws::FormatGeneral(lo * k) + "..." +
           ws::FormatGeneral(hi * k) + " " + DisplayUnitName(dev->unitIndex) + "]";
}

QString StatusPressureText(WorkstationContext& context) {
    orvel::TDev* dev = context.Dev();
    if (!dev) return QString();
    if (dev->pressureSource == ORVEL_SOURCE_EXTERNAL_MODULE && dev->extIdentified == 0)
        return QString();
    QString value = ws::FormatValue(dev->referencePressureUnit, dev->decimals);
    // A value that rounds to zero is shown without a sign ("-0.000" is not
    // a reading an operator can use).
    if (value.startsWith('-') && value.toDouble() == 0.0) value.remove(0, 1);
    const QString accuracy = MakeAccuracyText(context);
    QString text = "P= " + value + " " + DisplayUnitName(dev->unitIndex);
    if (!accuracy.isEmpty()) text += ",  " + accuracy;
    return text;
}

}  // namespace arm
