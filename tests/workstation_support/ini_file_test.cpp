// The INI file: Windows-1251 on disk, other sections kept, Windows-style
// case-insensitive names, and damaged files read without harm.
#include "support/ini_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "support/text_codec.h"

namespace {

// Checks the INI class both as bytes and as values: the content after edits, typed reads of odd
// text, and broken input. Input arrives as a byte string through SetContent or as a file in a
// temporary directory; a test that cares about the disk calls UpdateFile and looks at the file
// again. Passing Content through SetContent into a second object backs a rule that returns in
// several tests: written content reads back the same. Slots ending in _data fill a table, and the
// slot with the matching name runs once for each row.
ws::IniFile Reread(const ws::IniFile& ini) {
    ws::IniFile copy;
    copy.SetContent(ini.Content());
    return copy;
}

}  // namespace

// The test library finds the table of a slot by adding _data to its name, so the two names of a
// pair have to change together.
class IniFileTest : public QObject {
    Q_OBJECT
  private slots:
    void writesWindows1251AndReadsItBack();
    void keepsOtherSectionsKeysAndOrder();
    void namesAreCaseInsensitive();
    void valuesReadBackExactly();
    void typedReadsFallBackToDefaults_data();
    void typedReadsFallBackToDefaults();
    void missingFileReadsEmpty();
    void readOnlyFileIsNotWritten();
    void damagedInputNeverCrashes_data();
    void damagedInputNeverCrashes();
    void utf8FileWithMarkIsRead();
    void charactersTheCodePageLacksReadAsWritten_data();
    void charactersTheCodePageLacksReadAsWritten();
    void deleteAndErase();

  private:
    QTemporaryDir dir_;
};

void IniFileTest::writesWindows1251AndReadsItBack() {
    const QString path = dir_.filePath(QStringLiteral("cp1251.ini"));
    {
        ws::IniFile ini(path);
        ini.WriteString(QStringLiteral("_FormMain_Frame_Mode_3_Param1_"),
                        QStringLiteral("amp_CD_ORG"), QStringLiteral("ООО «Поверка», г. Москва"));
        QVERIFY(ini.UpdateFile());
    }
    // Reads the raw bytes without IniFile. An encoding mistake made the same way in writing and
    // reading would otherwise go unnoticed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // "О" is 0xCE in Windows-1251; no UTF-8 sequence may appear.
    QVERIFY(bytes.contains("amp_CD_ORG=\xCE\xCE\xCE "));
    QVERIFY(!bytes.contains("\xD0\x9E"));
    QVERIFY(bytes.contains("\r\n"));
    ws::IniFile again(path);
    QCOMPARE(again.ReadString(QStringLiteral("_FormMain_Frame_Mode_3_Param1_"),
                              QStringLiteral("amp_CD_ORG"), {}),
             QStringLiteral("ООО «Поверка», г. Москва"));
    // A character the code page lacks is stored as "?", never as a control
    // byte.
    ws::IniFile lacking;
    // The middle one of the three characters has no place in Windows-1251, so "a", that character
    // and "b" come out as "a?b".
    lacking.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\u4E2Db"));
    QVERIFY(lacking.Content().contains("K=a?b"));
}

