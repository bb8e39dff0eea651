// Number formatting, parsing and the number-key filter: the tables the
// views rely on.
#include <QLineEdit>
#include <QTest>
#include <clocale>
#include <cmath>
#include <limits>

#include "support/number_format.h"
#include "support/number_keys.h"
#include "support/program_info.h"
#include "support/text_codec.h"

// Runs the number functions against tables of exact results. Floats become text through
// FormatValue, FormatGeneral or FormatPlain, text becomes a float again through TextToFloat, and
// typed characters pass through FilterNumberKey or EditNumberKey. Most tests take their rows from
// the matching _data slot; the locale, byte filter and program version tests keep their cases
// inline. Those on the locale and the version change settings of the whole process, so their order
// of steps matters.
class NumberUtilsTest : public QObject {
    Q_OBJECT
  private slots:
    void formatValue_data();
    void formatValue();
    void formatGeneral_data();
    void formatGeneral();
    void formatGeneralIgnoresRussianLocale();
    void formatPlain_data();
    void formatPlain();
    void filterNumberKey_data();
    void filterNumberKey();
    void filterNumberKeyCp1251MatchesUnicode();
    void editNumberKey_data();
    void editNumberKey();
    void textToFloat_data();
    void textToFloat();
    void shortVersion_data();
    void shortVersion();
    void programFolderAndVersion();
};

void NumberUtilsTest::formatValue_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("rounds to three decimals") << 1.23456f << 3 << "1.235";
    // A single blank, not an empty string, stands for no value.
    QTest::newRow("beyond 1e27 is no value") << 2e27f << 3 << " ";
    QTest::newRow("below -1e27 is no value") << -2e27f << 3 << " ";
    QTest::newRow("NaN is no value") << nan << 2 << " ";
    // 1e27 has no exact float: the nearest one lies just below it, is not
    // beyond the limit, and prints with all its digits.
    QTest::newRow("exactly 1e27 is shown") << 1e27f << 0 << "999999988484154753734934528";
    QTest::newRow("exactly -1e27 is shown") << -1e27f << 1 << "-999999988484154753734934528.0";
    QTest::newRow("zero decimals") << 101.325f << 0 << "101";
    QTest::newRow("pads with zeros") << 2.5f << 4 << "2.5000";
    // The float holds -0.75 exactly, so this is a tie between -0.7 and -0.8.
    QTest::newRow("negative") << -0.75f << 1 << "-0.8";
    // A negative count is raised to 0, so 12.7 is rounded to a whole number.
    QTest::newRow("negative decimals act as zero") << 12.7f << -3 << "13";
}

void NumberUtilsTest::formatValue() {
    QFETCH(float, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(ws::FormatValue(value, decimals), expected);
}

void NumberUtilsTest::formatGeneral_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");
    // The nearest float is slightly above 0.4; rounding to five digits and removing the trailing
    // zeros hides that.
    QTest::newRow("0.4 stays short") << 0.4f << "0.4";
    QTest::newRow("five significant digits") << 1234.56f << "1234.6";
    QTest::newRow("integer without point") << 250.0f << "250";
    QTest::newRow("zero") << 0.0f << "0";
    // The sign of a negative zero is dropped, so no cell shows "-0".
    QTest::newRow("negative zero") << -0.0f << "0";
    QTest::newRow("negative") << -100.0f << "-100";
    QTest::newRow("five-digit integer part") << 99999.0f << "99999";
    // The choice of notation follows the rounded value: 99999.7 becomes 100000 at five digits,
    // which has six integer digits, so it is shown as 1E5.
    QTest::newRow("rounding carries into six digits") << 99999.7f << "1E5";
    QTest::newRow("six digits go scientific") << 123456.0f << "1.2346E5";
    // Scientific text has a capital E and no plus sign or leading zeros in the exponent.
    QTest::newRow("kgf per m2 range") << 1019716.2f << "1.0197E6";
    // The nearest float lies just below 0.00001, but rounding to five digits brings it back to the
    // limit, so it stays in fixed notation.
    QTest::newRow("smallest fixed magnitude") << 0.00001f << "0.00001";
    QTest::newRow("below 1e-5 goes scientific") << 0.0000012345f << "1.2345E-6";
    QTest::newRow("small fixed") << 0.0123456f << "0.012346";
    // Unlike FormatValue, which shows a blank, this format spells out NaN and infinity.
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << "NAN";
    QTest::newRow("infinity") << -std::numeric_limits<float>::infinity() << "-INF";
}

