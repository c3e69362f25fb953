/*
 * Feeds known messages to an incremental MD5 digest and compares the hex result with published
 * values. The table drives one check that cuts each message into pieces of several sizes on a
 * single reused object, then digests it again in one call. A second check walks through the order
 * of calls: Init must come before Update, and Final closes the digest until Init is called again.
 * The forms that throw are held to the same order.
 */
#include "base/FileFault.h"
#include "checksum/Md5Digest.h"

#include <QtTest>
#include <algorithm>
#include <functional>

class TestMd5Digest : public QObject {
    Q_OBJECT

private slots:
    void rfc1321Suite_data();
    void rfc1321Suite();
    void updateNeedsInit();
};

void TestMd5Digest::rfc1321Suite_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expected");

    // RFC 1321, appendix A.5.
    QTest::newRow("empty") << QByteArray("") << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("a") << QByteArray("a") << QByteArray("0cc175b9c0f1b6a831c399e269772661");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("message digest")
        << QByteArray("message digest") << QByteArray("f96b697d7cb7938d525a2f31aaf161d0");
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                              << QByteArray("c3fcd3d76192e4007dfb496cca67e13b");
    QTest::newRow("alphanumerics")
        << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
        << QByteArray("d174ab98d277d9f5a5611c2c9f419d9f");
    QTest::newRow("digits") << QByteArray("1234567890123456789012345678901234567890"
                                          "1234567890123456789012345678901234567890")
                            << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
}

void TestMd5Digest::rfc1321Suite() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expected);

    // One object for every split, so each Final must also leave it ready for the next Init.
    Md5Digest digest;
    // An empty message makes no Update call at all, so Init followed straight by Final must give
    // the digest of nothing.
    const qsizetype whole = std::max<qsizetype>(message.size(), 1);
    // The sizes fall within, on and just past MD5's 64-byte block. The 80 digits go over as 64 +
    // 16 with chunk 64, as 65 + 15 with 65, and as eleven sevens and a 3 with 7.
    for (qsizetype chunk : {whole, qsizetype(1), qsizetype(7), qsizetype(64), qsizetype(65)}) {
        QVERIFY(digest.Init());
        for (qsizetype at = 0; at < message.size(); at += chunk)
            QVERIFY(digest.Update(message.constData() + at, std::min(chunk, message.size() - at)));
        const std::optional<Md5Digest::Bytes> bytes = digest.Final();
        // Stops the test before an empty optional would be dereferenced.
        QVERIFY(bytes);
        QCOMPARE(DigestHex(*bytes), expected);
    }
    QCOMPARE(DigestHex(Md5Of(message)), expected);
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
    QCOMPARE(DigestHex(*bytes), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    QVERIFY(!digest.Update("abc", 3));
    QVERIFY(!digest.Final());

    // The throwing forms say the same as a fault of the job that digests.
    const FileFault failed = FileFault::Own(FileStep::None, {}, FaultReason::DigestFailed);
    // Final has ended the digest above, and the failed Md5Add does not start it, so Md5Finish
    // meets the same state.
    for (const auto& use : std::initializer_list<std::function<void()>>{
             [&] { Md5Add(digest, "abc", 3); }, [&] { Md5Finish(digest); }}) {
        try {
            use();
            QFAIL("a digest never started was used");
        } catch (const FileIoError& error) {
            QCOMPARE(error.Fault(), failed);
        }
    }
    // The faults must leave the object usable: a new start gives the ordinary digest of "abc".
    Md5Start(digest);
    Md5Add(digest, "abc", 3);
    QCOMPARE(DigestHex(Md5Finish(digest)), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
}

QTEST_GUILESS_MAIN(TestMd5Digest)
#include "tst_Md5Digest.moc"
