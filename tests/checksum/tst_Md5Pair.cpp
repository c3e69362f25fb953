#include "checksum/Md5Digest.h"
#include "checksum/Md5Pair.h"
#include "support/TestFiles.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <set>

namespace {

// A part of the stream: its bytes from `begin` up to `end`.
struct Part {
    int begin;
    int end;
};

} // namespace

Q_DECLARE_METATYPE(QList<Part>)

// Every digest of the pair is OpenSSL's digest of the same bytes, wherever the parts begin and end
// within MD5's 64-byte blocks and however the bytes are handed over.
class TestMd5Pair : public QObject {
    Q_OBJECT

private slots:
    void digestsAreOpenSsls_data();
    void digestsAreOpenSsls();
    void streamsBeyond512MiB();
};

void TestMd5Pair::digestsAreOpenSsls_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("chunk"); // the most bytes handed over at once
    QTest::addColumn<bool>("keepWhole");
    QTest::addColumn<QList<Part>>("parts");
    QTest::addColumn<QList<int>>("dropped"); // where a part begins that the next one replaces

    QTest::newRow("empty stream, one empty part")
        << 0 << 1 << true << QList<Part>{{0, 0}} << QList<int>{};
    // The padding's edges: 55 bytes still take one block, 56 take two.
    for (const int length : {1, 55, 56, 63, 64, 65, 119, 120, 128})
        QTest::addRow("one part of %d bytes", length)
            << length << 4096 << true << QList<Part>{{0, length}} << QList<int>{};
    QTest::newRow("parts of 100 bytes, the blocks out of step")
        << 1000 << 4096 << true << QList<Part>{{0, 100}, {100, 200}, {200, 300}, {300, 1000}}
        << QList<int>{};
    QTest::newRow("parts of 100 bytes, handed over a byte at a time")
        << 300 << 1 << true << QList<Part>{{0, 100}, {100, 200}, {200, 300}} << QList<int>{};
    QTest::newRow("parts of whole blocks, handed over in odd chunks")
        << 4096 << 77 << true << QList<Part>{{0, 1024}, {1024, 3072}, {3072, 4096}} << QList<int>{};
    QTest::newRow("empty parts between others")
        << 200 << 50 << true << QList<Part>{{0, 0}, {0, 130}, {130, 130}, {130, 200}}
        << QList<int>{};
    QTest::newRow("bytes outside every part go to the whole alone")
        << 500 << 64 << true << QList<Part>{{10, 70}, {300, 301}} << QList<int>{};
    QTest::newRow("a part begun anew drops what it had")
        << 400 << 64 << true << QList<Part>{{0, 100}, {170, 400}} << QList<int>{100, 130};
    QTest::newRow("parts alone") << 1000 << 333 << false << QList<Part>{{0, 500}, {500, 1000}}
                                 << QList<int>{};

    QRandomGenerator random(20261218);
    for (int row = 0; row < 40; ++row) {
        const int length = random.bounded(5000);
        QList<Part> parts;
        for (int begin = random.bounded(3) == 0 ? random.bounded(length + 1) : 0; begin < length;) {
            const int end = std::min(length, begin + random.bounded(1, 700));
            parts.append({begin, end});
            begin = end + (random.bounded(4) == 0 ? random.bounded(100) : 0);
        }
        QTest::addRow("seeded %d", row) << length << random.bounded(1, 300)
                                        << (random.bounded(5) != 0) << parts << QList<int>{};
    }
}

void TestMd5Pair::digestsAreOpenSsls() {
    QFETCH(int, length);
    QFETCH(int, chunk);
    QFETCH(bool, keepWhole);
    QFETCH(QList<Part>, parts);
    QFETCH(QList<int>, dropped);
    const QByteArray stream = TestFiles::Pattern(length);

    // The bytes go over in chunks, cut again where a part begins or ends.
    std::set<int> cuts{length};
    for (int at = 0; at < length; at += chunk)
        cuts.insert(at);
    for (const Part& part : parts)
        cuts.insert({part.begin, part.end});
    cuts.insert(dropped.begin(), dropped.end());

    Md5Pair pair(keepWhole);
    int from = 0;
    for (const int cut : cuts) {
        pair.Add(stream.constData() + from, std::size_t(cut - from));
        from = cut;
        for (const Part& part : parts) {
            if (part.end != cut)
                continue;
            // An empty part begins where it ends.
            if (part.begin == cut)
                pair.StartPart();
            QCOMPARE(DigestHex(pair.PartFinal()),
                     DigestHex(Md5Of(stream.mid(part.begin, part.end - part.begin))));
        }
        if (dropped.contains(cut))
            pair.StartPart();
        for (const Part& part : parts)
            if (part.begin == cut && part.end > cut)
                pair.StartPart();
    }
    if (keepWhole) {
        QCOMPARE(DigestHex(pair.WholeFinal()), DigestHex(Md5Of(stream)));
        // The whole begins anew once given.
        pair.Add("abc", 3);
        QCOMPARE(DigestHex(pair.WholeFinal()), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    }
}

// The length that ends the padding counts bits in 64 bits: from 512 MiB on, 32 would wrap.
void TestMd5Pair::streamsBeyond512MiB() {
    const QByteArray block = TestFiles::Pattern(1024 * 1024);
    Md5Pair pair(true);
    Md5Digest whole;
    Md5Digest part;
    QVERIFY(whole.Init());
    QVERIFY(part.Init());
    const auto add = [&](const char* bytes, std::size_t count, bool toPart) {
        pair.Add(bytes, count);
        QVERIFY(whole.Update(bytes, count));
        if (toPart)
            QVERIFY(part.Update(bytes, count));
    };
    add(block.constData(), 5, false);
    pair.StartPart();
    for (int n = 0; n < 513; ++n)
        add(block.constData(), std::size_t(block.size()), true);
    add(block.constData(), 3, true);
    QCOMPARE(DigestHex(pair.PartFinal()), DigestHex(*part.Final()));
    QCOMPARE(DigestHex(pair.WholeFinal()), DigestHex(*whole.Final()));
}

QTEST_GUILESS_MAIN(TestMd5Pair)
#include "tst_Md5Pair.moc"