void IniFileTest::keepsOtherSectionsKeysAndOrder() {
    const QByteArray original =
        "; written by hand\r\n"
        "[Device_ch_0]\r\n"
        "Name=\xC4\xE0\xE2\xEB\xE5\xED\xE8\xE5\r\n"  // "Давление"
        "; keep this note\r\n"
        "Enabled=1\r\n"
        "\r\n"
        "[XmlTemplate]\r\n"
        "XmlTemplatePath=C:\\arm\\template_xml\r\n"
        "\r\n"
        "[Points_set_0_point_1]\r\n"
        "P=0\r\n";
    ws::IniFile ini;
    ini.SetContent(original);
    // A new key goes right after the last key of its section, ahead of the blank line that
    // separates it from the next one.
    ini.WriteString(QStringLiteral("XmlTemplate"), QStringLiteral("XmlTemplateName"),
                    QStringLiteral("protocol.xls"));
    // The name differs in case from "Enabled" in the file. The value is replaced in place and the
    // spelling already in the file stays.
    ini.WriteInteger(QStringLiteral("Device_ch_0"), QStringLiteral("enabled"), 0);
    // A section that does not exist yet is added at the end.
    ini.WriteString(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("v"));
    // Besides the three edits, the blank lines are evened out: one is added between the opening
    // note and the first header, and one after the last section. Notes inside a section keep their
    // place.
    const QByteArray expected =
        "; written by hand\r\n"
        "\r\n"
        "[Device_ch_0]\r\n"
        "Name=\xC4\xE0\xE2\xEB\xE5\xED\xE8\xE5\r\n"
        "; keep this note\r\n"
        "Enabled=0\r\n"
        "\r\n"
        "[XmlTemplate]\r\n"
        "XmlTemplatePath=C:\\arm\\template_xml\r\n"
        "XmlTemplateName=protocol.xls\r\n"
        "\r\n"
        "[Points_set_0_point_1]\r\n"
        "P=0\r\n"
        "\r\n"
        "[New]\r\n"
        "Key=v\r\n"
        "\r\n";
    QCOMPARE(ini.Content(), expected);
    QCOMPARE(ini.ReadString(QStringLiteral("Device_ch_0"), QStringLiteral("Name"), {}),
             QStringLiteral("Давление"));
    // Written content parses to the same content again.
    ws::IniFile reread;
    // The added blank lines must not pile up: parsing this content and writing it again changes
    // nothing.
    reread.SetContent(ini.Content());
    QCOMPARE(reread.Content(), expected);
}

void IniFileTest::namesAreCaseInsensitive() {
    ws::IniFile ini;
    // Bare line feeds are accepted as line ends here, although the class writes CR LF.
    ini.SetContent("[MainForm]\nLeft=10\n");
    QCOMPARE(ini.ReadInteger(QStringLiteral("mainform"), QStringLiteral("LEFT"), -1), 10);
    ini.WriteInteger(QStringLiteral("MAINFORM"), QStringLiteral("left"), 20);
    // Still one key, in its first spelling: the write through "left" found "Left" and added
    // nothing.
    QCOMPARE(ini.Keys(QStringLiteral("MainForm")), QStringList{QStringLiteral("Left")});
    QCOMPARE(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), -1), 20);
    // Folding the case of ASCII letters alone would pass the checks above and fail for these
    // Cyrillic names.
    ws::IniFile cyr;
    cyr.WriteString(QStringLiteral("Раздел"), QStringLiteral("Ключ"), QStringLiteral("x"));
    QCOMPARE(cyr.ReadString(QStringLiteral("РАЗДЕЛ"), QStringLiteral("ключ"), {}),
             QStringLiteral("x"));
}

