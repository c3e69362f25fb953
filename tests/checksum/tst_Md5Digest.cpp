#include "checksum/Md5Digest.h"

#include <QtTest>
#include <algorithm>

class TestMd5Digest : public QObject {
    Q_OBJECT

private slots:
    void rfc1321Suite_data();
    void rfc1321Suite();
    void updateNeedsInit();
};

void TestMd5Digest::rfc1321Suite_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("expected");

    // RFC 1321, appendix A.5, upper-cased.
    QTest::newRow("empty") << QByteArray("") << "D41D8CD98F00B204E9800998ECF8427E";
    QTest::newRow("a") << QByteArray("a") << "0CC175B9C0F1B6A831C399E269772661";
    QTest::newRow("abc") << QByteArray("abc") << "900150983CD24FB0D6963F7D28E17F72";
    QTest::newRow("message digest")
        << QByteArray("message digest") << "F96B697D7CB7938D525A2F31AAF161D0";
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                              << "C3FCD3D76192E4007DFB496CCA67E13B";
    QTest::newRow("alphanumerics")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
        << "D174AB98D277D9F5A5611C2C9F419D9F";
    QTest::newRow("digits") << QByteArray("1234567890123456789012345678901234567890"
                                          "1234567890123456789012345678901234567890")
                            << "57EDF4A22BE3C955AC49DA2E2107B67A";
}

void TestMd5Digest::rfc1321Suite() {
    QFETCH(QByteArray, message);
    QFETCH(QString, expected);

    // One object for every split, so each Final must also leave it ready for the next Init.
    Md5Digest digest;
    const qsizetype whole = std::max<qsizetype>(message.size(), 1);
    for (qsizetype chunk : {whole, qsizetype(1), qsizetype(7), qsizetype(64), qsizetype(65)}) {
        QVERIFY(digest.Init());
        for (qsizetype at = 0; at < message.size(); at += chunk)
            QVERIFY(digest.Update(message.constData() + at, std::min(chunk, message.size() - at)));
        const std::optional<Md5Digest::Bytes> bytes = digest.Final();
        QVERIFY(bytes);
        QCOMPARE(DigestToHex(*bytes), expected);
    }
}

void TestMd5Digest::updateNeedsInit() {
    Md5Digest digest;
    QVERIFY(!digest.Update("abc", 3));
    QVERIFY(!digest.Final());

    // Init drops an unfinished digest; Final ends one, so Update then fails until the next Init.
    QVERIFY(digest.Init());
    QVERIFY(digest.Update("dropped", 7));
    QVERIFY(digest.Init());
    QVERIFY(digest.Update("abc", 3));
    const std::optional<Md5Digest::Bytes> bytes = digest.Final();
    QVERIFY(bytes);
    QCOMPARE(DigestToHex(*bytes), QString("900150983CD24FB0D6963F7D28E17F72"));
    QVERIFY(!digest.Update("abc", 3));
    QVERIFY(!digest.Final());
}

QTEST_GUILESS_MAIN(TestMd5Digest)
#include "tst_Md5Digest.moc"
