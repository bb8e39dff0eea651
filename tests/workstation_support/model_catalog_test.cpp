// The model and error catalogs: the shipped samples, the lookup rules, and
// damaged catalogs that must leave zero records without harm.
#include "support/model_catalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "support/xml_tree.h"

namespace {

// Tests how ws::LoadModelCatalog and ws::LoadErrorTable fill a ModelInfo and an ErrorTable from
// XML files. The expected data come either from WS_DATA_DIR or from small catalogs that Folder
// writes for a single case. Two outcomes must stay apart: an unknown key returns 0 with a zero
// model record, while an unreadable catalog returns an error code. Several tests fill the records
// with 0x5A first, so the byte-wise zero check proves that the loader cleared them instead of
// leaving them alone.
bool IsZero(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// The default error catalog for Folder. A0, A, B and C become rows 0 to 3, and diap_n becomes
// column n - 1, so the 0.02 under A0/diap_2 is read back as error[0][1]. It is deliberately
// sparse, as absent cells are valid and stay zero.
const QByteArray kErrors =
    "<Errors><A0><diap_1>0.01</diap_1><diap_2>0.02</diap_2></A0>"
    "<A><diap_1>0.025</diap_1></A><B><diap_6>0.1</diap_6></B><C><diap_1>0.2</diap_1></C></Errors>";

}  // namespace

class ModelCatalogTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs the private slots as tests but does not run a slot ending in _data by itself:
    // it calls that one first to supply the rows for the test of the same name.
    void braskModelKey_data();
    void braskModelKey();
    void shippedBraskCatalogHasTheModels();
    void shippedOrvelCatalogHasTheModels();
    void shippedErrorCatalogFillsEveryClass();
    void simulatorCalibratorsAreInTheCatalogs();
    void lastDuplicateWins();
    void secondSensorCountsOnlyByItsFirstSubrange();
    void unknownModelLeavesZeroRecord();
    void missingErrorRowStaysZero();
    void damagedModelCatalogGivesZeroRecords_data();
    void damagedModelCatalogGivesZeroRecords();
    void damagedErrorCatalogGivesZeroTable();
    void nodeConversions();

  private:
    // Writes a model catalog and an error catalog into a fresh folder.
    QString Folder(const QByteArray& models, const QByteArray& errors = kErrors,
                   ws::CatalogFamily family = ws::CatalogFamily::Brask);

    // Shared by all tests of the run and deleted with its contents when the test object is
    // destroyed, so calls to Folder must not reuse a name.
    QTemporaryDir dir_;
    // Incremented before use and never reset: the first folder is "1", the next "2", and no case
    // finds files left by an earlier one.
    int folders_ = 0;
};

QString ModelCatalogTest::Folder(const QByteArray& models, const QByteArray& errors,
                                 ws::CatalogFamily family) {
    const QString folder = dir_.filePath(QString::number(++folders_));
    QDir().mkpath(folder);
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(folder).filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    };
    // The name comes from the library's own function, so the file lands where the loader looks for
    // this family.
    write(ws::ModelCatalogFileName(family), models);
    // Null and empty differ here: a null array writes no Errors.xml at all, while an empty
    // non-null one would create an empty file.
    if (!errors.isNull()) write(QStringLiteral("Errors.xml"), errors);
    return folder;
}

void ModelCatalogTest::braskModelKey_data() {
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<QString>("key");
    QTest::newRow("250") << 250 << "025";
    QTest::newRow("1600") << 1600 << "160";
    QTest::newRow("999 is below 100 after division") << 999 << "099";
    QTest::newRow("1000") << 1000 << "100";
    QTest::newRow("25000") << 25000 << "2500";
    // The code is divided by 10 as an integer, and one "0" is put in front of a result below 100.
    // So 250 gives 25 and then "025", while 0 gives "00", not "000": it is a single prefix, not
    // padding to three digits.
    QTest::newRow("zero") << 0 << "00";
}

void ModelCatalogTest::braskModelKey() {
    QFETCH(int, modelCode);
    QFETCH(QString, key);
    QCOMPARE(ws::BraskModelKey(modelCode), key);
}