void IniFileTest::valuesReadBackExactly() {
    // What the program writes, it reads back unchanged: blanks around a
    // value, "=" inside it, an empty value, semicolons.
    const QStringList values = {QStringLiteral("  ул. Ленина, д. 5  "), QStringLiteral("a=b=c"),
                                QString(), QStringLiteral(";not a comment"),
                                QStringLiteral("[not a section]")};
    ws::IniFile ini;
    for (int i = 0; i < values.size(); ++i) {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k") + QString::number(i), values[i]);
    }
    ws::IniFile reread;
    reread.SetContent(ini.Content());
    for (int i = 0; i < values.size(); ++i) {
        // The default "?" equals none of the values, so a lost key cannot pass for a stored one,
        // not even for the empty value.
        QCOMPARE(reread.ReadString(QStringLiteral("S"), QStringLiteral("k") + QString::number(i),
                                   QStringLiteral("?")),
                 values[i]);
    }
    // A line break cannot be stored; it must not split the entry.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("multi"), QStringLiteral("one\r\ntwo"));
    reread.SetContent(ini.Content());
    // Five values plus "multi" make six keys.
    QCOMPARE(reread.Keys(QStringLiteral("S")).size(), values.size() + 1);
    QCOMPARE(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("missing"), 2.5), 2.5);
    // Single-precision values are written in their shortest form and read
    // back to the same value.
    const float values32[] = {0.1f, 0.4f, 101.325f, -1e-7f, 6000.0f, 3.4e38f};
    // The list includes numbers that need an exponent and one close to the largest float.
    for (const float v : values32) {
        ini.WriteFloat(QStringLiteral("S"), QStringLiteral("f"), v);
        // ReadFloat returns more precision than a float holds. The text "0.1" read that way is not
        // equal to 0.1f, so the result is narrowed before it is compared.
        QCOMPARE(
            static_cast<float>(Reread(ini).ReadFloat(QStringLiteral("S"), QStringLiteral("f"), 0)),
            v);
    }
    ini.WriteFloat(QStringLiteral("S"), QStringLiteral("f"), 0.4f);
    // Widening 0.4f to double first would give 0.4000000059604645; the text must be the short
    // "0.4".
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("f"), {}), QStringLiteral("0.4"));
    ini.WriteDouble(QStringLiteral("S"), QStringLiteral("d"), 0.1);
    // No narrowing here: WriteDouble has to keep full double precision.
    QCOMPARE(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("d"), 0), 0.1);
    // A float in the older long form reads as the same single value.
    ini.WriteString(QStringLiteral("S"), QStringLiteral("old"),
                    QStringLiteral("0.400000005960464"));
    QCOMPARE(static_cast<float>(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("old"), 0)),
             0.4f);
}

// The values in a row follow the order of the columns, and the test fetches them by these names.
// An expected integer of 99 is the default passed by the test, so it marks the rows whose text is
// refused.
void IniFileTest::typedReadsFallBackToDefaults_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("asInteger");
    QTest::addColumn<bool>("asBool");
    QTest::newRow("decimal") << QByteArray("42") << 42 << true;
    QTest::newRow("negative") << QByteArray("-1") << -1 << true;
    // The one row that expects false. The default for the boolean read is true, so this row proves
    // that the stored text is used.
    QTest::newRow("zero") << QByteArray("0") << 0 << false;
    // 0x1F is 16 + 15 = 31.
    QTest::newRow("hex as Windows reads it") << QByteArray("0x1F") << 31 << true;
    QTest::newRow("blanks around") << QByteArray(" 7 ") << 7 << true;
    QTest::newRow("text") << QByteArray("abc") << 99 << true;
    // Not cut down to 1: text that is not an integer as a whole gives the default.
    QTest::newRow("decimal fraction") << QByteArray("1.5") << 99 << true;
    QTest::newRow("empty") << QByteArray("") << 99 << true;
    // Larger than the 2147483647 a 32-bit int can hold, so the default is returned and not a
    // wrapped number.
    QTest::newRow("overflow") << QByteArray("99999999999") << 99 << true;
}

void IniFileTest::typedReadsFallBackToDefaults() {
    QFETCH(QByteArray, value);
    QFETCH(int, asInteger);
    QFETCH(bool, asBool);
    ws::IniFile ini;
    ini.SetContent("[S]\r\nk=" + value + "\r\n");
    QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 99), asInteger);
    QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("k"), true), asBool);
}

void IniFileTest::missingFileReadsEmpty() {
    // A path without a file is no error: the object is simply empty, and each read returns the
    // default its caller passes.
    ws::IniFile ini(dir_.filePath(QStringLiteral("nothing_here.ini")));
    QVERIFY(ini.Sections().isEmpty());
    QCOMPARE(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 339), 339);
    QCOMPARE(ini.ReadString(QStringLiteral("Path"), QStringLiteral("ProjectFileName"),
                            QStringLiteral("d")),
             QStringLiteral("d"));
}

