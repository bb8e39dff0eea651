/*
 * Works out the texts, numbers and hidden sheets of a protocol from one finished run and loads
 * them into set_. BuildReport clears the set, settles the report path, then adds hidden sheets,
 * general pairs, device pairs, tables and results. The order of the pairs decides which survive,
 * since the set refuses a key that contains an earlier, shorter one. Such refusals do not stop the
 * build; they wait in the set's messages for the caller. Channels count from 0 in the input and
 * from 1 in the template's keys.
 */
#include "report_builder.h"

#include <QFileInfo>
#include <algorithm>

#include "report_texts.h"

namespace report {

// Sorts its own copy of the list: "&X", "&X_NO", "&Y" come out as "&X_NO", "&X", "&Y". The longest
// moves ahead and the two of equal length keep their places.
std::vector<std::pair<QString, QString>> OrderDocumentPairs(
    std::vector<std::pair<QString, QString>> pairs) {
    // A key containing another is longer than it, so longest first settles
    // every containment; the stable sort keeps equal keys in their order.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return pairs;
}

// The channel counts from 0 and must be a valid index of input_.devices. The report:: prefix below
// is needed because the bare name would find this method, which hides the free function.
bool ReportBuilder::ChannelPassed(int channel) const {
    const ReportDevice& device = input_.devices[channel];
    return report::ChannelPassed(input_.rows, channel, device.allowedError, input_.analysisFactor);
}

int ReportBuilder::BuildReport() {
    set_.ClearAll();
    QStringList serials;
    for (const ReportDevice& device : input_.devices) {
        if (device.enabled) serials.append(device.serial);
    }
    if (serials.isEmpty()) return -1;
    if (input_.templatePath.isEmpty()) return -2;

    // 1. Paths.
    const QString extension = QFileInfo(input_.templatePath).suffix().isEmpty()
                                  ? QStringLiteral("xls")
                                  : QFileInfo(input_.templatePath).suffix();
    const QString reportPath =
        input_.reportsFolder + '/' + ReportFileName(input_.isCalibration, serials, extension);
    // Settles the path only; no file is made here. The extension is the template's last suffix, or
    // xls if it has none.
    if (set_.SetFiles(input_.templatePath, reportPath) != 0) return -1;

    // 2. Hidden sheets.
    for (int c = 0; c < kChannels; ++c) {
        const int n = c + 1;
        if (!input_.devices[c].enabled) {
            for (const char* format : {"&DEV_SH_%d", "&DEV_VCR_%d", "&DEV_VER_%d", "&DEV_CCR_%d"}) {
                set_.AddHiddenSheet(QString::fromLatin1(format), n);
            }
        } else {
            // An enabled channel loses one of its two verdict sheets. If channel 0 passed,
            // &DEV_VER_1 (the notice) is hidden and &DEV_VCR_1 (the certificate) stays; if it
            // failed, the reverse.
            set_.AddHiddenSheet(
                ChannelPassed(c) ? QStringLiteral("&DEV_VER_%d") : QStringLiteral("&DEV_VCR_%d"),
                n);
        }
    }

    // 3., 4. Reference equipment and ambient conditions.
    set_.Add_ReplacePair(QStringLiteral("&CD_ET_AUX_LST"), input_.referenceEquipment);
    set_.Add_ReplacePair(QStringLiteral("&CD_TEMP"), input_.ambientTemperature);
    set_.Add_ReplacePair(QStringLiteral("&CD_HUM"), input_.ambientHumidity);
    set_.Add_ReplacePair(QStringLiteral("&CD_PRES"), input_.ambientPressure);

    // 5. Document fields of the set-up.
    for (const auto& [key, value] : OrderDocumentPairs(input_.documentPairs))
        set_.Add_ReplacePair(key, value);

    // 6. Devices.
    for (int c = 0; c < kChannels; ++c) {
        // Added after the document fields, so a document field with the same key wins over the
        // value set here.
        if (input_.devices[c].enabled) AddDevicePairs(c + 1, input_.devices[c]);
    }

    // 7. Sheet names.
    for (int c = 0; c < kChannels; ++c) {
        if (!input_.devices[c].enabled) continue;
        const int n = c + 1;
        const QString& serial = input_.devices[c].serial;
        set_.AddReplacePairN(QStringLiteral("&DEV_SH_%d"), n,
                             SheetNameText(QStringLiteral("Протокол %s  (к.%d)"), serial, n));
        set_.AddReplacePairN(QStringLiteral("&DEV_VCR_%d"), n,
                             SheetNameText(QStringLiteral("свидетельство %s (к.%d)"), serial, n));
        set_.AddReplacePairN(QStringLiteral("&DEV_VER_%d"), n,
                             SheetNameText(QStringLiteral("извещение %s (к.%d)"), serial, n));
        set_.AddReplacePairN(QStringLiteral("&DEV_CCR_%d"), n,
                             SheetNameText(QStringLiteral("сертификат %s (к.%d)"), serial, n));
    }

    // 8. Tables.
    AddTables();

    // 9. Results.
    for (int c = 0; c < kChannels; ++c) {
        // The verdict is worked out again from the same unchanged input, so these texts agree with
        // the sheet left visible in step 2.
        if (input_.devices[c].enabled) AddResultPairs(c + 1, ChannelPassed(c));
    }
    return 0;
}

void ReportBuilder::AddDevicePairs(int n, const ReportDevice& device) {
    const bool dial = input_.dialGaugeMode;
    auto add = [&](const char* format, const QString& value) {
        set_.AddReplacePairN(QString::fromLatin1(format), n, value);
    };
    add("&D%d_OWNER", device.owner);
    add("&D%d_NAME", device.name);
    add("&D%d_TYPE", device.model);
    add("&D%d_SERIAL", device.serial);
    add("&D%d_INV", device.inventory);
    add("&VR_D%d_DOC", device.methodDocument);
    add("&D%d_UNITS", device.unit);
    // Must come before &D%d_SIGNAL, whose key it contains; swapped, this pair would be refused and
    // dropped.
    add("&D%d_SIGNAL_UNITS", SignalUnitsText(device, dial));
    add("&D%d_SIGNAL", SignalText(device, dial));
    add("&D%d_NOTES", QStringLiteral("нет"));
    for (const char* check :
         {"&D%d_CHECK_THT", "&D%d_CHECK_USG", "&D%d_CHECK_EL", "&D%d_CHECK_R"}) {
        add(check, QStringLiteral("соответствует"));
    }
    add("&D%d_FINTERVAL", QStringLiteral(" "));
    add("&D%d_VER_ID", QStringLiteral(" "));
}

void ReportBuilder::AddTables() {
    const int decimals = input_.tableDecimals;
    // Rows beyond the limit are left out of the tables: 250 recorded rows give 200.
    const int rows =
        std::min<int>(static_cast<int>(input_.rows.size()), ReplacePairSet::kMaxValues);
    // Has to precede the first column value, because the set takes no more values per column than
    // this count.
    set_.SetValueCount(rows);
    set_.Add_ReplacePair(QStringLiteral("&ET_UNIT"), input_.displayUnit);

    const QString reference = QStringLiteral("&ET_REFF_I");
    set_.AddColumn(reference);
    for (int r = 0; r < rows; ++r) {
        // Only the reference pressure is converted: 250 kPa with a factor of 0.01 and 2 decimals
        // is written as 2.50. The channel values below go in as stored.
        set_.AddColumnNumber(reference, input_.rows[r].referenceKpa * input_.unitFactor, decimals);
    }
    for (int c = 0; c < kChannels; ++c) {
        const ReportDevice& device = input_.devices[c];
        if (!device.enabled) continue;
        const int n = c + 1;
        const QString range = KeyForChannel(QStringLiteral("&D%d_INT_I"), n);
        const QString ideal = KeyForChannel(QStringLiteral("&D%d_ECSGN_I"), n);
        const QString measured = KeyForChannel(QStringLiteral("&D%d_SGN_I"), n);
        const QString pressure = KeyForChannel(QStringLiteral("&D%d_VAL_I"), n);
        const QString error = KeyForChannel(QStringLiteral("&D%d_ACC_I"), n);
        const QString allowed = KeyForChannel(QStringLiteral("&D%d_ALL_ACC_I"), n);
        const QString uncertainty = KeyForChannel(QStringLiteral("&D%d_UNC_I"), n);
        // Seven columns per enabled device plus the reference column: four devices make 1 + 4 * 7
        // = 29, exactly kMaxColumns. One more column per device would no longer fit for four.
        for (const QString& key : {range, ideal, measured, pressure, error, allowed, uncertainty})
            set_.AddColumn(key);
        const QString rangeText = RangeText(device.lowerLimit, device.upperLimit);
        // Each pass gives all seven columns one value, so row r of every column belongs to the
        // same recorded point.
        for (int r = 0; r < rows; ++r) {
            const ReportRowChannel& ch = input_.rows[r].channels[c];
            set_.AddColumnText(range, rangeText);
            set_.AddColumnNumber(ideal, ch.idealElectrical, decimals);
            set_.AddColumnNumber(measured, ch.electrical, decimals);
            set_.AddColumnNumber(pressure, ch.pressure, decimals);
            set_.AddColumnNumber(error, ch.reducedError, decimals);
            set_.AddColumnNumber(allowed, device.allowedError, decimals);
            set_.AddColumnNumber(uncertainty, ch.uncertainty, decimals);
        }
    }
}

// One flag chooses the short result, the document issued and the suitability text, so the three
// cannot contradict each other.
void ReportBuilder::AddResultPairs(int n, bool passed) {
    set_.AddReplacePairN(QStringLiteral("&D%d_SH_NUM"), n, input_.protocolNumber);
    set_.AddReplacePairN(
        QStringLiteral("&VR_D%d_TYPE_OF"), n,
        input_.isPeriodic ? QStringLiteral("периодической") : QStringLiteral("первичной"));
    set_.AddReplacePairN(
        QStringLiteral("&VR_D%d_RESULT_SHORT"), n,
        passed ? QStringLiteral("положительные") : QStringLiteral("отрицательные"));
    // All three texts go into one arg() call, so a "%1" inside the protocol number stays as it is;
    // chained calls would replace it.
    set_.AddReplacePairN(QStringLiteral("&VR_D%d_RES_DOC"), n,
                         QStringLiteral("%1 № %2 от %3.")
                             .arg(passed ? QStringLiteral("Выписано свидетельство о поверке")
                                         : QStringLiteral("Выписано извещение о непригодности"),
                                  input_.protocolNumber, input_.protocolDate));
    set_.AddReplacePairN(QStringLiteral("&VR_D%d_SUITABLE"), n,
                         passed ? QStringLiteral("пригодно к применению")
                                : QStringLiteral("не пригодно к применению"));
}

}  // namespace report
