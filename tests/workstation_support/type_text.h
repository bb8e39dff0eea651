// Types text into a widget key by key, Cyrillic letters included (QTest's
// own keyClicks handles ASCII only).
#ifndef WS_TESTS_TYPE_TEXT_H
#define WS_TESTS_TYPE_TEXT_H

#include <QTest>

inline void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
}

#endif
