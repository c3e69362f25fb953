/*
 * Checks in a table that TrimControlAndBlanks strips leading and trailing characters of code 32 or
 * below, and keeps higher ones and those inside the text.
 */
#include "window/FieldText.h"

#include <QtTest>

class TestFieldText : public QObject {
    Q_OBJECT

private slots:
    void trimsControlCharactersAndBlanks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("blanks and controls at both ends")
            << QString(" \t\r\n/a b/\x01\x1f ") << QString("/a b/");
        QTest::newRow("inner blanks stay") << QString("/a \t b") << QString("/a \t b");
        QTest::newRow("nothing but blanks") << QString(" \x01 ") << QString();
        // Built from a QChar, since a NUL inside a plain literal would end the string there.
        QTest::newRow("NUL") << QString(QChar(0)) + "x" << QString("x");
        QTest::newRow("above 32 stays") << QString("\x7f x\u00a0") << QString("\x7f x\u00a0");
        QTest::newRow("empty") << QString() << QString();
    }
    void trimsControlCharactersAndBlanks() {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimControlAndBlanks(text), trimmed);
    }
};

// No window is needed, as the function works on strings alone.
QTEST_GUILESS_MAIN(TestFieldText)
#include "tst_FieldText.moc"