void ModelCatalogTest::shippedBraskCatalogHasTheModels() {
    ws::ModelInfo info;
    ws::ErrorTable errors;
    QCOMPARE(ws::LoadModelCatalog(ws::BraskModelKey(1600), ws::CatalogFamily::Brask, info, errors,
                                  WS_DATA_DIR),
             0);
    QCOMPARE(info.gauge1[0], 160.0f);
    QCOMPARE(info.abs1[0], 260.0f);
    QCOMPARE(info.sensorCount, 1);
    // Subranges run from the widest to narrower ones, then zeros.
    QVERIFY(info.gauge1[1] < info.gauge1[0] && info.gauge1[2] < info.gauge1[1]);
    // A model with fewer subranges than the array holds leaves the rest at zero.
    QCOMPARE(info.gauge1[5], 0.0f);

    // The same record is reused without clearing, so values of the previous model must not survive
    // this load.
    QCOMPARE(ws::LoadModelCatalog(ws::BraskModelKey(250), ws::CatalogFamily::Brask, info, errors,
                                  WS_DATA_DIR),
             0);
    QCOMPARE(info.gauge1[0], 25.0f);
    QCOMPARE(info.vpCont, 1);

    QCOMPARE(ws::LoadModelCatalog(QStringLiteral("2500"), ws::CatalogFamily::Brask, info, errors,
                                  WS_DATA_DIR),
             0);
    // Key "2500" belongs to a model with two sensors; the ranges of the second one go to gauge2,
    // apart from gauge1.
    QCOMPARE(info.sensorCount, 2);
    QCOMPARE(info.gauge2[0], 100.0f);
}

void ModelCatalogTest::shippedOrvelCatalogHasTheModels() {
    ws::ModelInfo info;
    ws::ErrorTable errors;
    QCOMPARE(ws::LoadModelCatalog(QStringLiteral("ORVEL-6000"), ws::CatalogFamily::Orvel, info,
                                  errors, WS_DATA_DIR),
             0);
    QCOMPARE(info.gauge1[0], 6000.0f);
    QCOMPARE(info.sensorCount, 1);
    QCOMPARE(ws::LoadModelCatalog(QStringLiteral("ORVEL-6000D"), ws::CatalogFamily::Orvel, info,
                                  errors, WS_DATA_DIR),
             0);
    QCOMPARE(info.sensorCount, 2);
    // The key is compared exactly.
    QCOMPARE(ws::LoadModelCatalog(QStringLiteral("Orvel-6000"), ws::CatalogFamily::Orvel, info,
                                  errors, WS_DATA_DIR),
             0);
    // The previous load left 2 here, so a 0 shows that a key differing only in letter case matches
    // nothing and that the old record was cleared. The call still returns 0, so a caller has to
    // look at the record to learn that the model is unknown.
    QCOMPARE(info.sensorCount, 0);
}

void ModelCatalogTest::shippedErrorCatalogFillsEveryClass() {
    ws::ErrorTable errors;
    QCOMPARE(ws::LoadErrorTable(errors, WS_DATA_DIR), 0);
    // Rows are accuracy classes and columns are subranges. An absent element would load as zero
    // without an error code, so only a check of each cell reveals a gap in the catalog.
    for (int r = 0; r < ws::kAccuracyClasses; ++r) {
        for (int c = 0; c < ws::kSubranges; ++c)
            QVERIFY2(errors.error[r][c] > 0.0f, qPrintable(QString("%1/%2").arg(r).arg(c)));
        // Class A0 is the best, C the worst.
        if (r > 0) QVERIFY(errors.error[r][0] > errors.error[r - 1][0]);
    }
}

void ModelCatalogTest::simulatorCalibratorsAreInTheCatalogs() {
    // The simulator's calibrators identify as Brask model code 6000 and as
    // Orvel "ORVEL-600" / "ORVEL-2500", with a 600 kPa range by default.
    ws::ModelInfo info;
    ws::ErrorTable errors;
    // Code 6000 becomes the key "600".
    QCOMPARE(ws::LoadModelCatalog(ws::BraskModelKey(6000), ws::CatalogFamily::Brask, info, errors,
                                  WS_DATA_DIR),
             0);
    QCOMPARE(info.gauge1[0], 600.0f);
    QCOMPARE(ws::LoadModelCatalog(QStringLiteral("ORVEL-600"), ws::CatalogFamily::Orvel, info,
                                  errors, WS_DATA_DIR),
             0);
    QCOMPARE(info.gauge1[0], 600.0f);
    QCOMPARE(ws::LoadModelCatalog(QStringLiteral("ORVEL-2500"), ws::CatalogFamily::Orvel, info,
                                  errors, WS_DATA_DIR),
             0);
    QCOMPARE(info.gauge1[0], 2500.0f);
}

