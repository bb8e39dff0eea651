// The replace-pair set: its limits, the ordering rule, numbered report
// names, and the job file that carries a set to the spreadsheet helper.
#include "replace_pair_set.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

#include "report_errors.h"
#include "report_job.h"

using report::ReplacePairSet;

// Drives the replace set directly, without an office or a builder, and checks both the return
// codes and what the set holds afterwards. Each test makes its own set, so the tests share no
// state and their order does not matter. Refusals show as negative codes or false. The later tests
// write a filled set to a job file and load it again, then feed the reader damaged text and expect
// it to fail with a message.
class ReplacePairSetTest : public QObject {
    Q_OBJECT
  private slots:
    void orderingRule_data();
    void orderingRule();
    void limits();
    void columnsTakeValueCountValues();
    void setFilesNumbersExistingReports();
    void jobFileRoundTrip();
    void jobFileRejectsBadText_data();
    void jobFileRejectsBadText();
    void errorTexts();
};

// A key is refused when a shorter key contained in it is already stored, because replacing the
// short one first would spoil the long one in the sheet.
void ReplacePairSetTest::orderingRule_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("result");
    QTest::newRow("longer after the key it contains is refused") << "&CD_VERIF"
                                                                 << "&CD_VERIF_POS" << -1;
    QTest::newRow("longer first is accepted") << "&CD_VERIF_POS"
                                              << "&CD_VERIF" << 0;
    QTest::newRow("equal keys are accepted") << "&D1_NAME"
                                             << "&D1_NAME" << 0;
    // "&D1_UNITS" is not a piece of "&D1_SIGNAL_UNITS": the part after "&D1_" differs, so the
    // shared ending does no harm.
    QTest::newRow("unrelated keys") << "&D1_UNITS"
                                    << "&D1_SIGNAL_UNITS" << 0;
    QTest::newRow("signal units after signal is refused") << "&D1_SIGNAL"
                                                          << "&D1_SIGNAL_UNITS" << -1;
}

void ReplacePairSetTest::orderingRule() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, result);
    ReplacePairSet set;
    QCOMPARE(set.Add_ReplacePair(first, "a"), 0);
    QCOMPARE(set.Add_ReplacePair(second, "b"), result);
    // A refused pair is not stored: the size stays 1.
    QCOMPARE(set.pairs().size(), size_t(result == 0 ? 2 : 1));
    if (result == 0) {
        QVERIFY(set.messages().isEmpty());
    } else {
        // The message takes the new key first, then the stored key it clashes with.
        QCOMPARE(set.messages(), QStringList{report::OrderingMessage(second, first)});
        // Compares with literal text as well, since the line above checks the message against the
        // function that makes it.
        QVERIFY(set.messages().first().contains(" Нужно изменить порядок добавлния!"));
    }
}

void ReplacePairSetTest::limits() {
    ReplacePairSet set;
    for (int i = 0; i < ReplacePairSet::kMaxHiddenSheets; ++i)
        QCOMPARE(set.AddHiddenSheet("&DEV_SH_%d", i), 0);
    // The list is full after kMaxHiddenSheets names: one more gives -1 and changes nothing.
    QCOMPARE(set.AddHiddenSheet("&DEV_SH_%d", 99), -1);
    QCOMPARE(set.hiddenSheets().size(), ReplacePairSet::kMaxHiddenSheets);
    QCOMPARE(set.hiddenSheets().first(), "&DEV_SH_0");

    ReplacePairSet other;
    // Code -2 means that the pattern has no %d to take the number, unlike -1 for a full list.
    QCOMPARE(other.AddHiddenSheet("&DEV_SH", 1), -2);
    QCOMPARE(other.AddReplacePairN("&D_NAME", 1, "x"), -2);
    QCOMPARE(other.AddReplacePairN("&D%d_NAME", 3, "x"), 0);
    QCOMPARE(other.pairs().front().first, "&D3_NAME");
    // Starts at 1 because "&D3_NAME" already fills one place; the pattern refused above took none.
    // Repeating "&K" is fine, as equal keys are accepted.
    for (int i = 1; i < ReplacePairSet::kMaxPairs; ++i)
        QCOMPARE(other.Add_ReplacePair("&K", "v"), 0);
    QCOMPARE(other.Add_ReplacePair("&K", "v"), -1);

    // The closing underscore keeps these keys apart: "&C1" would be part of "&C10", while "&C1_"
    // is not part of "&C10_".
    for (int i = 0; i < ReplacePairSet::kMaxColumns; ++i)
        QCOMPARE(other.AddColumn(QString("&C%1_").arg(i)), 0);
    QCOMPARE(other.AddColumn("&LAST"), -1);

    // The result table holds 200 rows: a column takes all of them.
    QCOMPARE(other.SetValueCount(200), 0);
    QCOMPARE(other.SetValueCount(201), -1);
    QCOMPARE(other.SetValueCount(-1), -1);
    // The refused counts 201 and -1 leave the accepted 200 in place.
    QCOMPARE(other.valueCount(), 200);

    other.ClearAll();
    QVERIFY(other.pairs().empty() && other.columns().empty() && other.hiddenSheets().isEmpty());
}

