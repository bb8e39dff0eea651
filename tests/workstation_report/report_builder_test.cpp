// The report builder without an office: names, texts, the pass rule and
// the set it builds from a snapshot of a run.
#include "report_builder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

#include "orvel/tdev.h"
#include "report_texts.h"

using namespace report;

namespace {

// Checks the texts and decisions behind a report by calling the builder's functions directly,
// without an office. The first tests take one rule at a time from data tables: file names, sheet
// names, ranges, signals and pass or fail. The later ones pass a whole input to ReportBuilder and
// read the resulting set back. TwoChannelInput gives them one channel that passes and one that
// fails, with the other channels switched off. NaN stands for a value that was not measured or not
// given, and it must neither pass a channel nor reach a text.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The first error goes to channel 1, the next to channel 2; channels not named keep their
// defaults. The list must not be longer than the row has channels.
ReportRow RowWithErrors(std::initializer_list<double> errors) {
    ReportRow row;
    int c = 0;
    for (double e : errors) row.channels[c++].reducedError = e;
    return row;
}

ReportInput TwoChannelInput(const QString& folder) {
    ReportInput in;
    in.templatePath = "/templates/Протокол поверки.xls";
    in.reportsFolder = folder;
    in.protocolNumber = "17";
    in.protocolDate = "16.12.2026";
    in.analysisFactor = 1;
    in.tableDecimals = 2;
    // The reference is stored in kPa and multiplied by this for display: 300000 kPa x 0.001 = 300
    // MPa.
    in.unitFactor = 0.001;  // kPa -> MPa
    in.displayUnit = "МПа";
    for (int c : {0, 1}) {
        ReportDevice& d = in.devices[c];
        d.enabled = true;
        d.name = "Датчик давления";
        d.serial = c == 0 ? "12/3" : "45";
        d.unit = "кПа";
        d.outputUnit = "мА";
        d.signalType = 1;
        d.outputLow = 4;
        d.outputHigh = 20;
        d.lowerLimit = 0;
        d.upperLimit = 600;
        d.allowedError = 0.2;
    }
    for (double p : {0.0, 300.0, 600.0}) {
        // Against the allowed 0.2, channel 1 passes with 0.1 and channel 2 fails with 0.3.
        ReportRow row = RowWithErrors({0.1, 0.3});
        row.referenceKpa = p * 1000;
        row.channels[0].pressure = p;
        // The 4...20 range spread over 0...600: pressures 0, 300 and 600 give 4, 12 and 20.
        row.channels[0].electrical = 4 + p / 600 * 16;
        in.rows.push_back(row);
    }
    // The shorter key stands before the longer one, and "&D1_SH_NUM" is also a key the builder
    // fills itself, so both the ordering and the precedence are put to work.
    in.documentPairs = {
        {"&CD_VERIF", "Иванов"}, {"&CD_VERIF_POS", "инженер"}, {"&D1_SH_NUM", "из формы"}};
    return in;
}

// Returns the first pair with the key, which is the one that counts when a key occurs twice. The
// "<missing>" text tells an absent key from an empty value.
QString PairValue(const ReplacePairSet& set, const QString& key) {
    for (const auto& [k, v] : set.pairs()) {
        if (k == key) return v;
    }
    return "<missing>";
}

}  // namespace

class ReportBuilderTest : public QObject {
    Q_OBJECT
  private slots:
    void fileNames_data();
    void fileNames();
    void sheetNames_data();
    void sheetNames();
    void rangeTexts_data();
    void rangeTexts();
    void signalTexts_data();
    void signalTexts();
    void passRule_data();
    void passRule();
    void documentPairsOrderedWhateverTheirOrder();
    void buildsTheWholeSet();
    void noChannelBuildsNothing();
    void existingReportIsKeptAndNumbered();
};

// Serials are joined by spaces with one more space before the extension. Slash and backslash
// become "_", as they would otherwise split the path.
void ReportBuilderTest::fileNames_data() {
    QTest::addColumn<bool>("calibration");
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::newRow("verification") << false << QStringList{"1234", "5678"} << "xls"
                                  << "Протокол поверки ДД №№ 1234 5678 .xls";
    QTest::newRow("calibration with slashes") << true << QStringList{"12/3", "45"} << "xls"
                                              << "Протокол калибовки ДД №№ 12_3 45 .xls";
    QTest::newRow("backslash, ods template") << false << QStringList{"a\\b"} << "ods"
                                             << "Протокол поверки ДД №№ a_b .ods";
}

void ReportBuilderTest::fileNames() {
    QFETCH(bool, calibration);
    QFETCH(QStringList, serials);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QCOMPARE(ReportFileName(calibration, serials, extension), expected);
}

void ReportBuilderTest::sheetNames_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("expected");
    QTest::newRow("protocol") << "Протокол %s  (к.%d)"
                              << "1234"
                              << "Протокол 1234  (к.2)";
    QTest::newRow("forbidden characters") << "извещение %s (к.%d)"
                                          << "1/2\\3:4?5*6[7]"
                                          << "извещение 1_2_3_4_5_6_7_ (к.2)";
    // The fixed parts take 20 characters (14 before the serial, 6 after it), which leaves 11 of
    // its 20. Cutting the serial and not the whole name keeps the channel number readable.
    QTest::newRow("long serial shortened, ending kept") << "свидетельство %s (к.%d)"
                                                        << "0123456789ABCDEFGHIJ"
                                                        << "свидетельство 0123456789A (к.2)";
}

