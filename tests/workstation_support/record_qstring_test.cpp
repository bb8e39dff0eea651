// The QString side of the record's texts is a layer over the host's
// conversion; it reads every byte as Qt's own Windows-1251 decoder does, so
// the views, the report and the archive show what they always showed.
#include "support/record_qstring.h"

#include <QStringDecoder>
#include <QtTest>

class RecordQStringTest : public QObject {
    Q_OBJECT
  private slots:
    void everyByteReadsAsQtsDecoderReadsIt();
    void textsWrittenIntoAFieldReadBack();
};

void RecordQStringTest::everyByteReadsAsQtsDecoderReadsIt() {
    for (int b = 1; b < 256; ++b) {
        const char field[1] = {static_cast<char>(b)};
        QStringDecoder decoder("windows-1251");
        const QString expected = decoder(QByteArrayView(field, 1));
        QCOMPARE(ws::FieldText(field, sizeof field), expected);
        char back[2];
        ws::SetFieldText(back, sizeof back, expected);
        QCOMPARE(static_cast<unsigned char>(back[0]), static_cast<unsigned char>(b));
    }
}

void RecordQStringTest::textsWrittenIntoAFieldReadBack() {
    char unit[20];
    ws::SetFieldText(unit, sizeof unit, QStringLiteral("мм рт. ст."));
    QCOMPARE(ws::FieldText(unit), QStringLiteral("мм рт. ст."));
    char name[4];
    ws::SetFieldText(name, sizeof name, QStringLiteral("Метран"));
    QCOMPARE(ws::FieldText(name), QStringLiteral("Мет"));
    QCOMPARE(ws::LibraryText(nullptr), QString());
}

QTEST_MAIN(RecordQStringTest)
#include "record_qstring_test.moc"