void IniFileTest::readOnlyFileIsNotWritten() {
    const QString path = dir_.filePath(QStringLiteral("readonly.aip"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[A]\r\nk=1\r\n");
    }
    // The permissions are taken away after the file is written; the other way round the setup
    // itself could not write it.
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QVERIFY(ws::IsReadOnlyFile(path));
    ws::IniFile ini(path);
    ini.WriteInteger(QStringLiteral("A"), QStringLiteral("k"), 2);
    // The change to 2 stays in memory and the refusal is reported through the return value, which
    // a caller has to check.
    QVERIFY(!ini.UpdateFile());
    // A new object is needed here, because the first one would answer with its changed value.
    QCOMPARE(ws::IniFile(path).ReadInteger(QStringLiteral("A"), QStringLiteral("k"), 0), 1);
    // An object created without a path has nowhere to write, so its update fails as well.
    QVERIFY(!ws::IniFile().UpdateFile());
    QVERIFY(!ws::IsReadOnlyFile(dir_.filePath(QStringLiteral("missing.aip"))));
}

void IniFileTest::damagedInputNeverCrashes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("left");  // what MainForm/Left reads as (default 339)
    QByteArray garbage(64 * 1024, '\0');
    // The fixed seed makes the 65536 garbage bytes the same in each run.
    QRandomGenerator rng(20261216);
    for (char& c : garbage) c = static_cast<char>(rng.bounded(256));
    QTest::newRow("binary garbage") << garbage << 339;
    QTest::newRow("truncated mid-line") << QByteArray("[MainForm]\r\nLeft=12\r\nTop=1") << 12;
    // A header without its closing bracket must not harm the section before it.
    QTest::newRow("truncated section header") << QByteArray("[MainForm]\r\nLeft=12\r\n[Pa") << 12;
    // "Le", a zero byte and "ft" is a different name from "Left", so the 5 is passed over and 7 is
    // read. The zero byte is joined on separately because a plain literal would end there.
    QTest::newRow("zero bytes inside")
        << (QByteArray("[MainForm]\r\nLe") + QByteArray(1, '\0') + "ft=5\r\nLeft=7\r\n") << 7;
    // Keys ahead of the first header belong to no section, so MainForm/Left is not found.
    QTest::newRow("no sections") << QByteArray("Left=5\nTop=6\n") << 339;
    QTest::newRow("lone CR line ends") << QByteArray("[MainForm]\rLeft=15\rTop=2") << 15;
    QTest::newRow("key without name") << QByteArray("[MainForm]\n=5\nLeft=3\n") << 3;
    QTest::newRow("empty") << QByteArray() << 339;
    // ASCII characters have the same bytes in UTF-8 and Windows-1251, so Left is read correctly
    // whichever way the Cyrillic names are taken.
    QTest::newRow("UTF-8 without mark") << QByteArray("[MainForm]\nLeft=8\n[Путь]\nФайл=x\n") << 8;
    // 1 << 20 gives a value of 1048576 characters.
    QTest::newRow("huge line") << (QByteArray("[MainForm]\nLeft=4\nX=") + QByteArray(1 << 20, 'x'))
                               << 4;
}

void IniFileTest::damagedInputNeverCrashes() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, left);
    const QString path = dir_.filePath(QStringLiteral("damaged.ini"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    ws::IniFile ini(path);
    QCOMPARE(ini.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 339), left);
    // Whatever was read can be written and read again identically.
    ws::IniFile reread;
    reread.SetContent(ini.Content());
    // The first write may tidy the input, but the second has to give identical bytes, so a damaged
    // file does not go on changing with each save.
    QCOMPARE(reread.Content(), ini.Content());
    QCOMPARE(reread.ReadInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 339), left);
}