void ReportBuilderTest::sheetNames() {
    QFETCH(QString, format);
    QFETCH(QString, serial);
    QFETCH(QString, expected);
    const QString name = SheetNameText(format, serial, 2);
    QCOMPARE(name, expected);
    QVERIFY(name.size() <= 31);
}

// The number of decimals falls as the range grows, and both ends use the same number: 0...1.6 is
// written 0.00...1.60.
void ReportBuilderTest::rangeTexts_data() {
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<QString>("expected");
    QTest::newRow("up to 1: three decimals") << 0.0 << 1.0 << "0.000...1.000";
    QTest::newRow("1.6: two decimals") << 0.0 << 1.6 << "0.00...1.60";
    QTest::newRow("above 10: one decimal") << -10.0 << 25.0 << "-10.0...25.0";
    QTest::newRow("600: no decimals") << 0.0 << 600.0 << "0...600";
    // The edge case: 100 itself still has one decimal, larger limits such as 600 have none.
    QTest::newRow("exactly 100 keeps one") << 0.0 << 100.0 << "0.0...100.0";
}

void ReportBuilderTest::rangeTexts() {
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(QString, expected);
    QCOMPARE(RangeText(lower, upper), expected);
}

// Current ranges are written as whole numbers and voltage with two decimals. A dial gauge has no
// electrical output, so its texts are fillers whatever the limits say.
void ReportBuilderTest::signalTexts_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("dial");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("units");
    QTest::newRow("4..20 mA") << 1 << 4.0 << 20.0 << "мА" << false << "4...20 мА"
                              << "мА";
    // Fractions are cut, not rounded: 5.9 gives 5 and 0.7 gives 0.
    QTest::newRow("fractions dropped") << 0 << 0.7 << 5.9 << "мА" << false << "0...5 мА"
                                       << "мА";
    QTest::newRow("voltage") << 4 << 0.0 << 10.0 << "В" << false << "0.00...10.00 В"
                             << "В";
    // An unknown limit is written as 0, so "nan" does not get into the protocol.
    QTest::newRow("NaN limit") << 1 << kNaN << 20.0 << "мА" << false << "0...20 мА"
                               << "мА";
    // The units text is a single space, not an empty string.
    QTest::newRow("dial gauge") << 1 << 4.0 << 20.0 << "мА" << true << "---"
                                << " ";
}

void ReportBuilderTest::signalTexts() {
    QFETCH(int, type);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, unit);
    QFETCH(bool, dial);
    QFETCH(QString, signal);
    QFETCH(QString, units);
    ReportDevice device;
    device.signalType = type;
    device.outputLow = low;
    device.outputHigh = high;
    device.outputUnit = unit;
    QCOMPARE(SignalText(device, dial), signal);
    QCOMPARE(SignalUnitsText(device, dial), units);
}

void ReportBuilderTest::passRule_data() {
    QTest::addColumn<std::vector<double>>("errors");
    QTest::addColumn<bool>("passed");
    // No rows means no evidence, so the channel fails rather than passing by default.
    QTest::newRow("no rows (none recorded or all deleted)") << std::vector<double>{} << false;
    QTest::newRow("within") << std::vector<double>{0.1, -0.15} << true;
    // The sign is ignored and the limit itself still passes. Doubling 0.1 gives exactly the double
    // written 0.2, so this case does not hang on rounding.
    QTest::newRow("at the limit") << std::vector<double>{0.1, -0.2} << true;
    QTest::newRow("beyond") << std::vector<double>{0.1, 0.2001} << false;
    // One NaN fails the channel even though the other row is within the limit.
    QTest::newRow("NaN") << std::vector<double>{0.1, kNaN} << false;
}

void ReportBuilderTest::passRule() {
    QFETCH(std::vector<double>, errors);
    QFETCH(bool, passed);
    std::vector<ReportRow> rows;
    // One row per error, on channel 1; the 0 passed below is that channel's index.
    for (double e : errors) rows.push_back(RowWithErrors({e}));
    // allowedError 0.1 x analysis factor 2 = 0.2
    QCOMPARE(ChannelPassed(rows, 0, 0.1, 2.0), passed);
}

void ReportBuilderTest::documentPairsOrderedWhateverTheirOrder() {
    using Pairs = std::vector<std::pair<QString, QString>>;
    // Holds both hard cases: a short key before the longer one that contains it, and the same key
    // twice with different values.
    const Pairs created = {
        {"&CD_VERIF", "a"}, {"&CD_ORG", "b"}, {"&CD_VERIF_POS", "c"}, {"&CD_ORG", "d"}};
    const Pairs ordered = OrderDocumentPairs(created);
    ReplacePairSet set;
    // The set itself is the judge: it would answer -1 if a longer key still came after its shorter
    // one.
    for (const auto& [k, v] : ordered) QCOMPARE(set.Add_ReplacePair(k, v), 0);
    // Of equal keys the first made stays first.
    QCOMPARE(PairValue(set, "&CD_ORG"), "b");
    // Ordering moves pairs but drops none, duplicates included.
    QCOMPARE(ordered.size(), created.size());
}