void NumberUtilsTest::formatGeneral() {
    QFETCH(float, value);
    QFETCH(QString, expected);
    QCOMPARE(ws::FormatGeneral(value), expected);
}

void NumberUtilsTest::formatPlain_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("100 MPa in kPa") << 100000.0f << "100000";
    // Seven significant digits are kept here, two more than in FormatGeneral, which would show
    // this value as 1.2346E5.
    QTest::newRow("six digits keep their digits") << 123456.7f << "123456.7";
    QTest::newRow("rounding carries into seven digits") << 999999.97f << "1000000";
    // The fraction is lost because the seven digits are used up by the integer part.
    QTest::newRow("kgf per m2 range") << 1019716.2f << "1019716";
    QTest::newRow("large, rounded digits then zeros") << 2.5e9f << "2500000000";
    QTest::newRow("a typed 1.6 stays 1.6") << 1.6f << "1.6";
    QTest::newRow("negative") << -100.0f << "-100";
    // Small values are written out with leading zeros, where FormatGeneral goes scientific.
    QTest::newRow("small") << 0.0000012345f << "0.0000012345";
    QTest::newRow("negative zero") << -0.0f << "0";
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << "NAN";
}

void NumberUtilsTest::formatPlain() {
    QFETCH(float, value);
    QFETCH(QString, expected);
    const QString text = ws::FormatPlain(value);
    // The same text is then checked for an exponent letter and read back. Rounding to seven digits
    // changes a value by at most 5e-7 of itself, within the tolerance of 1e-6; a zero has no
    // tolerance and must come back exactly.
    QCOMPARE(text, expected);
    QVERIFY(!text.contains('E') && !text.contains('e'));
    // What a cell shows reads back as what it was (to the float's digits).
    if (std::isfinite(value))
        QVERIFY2(std::fabs(ws::TextToFloat(text) - value) <= std::fabs(value) * 1e-6f,
                 qPrintable(text));
}

void NumberUtilsTest::formatGeneralIgnoresRussianLocale() {
    // A Russian system locale uses a decimal comma; the program never does.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the string that the pointer
    // refers to.
    const QByteArray saved = previous != nullptr ? QByteArray(previous) : QByteArray("C");
    // A null result means that the locale was not changed, so skipping here leaves nothing to
    // restore.
    if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") == nullptr) QSKIP("ru_RU locale not installed");
    QCOMPARE(ws::FormatGeneral(1234.56f), QStringLiteral("1234.6"));
    QCOMPARE(ws::FormatValue(0.5f, 2), QStringLiteral("0.50"));
    // A parser that followed the locale would stop at the point and return 2.
    QCOMPARE(ws::TextToFloat(QStringLiteral("2.5")), 2.5f);
    // LC_NUMERIC belongs to the whole process, so later tests would otherwise run with a decimal
    // comma.
    std::setlocale(LC_NUMERIC, saved.constData());
}