void IniFileTest::utf8FileWithMarkIsRead() {
    ws::IniFile ini;
    // The three bytes in front are the UTF-8 byte order mark, which makes the content be read as
    // UTF-8.
    ini.SetContent(QByteArray("\xEF\xBB\xBF[Path]\r\nProjectFileName=") +
                   QStringLiteral("Проект.aip").toUtf8());
    QCOMPARE(ini.ReadString(QStringLiteral("Path"), QStringLiteral("ProjectFileName"), {}),
             QStringLiteral("Проект.aip"));
    // Written back in the program's own code page.
    QVERIFY(ini.Content().contains(ws::ToCp1251(QStringLiteral("Проект.aip"))));
}

void IniFileTest::charactersTheCodePageLacksReadAsWritten_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");    // the one section both names are
    QTest::addColumn<QByteArray>("second");  // the value of "b" in it
    // The sign is replaced by "?", so the headers for it and for "?" name one section that holds
    // both keys.
    QTest::newRow("UTF-8: a sign Windows-1251 has not")
        << QByteArray("\xEF\xBB\xBF[\xE2\x98\xBA]\r\na=1\r\n[?]\r\nb=2\r\n") << "?"
        << QByteArray("2");
    // The letter becomes "?", giving "Z?rich". The second header differs from that in case alone,
    // so it joins the first section, whose spelling is kept.
    QTest::newRow("UTF-8: a letter Windows-1251 has not")
        << QByteArray("\xEF\xBB\xBF[Z\xC3\xBCrich]\na=1\n[z?rich]\nb=2\n") << "Z?rich"
        << QByteArray("2");
    // Broken UTF-8 sequences, a zero byte in a value, lone CR line ends
    // (the literal is split where "??" would start a trigraph).
    static constexpr char kBroken[] =
        "\xEF\xBB\xBF[x\xEB?\xFF]\ra=1\r[x?"
        "?"
        "?]\rb=v\0w\r";
    // The section is "x", a replaced byte, a real "?" and another replaced byte, hence three
    // question marks. The length is given explicitly, less the closing zero, because the text
    // contains a zero byte of its own.
    QTest::newRow("UTF-8: broken sequences, zero byte, lone CR")
        << QByteArray(kBroken, sizeof kBroken - 1) << QStringLiteral("x") + QString(3, u'?')
        << QByteArray("v\0w", 3);
}

void IniFileTest::charactersTheCodePageLacksReadAsWritten() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QByteArray, second);
    ws::IniFile ini;
    ini.SetContent(bytes);
    // The two names are one in the written file, so they are one already.
    QCOMPARE(ini.Sections(), QStringList{section});
    QCOMPARE(ini.ReadString(section, QStringLiteral("a"), {}), QStringLiteral("1"));
    QCOMPARE(ini.ReadString(section, QStringLiteral("b"), {}), QString::fromLatin1(second));
    // If the two names were kept apart in memory, they would merge on writing and the reread
    // object would list fewer sections than the first.
    const ws::IniFile reread = Reread(ini);
    QCOMPARE(reread.Content(), ini.Content());
    QCOMPARE(reread.Sections(), ini.Sections());
}

void IniFileTest::deleteAndErase() {
    ws::IniFile ini;
    ini.SetContent("[A]\nx=1\ny=2\n[B]\nz=3\n");
    // Deleting ignores case just as reading does, and leaves the other key of the section alone.
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("X"));
    QVERIFY(!ini.ValueExists(QStringLiteral("A"), QStringLiteral("x")));
    QVERIFY(ini.ValueExists(QStringLiteral("A"), QStringLiteral("y")));
    ini.EraseSection(QStringLiteral("b"));
    QCOMPARE(ini.Sections(), QStringList{QStringLiteral("A")});
}

// No widgets are used, so a main without the GUI classes is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(IniFileTest)
#include "ini_file_test.moc"
