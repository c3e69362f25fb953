#include "PieceNames.h"
#include "TestFiles.h"

#include <QtTest>

class TestPieceNames : public QObject {
    Q_OBJECT
private slots:
    void pieceFileName_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("source");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << "/out/"
                               << "/data/movie.avi" << 1LL << "/out/movie.avi.001";
        QTest::newRow("ninth") << "/out/"
                               << "/data/movie.avi" << 9LL << "/out/movie.avi.009";
        QTest::newRow("tenth grows") << "/out/"
                                     << "/data/movie.avi" << 10LL << "/out/movie.avi.0010";
        QTest::newRow("hundredth") << "/out/"
                                   << "/data/movie.avi" << 100LL << "/out/movie.avi.00100";
        QTest::newRow("beyond 32 bits") << "/o/"
                                        << "/d/x" << 5000000000LL << "/o/x.005000000000";
        QTest::newRow("folder without delimiter")
            << "/out"
            << "/data/movie.avi" << 1LL << "/outmovie.avi.001";
        QTest::newRow("name without delimiter") << "/out/"
                                                << "movie.avi" << 2LL << "/out/movie.avi.002";
        QTest::newRow("colon is part of the name") << "/out/"
                                                   << "/d/a:b" << 1LL << "/out/a:b.001";
    }
    void pieceFileName() {
        QFETCH(QString, folder);
        QFETCH(QString, source);
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(PieceFileName(folder, source, n), expected);
    }

    void joinNames_data() {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("joined"); // into folder "/back/"
        QTest::newRow("piece 1") << "/out/movie.avi.001"
                                 << "/out/movie.avi.00"
                                 << "/back/movie.avi";
        QTest::newRow("piece 5") << "/out/x.005"
                                 << "/out/x.00"
                                 << "/back/x";
        // From the tenth piece on, the name still leads to the whole set.
        QTest::newRow("piece 10") << "/out/x.0010"
                                  << "/out/x.00"
                                  << "/back/x";
        QTest::newRow("piece 123") << "/out/x.00123"
                                   << "/out/x.00"
                                   << "/back/x";
        QTest::newRow("piece 12 of a name holding .00") << "/out/a.00b.0012"
                                                        << "/out/a.00b.00"
                                                        << "/back/a.00b";
        QTest::newRow("leading zero is no piece number") << "/out/x.00010"
                                                         << "/out/x.0001"
                                                         << "/back/x.0";
        QTest::newRow("no digits after the mark") << "/out/x.00"
                                                  << "/out/x.0"
                                                  << "/back/";
        QTest::newRow("outside the scheme") << "/out/report.txt"
                                            << "/out/report.tx"
                                            << "/back/report";
        QTest::newRow("four characters") << "/out/a.bc"
                                         << "/out/a.b"
                                         << "/back/";
        QTest::newRow("three characters") << "/out/abc"
                                          << "/out/ab"
                                          << "/back/abc";
        QTest::newRow("empty") << ""
                               << ""
                               << "/back/";
    }
    void joinNames() {
        QFETCH(QString, piece);
        QFETCH(QString, prefix);
        QFETCH(QString, joined);
        QCOMPARE(PiecePrefix(piece), prefix);
        QCOMPARE(JoinedFileName("/back/", piece), joined);
    }

    void prefixRebuildsEveryPieceName() {
        const QString prefix = PiecePrefix(PieceFileName("/o/", "/d/f.bin", 1));
        for (qint64 k : {1, 9, 10, 123, 1000})
            QCOMPARE(prefix + QString::number(k), PieceFileName("/o/", "/d/f.bin", k));
        QCOMPARE(JoinedFileName("/o/", PieceFileName("/o/", "/d/f.bin", 1)), QString("/o/f.bin"));
    }

    void existingPieceNumbersComeFromTheFolder() {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        for (const char* name : {"x.001", "x.002", "x.0010", "x.005000000000", "x.00010", "x.00",
                                 "x.003a", "x.00-4", "y.007", "xx.006", "x.0099999999999999999999"})
            TestFiles::Write(folder + name, "");
        QVERIFY(QDir().mkdir(folder + "x.0011"));

        const std::vector<qint64> expected{1, 2, 10, 11, 5000000000};
        QCOMPARE(ExistingPieceNumbers(folder + "x.00"), expected);
        QVERIFY(ExistingPieceNumbers(folder + "gone/x.00").empty());
    }
};

QTEST_GUILESS_MAIN(TestPieceNames)
#include "tst_PieceNames.moc"