// Three elements carry the name 160 and the last of them supplies the record: VpCont is 2, not 1
// or 7, and G_1 is 160, not 100. The 250 model after it must not disturb the result. A_2 lands in
// abs1[1], as the numbers in the names start at 1.
void ModelCatalogTest::lastDuplicateWins() {
    const QString folder = Folder(
        "<Models>"
        "<Model><Model_name>160</Model_name><VpCont>1</VpCont><sens_1><G_1>100</G_1></sens_1></"
        "Model>"
        "<Other><Model_name>160</Model_name><VpCont>7</VpCont></Other>"
        "<Model><Model_name>160</Model_name><VpCont>2</VpCont><sens_1><G_1>160</G_1><A_2>5.5</"
        "A_2></sens_1></Model>"
        "<Model><Model_name>250</Model_name><VpCont>3</VpCont></Model>"
        "</Models>");
    ws::ModelInfo info;
    ws::ErrorTable errors;
    QCOMPARE(
        ws::LoadModelCatalog(QStringLiteral("160"), ws::CatalogFamily::Brask, info, errors, folder),
        0);
    QCOMPARE(info.vpCont, 2);
    QCOMPARE(info.gauge1[0], 160.0f);
    QCOMPARE(info.abs1[1], 5.5f);
    // This comes from the default kErrors, which shows that one call loads both the model and the
    // error table.
    QCOMPARE(errors.error[0][1], 0.02f);
}

// The sens_2 element is present, but its G_1 and A_1 are both zero, so the count stays 1. Its
// later values are stored all the same: G_2 goes to gauge2[1] and A_3 to abs2[2].
void ModelCatalogTest::secondSensorCountsOnlyByItsFirstSubrange() {
    const QString folder = Folder(
        "<Models><Model><Model_name>100</Model_name><VpCont>2</VpCont>"
        "<sens_1><G_1>100</G_1></sens_1>"
        "<sens_2><G_1>0</G_1><A_1>0</A_1><G_2>40</G_2><A_3>9</A_3></sens_2></Model></Models>");
    ws::ModelInfo info;
    ws::ErrorTable errors;
    QCOMPARE(
        ws::LoadModelCatalog(QStringLiteral("100"), ws::CatalogFamily::Brask, info, errors, folder),
        0);
    QCOMPARE(info.sensorCount, 1);
    QCOMPARE(info.gauge2[1], 40.0f);
    QCOMPARE(info.abs2[2], 9.0f);
}

void ModelCatalogTest::unknownModelLeavesZeroRecord() {
    ws::ModelInfo info;
    std::memset(&info, 0x5A, sizeof info);  // stale content from an earlier load
    ws::ErrorTable errors;
    QCOMPARE(ws::LoadModelCatalog(QStringLiteral("777"), ws::CatalogFamily::Brask, info, errors,
                                  WS_DATA_DIR),
             0);
    // Compares the whole record, so a field that the loader forgot to clear would still show 0x5A.
    QVERIFY(IsZero(&info, sizeof info));
    QVERIFY(errors.error[0][0] > 0.0f);  // the error table is still loaded
}

void ModelCatalogTest::missingErrorRowStaysZero() {
    ws::ErrorTable errors;
    std::memset(&errors, 0x5A, sizeof errors);
    const QString folder = Folder(
        "<Models/>", "<Errors><A0><diap_1>0.01</diap_1></A0><B><diap_2>0.05</diap_2></B></Errors>");
    // Rows A and C are absent, which is not damage: the load succeeds and only these rows stay
    // zero.
    QCOMPARE(ws::LoadErrorTable(errors, folder), 0);
    QCOMPARE(errors.error[0][0], 0.01f);
    QCOMPARE(errors.error[2][1], 0.05f);
    QVERIFY(IsZero(errors.error[1], sizeof errors.error[1]));
    QVERIFY(IsZero(errors.error[3], sizeof errors.error[3]));
}

void ModelCatalogTest::damagedModelCatalogGivesZeroRecords_data() {
    QTest::addColumn<QByteArray>("models");
    // A complete valid model under the key that the test looks up. Rows that embed it check that
    // values already read are discarded once damage turns up elsewhere in the file.
    const QByteArray good =
        "<Model><Model_name>160</Model_name><VpCont>1</VpCont><sens_1><G_1>160</G_1></sens_1></"
        "Model>";
    // The explicit length is needed because the first byte is zero and would otherwise end the
    // string at once.
    QTest::newRow("not XML") << QByteArray("\x00\xFF\x13garbage<<<", 12);
    // The cut falls inside the closing VpCont tag, after the name and the value have been read.
    QTest::newRow("truncated") << ("<Models>" + good).left(60);
    QTest::newRow("unclosed root") << ("<Models>" + good);
    QTest::newRow("empty file") << QByteArray("");
    // A decimal comma makes the number invalid, and one bad number rejects the whole catalog.
    QTest::newRow("text is not a number") << QByteArray(
        "<Models><Model><Model_name>160</Model_name><VpCont>1</VpCont><sens_1><G_1>1,6</G_1></"
        "sens_1></Model></Models>");
    // An empty element is an error, unlike an absent one, which reads as zero.
    QTest::newRow("empty number element") << QByteArray(
        "<Models><Model><Model_name>160</Model_name><VpCont></VpCont></Model></Models>");
    // The tags are balanced, yet the load must fail with the error code. The depth of 100000 would
    // also exhaust the stack of a reader that recursed once per level without a limit.
    QTest::newRow("deep nesting") << (QByteArray("<a>").repeated(100000) +
                                      QByteArray("</a>").repeated(100000));
    QTest::newRow("two roots") << ("<Models>" + good + "</Models><Models/>");
    QTest::newRow("undeclared entity") << QByteArray("<Models>&boom;" + good + "</Models>");
}