void ReplacePairSetTest::columnsTakeValueCountValues() {
    ReplacePairSet set;
    QCOMPARE(set.AddColumn("&ET_REFF_I"), 0);
    QCOMPARE(set.SetValueCount(2), 0);
    QCOMPARE(set.AddColumnNumber("&ET_REFF_I", 1.23456, 3), 0);
    // NaN becomes an empty text but still takes a place, so later values stay in their rows. The
    // next value is the third against a count of 2 and is refused.
    QCOMPARE(set.AddColumnNumber("&ET_REFF_I", std::numeric_limits<double>::quiet_NaN(), 3), 0);
    QCOMPARE(set.AddColumnText("&ET_REFF_I", "third"), -1);
    // A column is found by its whole key: the start of "&ET_REFF_I" is not enough.
    QCOMPARE(set.AddColumnText("&ET_REFF", "no such column"), -1);
    QCOMPARE(set.columns().front().values, (QStringList{"1.235", ""}));
}

// SetFiles refuses an empty path and picks a report name that is still free, so an existing report
// is not overwritten.
void ReplacePairSetTest::setFilesNumbersExistingReports() {
    QTemporaryDir dir;
    const QString report = dir.filePath("Протокол поверки ДД №№ 12 .xls");
    ReplacePairSet set;
    QCOMPARE(set.SetFiles("", report), -1);
    QCOMPARE(set.SetFiles("t.xls", ""), -1);
    QCOMPARE(set.SetFiles("t.xls", report), 0);
    QCOMPARE(set.reportPath(), report);

    auto touch = [](const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    touch(report);
    QCOMPARE(set.SetFiles("t.xls", report), 0);
    // The number goes in front of the extension. The base name already ends in a space, which
    // gives "12 (1).xls".
    QCOMPARE(set.reportPath(), dir.filePath("Протокол поверки ДД №№ 12 (1).xls"));
    touch(dir.filePath("Протокол поверки ДД №№ 12 (1).xls"));
    // The same plain name is asked for again; with it and (1) taken, the search goes on to (2).
    QCOMPARE(set.SetFiles("t.xls", report), 0);
    QCOMPARE(set.reportPath(), dir.filePath("Протокол поверки ДД №№ 12 (2).xls"));

    // An existing name without an extension cannot be numbered.
    touch(dir.filePath("noext"));
    QCOMPARE(set.SetFiles("t.xls", dir.filePath("noext")), -1);
}

void ReplacePairSetTest::jobFileRoundTrip() {
    report::ReportJob job;
    job.writePdf = true;
    // Takes the paths unchanged, without the search for a free name. The "#", the Cyrillic letters
    // and the tab further down test that the file carries such characters intact.
    job.set.SetPathsAsGiven("/t/шаблон #1.xls", "/r/Протокол 12_3 .xls");
    job.set.AddHiddenSheet("&DEV_VER_%d", 2);
    job.set.Add_ReplacePair("&CD_VERIF_POS", "инженер");
    job.set.Add_ReplacePair("&CD_VERIF", "Иванов\tИ.И.");
    job.set.SetValueCount(3);
    job.set.AddColumn("&ET_REFF_I");
    job.set.AddColumnText("&ET_REFF_I", "0.000");
    // Two values against a count of 3: a short column is allowed, and an empty value must survive
    // as a value.
    job.set.AddColumnText("&ET_REFF_I", "");

    QTemporaryDir dir;
    const QString path = dir.filePath("job.json");
    QVERIFY(report::SaveJobFile(job, path));
    report::ReportJob read;
    QString error;
    QVERIFY2(report::LoadJobFile(path, read, &error), qPrintable(error));
    QCOMPARE(read.writePdf, true);
    QCOMPARE(read.set.templatePath(), job.set.templatePath());
    QCOMPARE(read.set.reportPath(), job.set.reportPath());
    // The sheet name travels with its number filled in, not as pattern plus number.
    QCOMPARE(read.set.hiddenSheets(), QStringList{"&DEV_VER_2"});
    QCOMPARE(read.set.pairs(), job.set.pairs());
    QCOMPARE(read.set.valueCount(), 3);
    QCOMPARE(read.set.columns().size(), size_t(1));
    QCOMPARE(read.set.columns().front().values, (QStringList{"0.000", ""}));
}

// The first text is not valid JSON; the others are valid but break a rule: the top level must be
// an object, a pair needs two items, the count ends at 200, and a column may not exceed the count.
void ReplacePairSetTest::jobFileRejectsBadText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not JSON") << QByteArray("{\"template\": ");
    QTest::newRow("not an object") << QByteArray("[1, 2]");
    QTest::newRow("pair of one") << QByteArray(R"({"pairs": [["&A"]]})");
    QTest::newRow("value count too big") << QByteArray(R"({"valueCount": 201})");
    QTest::newRow("more values than the count")
        << QByteArray(R"({"valueCount": 1, "columns": [{"key": "&A", "values": ["1", "2"]}]})");
}

void ReplacePairSetTest::jobFileRejectsBadText() {
    QFETCH(QByteArray, text);
    report::ReportJob job;
    QString error;
    QVERIFY(!report::ReadJob(text, job, &error));
    // A refusal must come with a message, because the caller has nothing else to show.
    QVERIFY(!error.isEmpty());
}

void ReplacePairSetTest::errorTexts() {
    QCOMPARE(report::ReportErrorText(-16), "Файл шаблона не существует");
    QCOMPARE(report::ReportErrorText(-19), "Невозможно создать файла потокола");
    // A code without a text of its own gives "n/a" rather than an empty string.
    QCOMPARE(report::ReportErrorText(-99), "n/a");
}

QTEST_GUILESS_MAIN(ReplacePairSetTest)
#include "replace_pair_set_test.moc"
