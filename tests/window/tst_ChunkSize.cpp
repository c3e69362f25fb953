/*
 * Checks the two steps from the size field to a number of bytes: ParseSizeCount turns the text
 * into a 32-bit count or throws InvalidIntegerError, and SizeToBytes multiplies a count by its
 * unit. The error's message is compared in full, including how much of a long text it quotes.
 */
#include "window/ChunkSize.h"

#include <QtTest>

class TestChunkSize : public QObject {
    Q_OBJECT
private slots:
    void sizeToBytes_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<qint32>("count");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("100 MBs") << int(SizeUnit::MB) << 100 << 104857600LL;
        QTest::newRow("5 KBs") << int(SizeUnit::KB) << 5 << 5120LL;
        // 2147483647 times 1048576 is far beyond 32 bits, so the product has to be formed in 64
        // bits; a 32-bit multiplication would overflow before it was widened.
        QTest::newRow("largest MBs") << int(SizeUnit::MB) << INT32_MAX << 2251799812636672LL;
        QTest::newRow("smallest MBs") << int(SizeUnit::MB) << INT32_MIN << -2251799813685248LL;
        QTest::newRow("zero") << int(SizeUnit::KB) << 0 << 0LL;
    }
    void sizeToBytes() {
        QFETCH(int, unit);
        QFETCH(qint32, count);
        QFETCH(qint64, bytes);
        QCOMPARE(SizeToBytes(SizeUnit(unit), count), bytes);
    }

    void parseSizeCount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint32>("value");
        QTest::newRow("plain") << "100" << true << 100;
        QTest::newRow("plus sign") << "+7" << true << 7;
        QTest::newRow("negative") << "-3" << true << -3;
        QTest::newRow("largest") << "2147483647" << true << INT32_MAX;
        QTest::newRow("smallest") << "-2147483648" << true << INT32_MIN;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        // One more than INT32_MAX: it has to be refused, not wrapped to a negative count or cut to
        // the largest.
        QTest::newRow("above range") << "2147483648" << false << 0;
        QTest::newRow("blank around") << " 5" << false << 0;
        QTest::newRow("two signs") << "+-5" << false << 0;
        QTest::newRow("hexadecimal") << "0x10" << false << 0;
        QTest::newRow("decimal point") << "1.5" << false << 0;
        // Arabic-Indic digits count as digits in Unicode, so a test by character class alone would
        // let them through.
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661\u0662") << false << 0;
    }
    void parseSizeCount() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint32, value);
        if (valid) {
            QCOMPARE(ParseSizeCount(text), value);
            return;
        }
        try {
            ParseSizeCount(text);
            // Reached only if nothing was thrown. QFAIL records the failure and returns, so the
            // handler below does not take it for the expected error.
            QFAIL("accepted an invalid size text");
        } catch (const InvalidIntegerError& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QString("'%1' is not a valid integer value").arg(text));
        }
    }

    // A long paste is quoted in part, so that its message fits the screen.
    void longTextsAreQuotedInPart_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quoted");
        // Sixty is the longest text quoted whole; an ellipsis is added only where something was
        // left out.
        QTest::newRow("sixty characters whole") << QString(60, 'a') << QString(60, 'a');
        QTest::newRow("a 44 KB paste") << QString(44000, '7') + "x" << QString(60, '7') + "…";
        // The emoji takes two UTF-16 units, the 60th and 61st. A cut after 60 units would leave
        // half of it, so the quote stops after the 59 letters.
        QTest::newRow("a character outside the first plane stays whole")
            << QString(59, 'a') + QString::fromUtf8("\U0001F600") + "b" << QString(59, 'a') + "…";
    }
    void longTextsAreQuotedInPart() {
        QFETCH(QString, text);
        QFETCH(QString, quoted);
        try {
            ParseSizeCount(text);
            QFAIL("accepted an invalid size text");
        } catch (const InvalidIntegerError& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QString("'%1' is not a valid integer value").arg(quoted));
        }
    }
};

// No widget is created here, so the tests run without a display.
QTEST_GUILESS_MAIN(TestChunkSize)
#include "tst_ChunkSize.moc"