void ModelCatalogTest::damagedModelCatalogGivesZeroRecords() {
    QFETCH(QByteArray, models);
    const QString folder = Folder(models);
    ws::ModelInfo info;
    std::memset(&info, 0x5A, sizeof info);
    ws::ErrorTable errors;
    std::memset(&errors, 0x5A, sizeof errors);
    QCOMPARE(
        ws::LoadModelCatalog(QStringLiteral("160"), ws::CatalogFamily::Brask, info, errors, folder),
        ws::kModelCatalogError);
    QVERIFY(IsZero(&info, sizeof info));
    // Folder put the valid kErrors beside the models, so zeros here mean that a failed model
    // catalog leaves the error table empty too.
    QVERIFY(IsZero(&errors, sizeof errors));
}

void ModelCatalogTest::damagedErrorCatalogGivesZeroTable() {
    const QByteArray models =
        "<Models><Model><Model_name>160</Model_name><VpCont>1</VpCont></Model></Models>";
    ws::ModelInfo info;
    ws::ErrorTable errors;
    for (const QByteArray& bad :
         {QByteArray("<Errors><A0><diap_1>0.01</diap_1>"),
          QByteArray("<Errors><A0><diap_1>0.01</diap_1></A0><C><diap_2>x</diap_2></C></Errors>")}) {
        const QString folder = Folder(models, bad);
        // The first text lacks its closing tags; the second is well formed, but its last row holds
        // "x". In both, the good 0.01 read before the damage must not remain in the table.
        QCOMPARE(ws::LoadModelCatalog(QStringLiteral("160"), ws::CatalogFamily::Brask, info, errors,
                                      folder),
                 ws::kErrorCatalogError);
        // The model has no sens_1 element and still counts one sensor.
        QCOMPARE(info.sensorCount, 1);  // the model record itself is good
        QVERIFY(IsZero(&errors, sizeof errors));
    }
    // No error catalog at all.
    const QString folder = Folder(models, QByteArray());
    // A missing file gives the same code as a damaged one.
    QCOMPARE(ws::LoadErrorTable(errors, folder), ws::kErrorCatalogError);
    // No model catalog at all: both records zero.
    QCOMPARE(
        ws::LoadModelCatalog(QStringLiteral("160"), ws::CatalogFamily::Orvel, info, errors, folder),
        ws::kModelCatalogError);
    // The folder holds a model file only under the Brask name, so the Orvel load finds none. The
    // record still held the model loaded in the loop and must be cleared.
    QVERIFY(IsZero(&info, sizeof info));
}

void ModelCatalogTest::nodeConversions() {
    const std::unique_ptr<ws::XmlNode> root = ws::ParseXml(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
        "<r><i> 42 </i><f>-2.5e1</f><bad>12abc</bad><name>\xC4\xE0</name></r>");
    // Stops the test here on a failed parse, since the lines below use the root.
    QVERIFY(root);
    QCOMPARE(ws::NodeInt(ws::ChildByName(root.get(), QStringLiteral("i"))),
             std::optional<int32_t>(42));
    QCOMPARE(ws::NodeFloat(ws::ChildByName(root.get(), QStringLiteral("f"))),
             std::optional<float>(-25.0f));
    // An absent element, like the null node below, gives a real 0, while text that is no number
    // gives an empty optional. The loader's callers see this as a zero field against an error
    // code.
    QCOMPARE(ws::NodeInt(ws::ChildByName(root.get(), QStringLiteral("missing"))),
             std::optional<int32_t>(0));
    QCOMPARE(ws::NodeFloat(nullptr), std::optional<float>(0.0f));
    // The whole text must be a number: the leading 12 is not accepted alone.
    QVERIFY(!ws::NodeInt(ws::ChildByName(root.get(), QStringLiteral("bad"))));
    QVERIFY(!ws::NodeFloat(ws::ChildByName(root.get(), QStringLiteral("bad"))));
    // A catalog in the Windows code page is read by its declaration.
    QCOMPARE(ws::ChildByName(root.get(), QStringLiteral("name"))->text, QStringLiteral("Да"));
}

// Needs only a QCoreApplication, as no widget is used. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ModelCatalogTest)
#include "model_catalog_test.moc"