void NumberUtilsTest::filterNumberKey_data() {
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QChar>("expected");
    // A default QChar is the null character, which the filter returns for a key it rejects.
    const QChar dropped;
    for (char c = '0'; c <= '9'; ++c)
        QTest::addRow("digit %c", c) << QChar(QLatin1Char(c)) << QChar(QLatin1Char(c));
    // Backspace arrives as character 8 and must pass, or the user could not delete.
    QTest::newRow("backspace") << QChar(8) << QChar(8);
    QTest::newRow("minus") << QChar(u'-') << QChar(u'-');
    QTest::newRow("point") << QChar(u'.') << QChar(u'.');
    QTest::newRow("comma") << QChar(u',') << QChar(u'.');
    QTest::newRow("slash") << QChar(u'/') << QChar(u'.');
    // On the Russian keyboard layout the letters be and yu sit on the comma and point keys, so
    // they give a point without a switch of layout.
    QTest::newRow("small be") << QChar(u'б') << QChar(u'.');
    QTest::newRow("capital be") << QChar(u'Б') << QChar(u'.');
    QTest::newRow("small yu") << QChar(u'ю') << QChar(u'.');
    QTest::newRow("capital yu") << QChar(u'Ю') << QChar(u'.');
    QTest::newRow("E") << QChar(u'E') << QChar(u'e');
    QTest::newRow("e") << QChar(u'e') << QChar(u'e');
    // This is the Cyrillic letter on the E key of the Russian layout. The Latin y looks the same
    // but is another character, and a row below checks that it is dropped.
    QTest::newRow("small u") << QChar(u'у') << QChar(u'e');
    QTest::newRow("capital U") << QChar(u'У') << QChar(u'e');
    QTest::newRow("x dropped") << QChar(u'x') << dropped;
    QTest::newRow("plus dropped") << QChar(u'+') << dropped;
    QTest::newRow("space dropped") << QChar(u' ') << dropped;
    QTest::newRow("Latin y (not the E key) dropped") << QChar(u'y') << dropped;
    QTest::newRow("other Cyrillic dropped") << QChar(u'ж') << dropped;
}

void NumberUtilsTest::filterNumberKey() {
    QFETCH(QChar, key);
    QFETCH(QChar, expected);
    QCOMPARE(ws::FilterNumberKey(key), expected);
}

void NumberUtilsTest::filterNumberKeyCp1251MatchesUnicode() {
    // The byte form (codes 225, 193, 254, 222, 243, 211 among them) must
    // give the same answer as the character form for every code.
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<unsigned char>(code);
        const QString decoded = ws::FromCp1251(QByteArray(1, static_cast<char>(byte)));
        // One byte must decode to exactly one character, otherwise decoded[0] would not stand for
        // the code.
        QCOMPARE(decoded.size(), 1);
        const QChar viaUnicode = ws::FilterNumberKey(decoded[0]);
        const unsigned char viaBytes = ws::FilterNumberKey1251(byte);
        // Accepted keys come out as ASCII and rejected ones as 0, so the byte and the character
        // can be compared as plain numbers.
        QCOMPARE(viaUnicode.unicode(), static_cast<char16_t>(viaBytes));
    }
    // The loop shows only that both filters agree; these fixed pairs also pin down what the answer
    // is.
    const struct {
        unsigned char code;
        unsigned char expected;
    } cases[] = {{225, '.'}, {193, '.'}, {254, '.'}, {222, '.'}, {243, 'e'},
                 {211, 'e'}, {',', '.'}, {'/', '.'}, {'7', '7'}, {8, 8},
                 {'-', '-'}, {'x', 0},   {224, 0},   {'E', 'e'}};
    for (const auto& c : cases) QCOMPARE(ws::FilterNumberKey1251(c.code), c.expected);
}