void ReportBuilderTest::buildsTheWholeSet() {
    QTemporaryDir dir;
    ReportInput in = TwoChannelInput(dir.path());
    ReportBuilder builder(in);
    QCOMPARE(builder.BuildReport(), 0);
    const ReplacePairSet& set = builder.set();
    // An ordering clash would leave a message here, so an empty list shows that the builder's own
    // keys and the form's fit together.
    QVERIFY2(set.messages().isEmpty(), qPrintable(set.messages().join('\n')));

    QCOMPARE(set.templatePath(), in.templatePath);
    QCOMPARE(set.reportPath(), dir.filePath("Протокол поверки ДД №№ 12_3 45 .xls"));
    // Channel 1 (0.1 %) passes, channel 2 (0.3 % against 0.2 %) fails.
    QCOMPARE(set.hiddenSheets(),
             (QStringList{"&DEV_VER_1", "&DEV_VCR_2", "&DEV_SH_3", "&DEV_VCR_3", "&DEV_VER_3",
                          "&DEV_CCR_3", "&DEV_SH_4", "&DEV_VCR_4", "&DEV_VER_4", "&DEV_CCR_4"}));
    QCOMPARE(PairValue(set, "&VR_D1_RESULT_SHORT"), "положительные");
    QCOMPARE(PairValue(set, "&VR_D2_RESULT_SHORT"), "отрицательные");
    QCOMPARE(PairValue(set, "&VR_D2_SUITABLE"), "не пригодно к применению");
    QCOMPARE(PairValue(set, "&VR_D1_RES_DOC"),
             "Выписано свидетельство о поверке № 17 от 16.12.2026.");
    QCOMPARE(PairValue(set, "&VR_D2_TYPE_OF"), "первичной");
    QCOMPARE(PairValue(set, "&D1_SIGNAL"), "4...20 мА");
    // The sheet's key is replaced like a cell key, and its value becomes the sheet's new name.
    QCOMPARE(PairValue(set, "&DEV_SH_1"), "Протокол 12_3  (к.1)");
    QCOMPARE(PairValue(set, "&ET_UNIT"), "МПа");
    // A channel that is off adds no pairs.
    QCOMPARE(PairValue(set, "&D3_NAME"), "<missing>");
    // The form's field comes first and wins over the result pair.
    QCOMPARE(PairValue(set, "&D1_SH_NUM"), "из формы");
    QCOMPARE(PairValue(set, "&CD_VERIF"), "Иванов");

    // One value per recorded row: the pressures 0, 300 and 600.
    QCOMPARE(set.valueCount(), 3);
    // The map allows lookup by key whatever the order of the columns, and its size also shows that
    // the keys are distinct.
    std::map<QString, QStringList> columns;
    for (const auto& column : set.columns()) columns[column.key] = column.values;
    // One shared reference column plus seven for each of the two channels: 15.
    QCOMPARE(columns.size(), size_t(1 + 2 * 7));
    QCOMPARE(columns["&ET_REFF_I"], (QStringList{"0.00", "300.00", "600.00"}));
    // Range and allowed error do not change from point to point, but they are repeated so that
    // each table row is complete.
    QCOMPARE(columns["&D1_INT_I"], (QStringList{"0...600", "0...600", "0...600"}));
    QCOMPARE(columns["&D1_SGN_I"], (QStringList{"4.00", "12.00", "20.00"}));
    QCOMPARE(columns["&D2_ACC_I"], (QStringList{"0.30", "0.30", "0.30"}));
    QCOMPARE(columns["&D2_ALL_ACC_I"], (QStringList{"0.20", "0.20", "0.20"}));
}

// With no device enabled BuildReport returns -1 before adding a pair, so the set stays empty.
void ReportBuilderTest::noChannelBuildsNothing() {
    ReportInput in;
    in.templatePath = "/t.xls";
    ReportBuilder builder(in);
    QCOMPARE(builder.BuildReport(), -1);
    QVERIFY(builder.set().pairs().empty());
}

void ReportBuilderTest::existingReportIsKeptAndNumbered() {
    QTemporaryDir dir;
    const QString existing = dir.filePath("Протокол поверки ДД №№ 12_3 45 .xls");
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Known contents, so that the final check can tell an untouched file from a rewritten one.
    file.write("operator's protocol");
    file.close();
    ReportBuilder builder(TwoChannelInput(dir.path()));
    QCOMPARE(builder.BuildReport(), 0);
    QCOMPARE(builder.set().reportPath(), dir.filePath("Протокол поверки ДД №№ 12_3 45 (1).xls"));
    // The same QFile was closed after writing, so it can be opened again for reading.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("operator's protocol"));
}

QTEST_GUILESS_MAIN(ReportBuilderTest)
#include "report_builder_test.moc"
