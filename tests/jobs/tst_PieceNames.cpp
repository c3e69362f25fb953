#include "jobs/PieceNames.h"
#include "support/TestFiles.h"

#include <QtTest>

class TestPieceNames : public QObject {
    Q_OBJECT
private slots:
    void pieceFileName_data() {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("first") << QByteArray("/out/") << QByteArray("/data/movie.avi") << 1LL
                               << QByteArray("/out/movie.avi.001");
        QTest::newRow("ninth") << QByteArray("/out/") << QByteArray("/data/movie.avi") << 9LL
                               << QByteArray("/out/movie.avi.009");
        QTest::newRow("tenth grows") << QByteArray("/out/") << QByteArray("/data/movie.avi") << 10LL
                                     << QByteArray("/out/movie.avi.0010");
        QTest::newRow("hundredth") << QByteArray("/out/") << QByteArray("/data/movie.avi") << 100LL
                                   << QByteArray("/out/movie.avi.00100");
        QTest::newRow("beyond 32 bits") << QByteArray("/o/") << QByteArray("/d/x") << 5000000000LL
                                        << QByteArray("/o/x.005000000000");
        QTest::newRow("folder without delimiter")
            << QByteArray("/out") << QByteArray("/data/movie.avi") << 1LL
            << QByteArray("/outmovie.avi.001");
        QTest::newRow("name without delimiter") << QByteArray("/out/") << QByteArray("movie.avi")
                                                << 2LL << QByteArray("/out/movie.avi.002");
        QTest::newRow("colon is part of the name")
            << QByteArray("/out/") << QByteArray("/d/a:b") << 1LL << QByteArray("/out/a:b.001");
        // Names are the system's bytes, valid in no encoding or in any.
        QTest::newRow("invalid UTF-8") << QByteArray("/out\xff/") << QByteArray("/d/bad\xffname")
                                       << 2LL << QByteArray("/out\xff/bad\xffname.002");
        QTest::newRow("Latin-1 bytes")
            << QByteArray("/o/") << QByteArray("/d/caf\xe9") << 1LL << QByteArray("/o/caf\xe9.001");
    }
    void pieceFileName() {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, source);
        QFETCH(qint64, n);
        QFETCH(QByteArray, expected);
        QCOMPARE(PieceFileName(folder, source, n), expected);
    }

    void joinNames_data() {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("joined"); // into folder "/back/"
        QTest::addColumn<bool>("isPiece");      // a name that a split writes
        QTest::newRow("piece 1") << QByteArray("/out/movie.avi.001")
                                 << QByteArray("/out/movie.avi.00") << QByteArray("/back/movie.avi")
                                 << true;
        QTest::newRow("piece 5") << QByteArray("/out/x.005") << QByteArray("/out/x.00")
                                 << QByteArray("/back/x") << true;
        // From the tenth piece on, the name still leads to the whole set.
        QTest::newRow("piece 10") << QByteArray("/out/x.0010") << QByteArray("/out/x.00")
                                  << QByteArray("/back/x") << true;
        QTest::newRow("piece 123") << QByteArray("/out/x.00123") << QByteArray("/out/x.00")
                                   << QByteArray("/back/x") << true;
        QTest::newRow("piece 12 of a name holding .00")
            << QByteArray("/out/a.00b.0012") << QByteArray("/out/a.00b.00")
            << QByteArray("/back/a.00b") << true;
        QTest::newRow("leading zero is no piece number")
            << QByteArray("/out/x.00010") << QByteArray("/out/x.0001") << QByteArray("/back/x.0")
            << false;
        QTest::newRow("no digits after the mark")
            << QByteArray("/out/x.00") << QByteArray("/out/x.0") << QByteArray("/back/") << false;
        QTest::newRow("outside the scheme")
            << QByteArray("/out/report.txt") << QByteArray("/out/report.tx")
            << QByteArray("/back/report") << false;
        QTest::newRow("four characters")
            << QByteArray("/out/a.bc") << QByteArray("/out/a.b") << QByteArray("/back/") << false;
        QTest::newRow("three characters")
            << QByteArray("/out/abc") << QByteArray("/out/ab") << QByteArray("/back/abc") << false;
        QTest::newRow("invalid UTF-8")
            << QByteArray("/out/bad\xff.001") << QByteArray("/out/bad\xff.00")
            << QByteArray("/back/bad\xff") << true;
        QTest::newRow("piece 10, invalid UTF-8")
            << QByteArray("/out/\xfe.0010") << QByteArray("/out/\xfe.00")
            << QByteArray("/back/\xfe") << true;
        QTest::newRow("piece number zero") << QByteArray("/out/x.000") << QByteArray("/out/x.00")
                                           << QByteArray("/back/x") << false;
        QTest::newRow("a folder named as a piece")
            << QByteArray("/out/a.001/report.txt") << QByteArray("/out/a.001/report.tx")
            << QByteArray("/back/report") << false;
        QTest::newRow("empty") << QByteArray("") << QByteArray("") << QByteArray("/back/") << false;
    }
    void joinNames() {
        QFETCH(QByteArray, piece);
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, joined);
        QFETCH(bool, isPiece);
        QCOMPARE(PiecePrefix(piece), prefix);
        QCOMPARE(JoinedFileName("/back/", piece), joined);
        QCOMPARE(IsPieceName(piece), isPiece);
    }

    void prefixRebuildsEveryPieceName() {
        const QByteArray prefix = PiecePrefix(PieceFileName("/o/", "/d/f.bin", 1));
        for (qint64 k : {1, 9, 10, 123, 1000})
            QCOMPARE(prefix + QByteArray::number(k), PieceFileName("/o/", "/d/f.bin", k));
        QCOMPARE(JoinedFileName("/o/", PieceFileName("/o/", "/d/f.bin", 1)),
                 QByteArray("/o/f.bin"));
    }

    // The set that a split writes is the set that any of its pieces leads back to, down to the
    // checksum list beside them.
    void splitAndJoinSeeOneSet_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::newRow("plain") << QByteArray("/d/f.bin");
        QTest::newRow("short name") << QByteArray("/d/ab");
        QTest::newRow("name holding .00") << QByteArray("/d/a.00b");
        QTest::newRow("no folder") << QByteArray("f");
    }
    void splitAndJoinSeeOneSet() {
        QFETCH(QByteArray, source);
        const PieceSet written = PieceSet::FromSource("/o/", source);
        for (qint64 k : {1, 7, 10, 42}) {
            const PieceSet found = PieceSet::FromPiece(written.PieceName(k));
            QCOMPARE(found.Prefix(), written.Prefix());
            QCOMPARE(found.JoinedFileName("/back/"), "/back/" + FileNamePart(source));
            QCOMPARE(found.ChecksumFileName(), "/o/" + FileNamePart(source) + ".md5");
        }
    }

    void existingPieceNumbersComeFromTheFolder() {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        for (const char* name : {"x.001", "x.002", "x.0010", "x.005000000000", "x.00010", "x.00",
                                 "x.003a", "x.00-4", "y.007", "xx.006", "x.0099999999999999999999"})
            TestFiles::Write(folder + name, "");
        QVERIFY(QDir().mkdir(folder + "x.0011"));

        const std::vector<qint64> expected{1, 2, 10, 11, 5000000000};
        QCOMPARE(PieceSet::FromPiece(QFile::encodeName(folder + "x.002")).ExistingNumbers(),
                 expected);
        QVERIFY(PieceSet::FromSource(QFile::encodeName(folder + "gone/"), "x")
                    .ExistingNumbers()
                    .empty());
    }
};

QTEST_GUILESS_MAIN(TestPieceNames)
#include "tst_PieceNames.moc"