void NumberUtilsTest::editNumberKey_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QChar>("typed");
    const QChar none;
    // A minus toggles the sign of the whole text, wherever the cursor is. The edit is changed
    // directly, so the null result tells the caller that nothing is left to type.
    QTest::newRow("minus puts a sign in front") << "5" << QChar(u'-') << "-5" << none;
    QTest::newRow("minus removes the sign") << "-5" << QChar(u'-') << "5" << none;
    QTest::newRow("minus on empty text") << "" << QChar(u'-') << "-" << none;
    QTest::newRow("second point dropped") << "1.5" << QChar(u'.') << "1.5" << none;
    // The comma counts as a point before the check for a second one, so it is refused as well.
    QTest::newRow("comma as second point dropped") << "1.5" << QChar(u',') << "1.5" << none;
    // An accepted key leaves the text as it was and is only returned, already converted.
    QTest::newRow("first point typed") << "15" << QChar(u'ю') << "15" << QChar(u'.');
    QTest::newRow("digit typed") << "1" << QChar(u'2') << "1" << QChar(u'2');
    QTest::newRow("letter dropped") << "1" << QChar(u'q') << "1" << none;
}

void NumberUtilsTest::editNumberKey() {
    QFETCH(QString, before);
    QFETCH(QChar, key);
    QFETCH(QString, after);
    QFETCH(QChar, typed);
    // A fresh edit for each row; as a widget it needs the application object that QTEST_MAIN
    // creates.
    QLineEdit edit(before);
    QCOMPARE(ws::EditNumberKey(&edit, key), typed);
    QCOMPARE(edit.text(), after);
}

void NumberUtilsTest::textToFloat_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("expected");
    QTest::newRow("plain") << "12.5" << 12.5f;
    QTest::newRow("leading blanks") << "  -3" << -3.0f;
    QTest::newRow("exponent") << "1.5e3" << 1500.0f;
    // Reading stops at the first character that cannot continue the number, unlike ws::NodeFloat,
    // which refuses such text.
    QTest::newRow("trailing text ignored") << "7.25 kPa" << 7.25f;
    // Only the key filter turns a comma into a point; in finished text it ends the number, so
    // "1,5" gives 1.
    QTest::newRow("comma ends the number") << "1,5" << 1.0f;
    QTest::newRow("lone point start") << ".5" << 0.5f;
    // An e without digits after it is not part of the number.
    QTest::newRow("incomplete exponent") << "2e" << 2.0f;
    QTest::newRow("empty") << "" << 0.0f;
    QTest::newRow("not a number") << "abc" << 0.0f;
    // The C function strtod would accept this word, but here it must give 0, as other text does.
    QTest::newRow("nan is not a number") << "nan" << 0.0f;
    QTest::newRow("minus alone") << "-" << 0.0f;
    // Too small for a float, so the result is 0.
    QTest::newRow("underflow") << "1e-999" << 0.0f;
}

void NumberUtilsTest::textToFloat() {
    QFETCH(QString, text);
    QFETCH(float, expected);
    QCOMPARE(ws::TextToFloat(text), expected);
}

void NumberUtilsTest::shortVersion_data() {
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file version") << "1.9.0.0"
                                  << "1.9";
    QTest::newRow("three parts") << "2.1.3"
                                 << "2";
    QTest::newRow("no version") << ""
                                << "";
    QTest::newRow("one point") << "1.9"
                               << "";
}

void NumberUtilsTest::shortVersion() {
    QFETCH(QString, fileVersion);
    QFETCH(QString, expected);
    QCOMPARE(ws::ShortVersion(fileVersion), expected);
}

void NumberUtilsTest::programFolderAndVersion() {
    // The build put this test program into TEST_PROGRAM_DIR.
    QCOMPARE(ws::ProgramFolder(), QStringLiteral(TEST_PROGRAM_DIR));
    // The version is a static property of the application, and GetProgramVersion returns its short
    // form. It is set right before each check because it stays in force until changed.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.9.0.0"));
    QCOMPARE(ws::GetProgramVersion(), QStringLiteral("1.9"));
    QCoreApplication::setApplicationVersion(QString());
    QCOMPARE(ws::GetProgramVersion(), QString());
}

// Creates a full application object, which the QLineEdit in editNumberKey needs.
QTEST_MAIN(NumberUtilsTest)
#include "number_utils_test.moc"
