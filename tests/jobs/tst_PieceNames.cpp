/*
 * Pins down the naming scheme that ties a split to a later join: the source's last path part, then
 * ".00", then the piece number in plain decimal. Table-driven tests first build names, then
 * recognise them, then lead a piece's name back to its prefix and joined file. A round trip
 * through PieceSet checks that both directions agree, and the last test lists piece numbers from
 * files it creates in a temporary folder. Paths are compared as raw bytes throughout, so a change
 * to the scheme has to keep building and parsing in step.
 */
#include "jobs/PieceNames.h"
#include "support/TestFiles.h"

#include <QtTest>

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// Columns are fetched by name and type, so a renamed or retyped column must change in both.
class TestPieceNames : public QObject {
    Q_OBJECT
private slots:
    void pieceFileName_data() {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QByteArray>("expected");
        // The LL suffix matters: the table checks each value's type against its column, and a
        // plain int would not match qint64.
        QTest::newRow("first") << QByteArray("/out/") << QByteArray("/data/movie.avi") << 1LL
                               << QByteArray("/out/movie.avi.001");
        QTest::newRow("ninth") << QByteArray("/out/") << QByteArray("/data/movie.avi") << 9LL
                               << QByteArray("/out/movie.avi.009");
        // The two zeros are fixed text, not padding to a width: 10 gives ".00" + "10", five
        // characters, where 9 gives four.
        QTest::newRow("tenth grows") << QByteArray("/out/") << QByteArray("/data/movie.avi") << 10LL
                                     << QByteArray("/out/movie.avi.0010");
        QTest::newRow("hundredth") << QByteArray("/out/") << QByteArray("/data/movie.avi") << 100LL
                                   << QByteArray("/out/movie.avi.00100");
        QTest::newRow("beyond 32 bits") << QByteArray("/o/") << QByteArray("/d/x") << 5000000000LL
                                        << QByteArray("/o/x.005000000000");
        // The folder is joined on as it stands, with no delimiter added, so callers must pass one
        // that already ends in "/".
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

    void isPieceName_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("piece");
        QTest::newRow("first") << QByteArray("/out/movie.avi.001") << true;
        QTest::newRow("ninth") << QByteArray("x.009") << true;
        QTest::newRow("tenth") << QByteArray("x.0010") << true;
        QTest::newRow("hundredth") << QByteArray("x.00100") << true;
        QTest::newRow("a name holding .00") << QByteArray("a.00b.0012") << true;
        // The last suffix decides: this is piece 2 of a file itself named x.001.
        QTest::newRow("a name that is a piece's") << QByteArray("x.001.002") << true;
        QTest::newRow("invalid UTF-8") << QByteArray("bad\xff.001") << true;
        QTest::newRow("tenth, invalid UTF-8") << QByteArray("/out/\xfe.0010") << true;
        QTest::newRow("no number") << QByteArray("part1") << false;
        QTest::newRow("three characters") << QByteArray("/out/abc") << false;
        QTest::newRow("a checksum list") << QByteArray("f.md5") << false;
        // Numbers start at 1, so ".00" followed by "0" names no piece.
        QTest::newRow("piece 0") << QByteArray("x.000") << false;
        // After ".00" comes "010". Refusing the leading zero leaves each number exactly one
        // spelling; x.00100 passes because its digits are "100".
        QTest::newRow("leading zero") << QByteArray("x.00010") << false;
        QTest::newRow("no digits after the mark") << QByteArray("x.00") << false;
        QTest::newRow("one zero") << QByteArray("x.01") << false;
        QTest::newRow("more after the number") << QByteArray("x.0012a") << false;
        QTest::newRow("no name before the mark") << QByteArray("/out/.001") << false;
        // The mark counts in the last path part alone, here "x".
        QTest::newRow("the mark in the folder") << QByteArray("/out.001/x") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    void isPieceName() {
        QFETCH(QByteArray, path);
        QFETCH(bool, piece);
        QCOMPARE(IsPieceName(path), piece);
    }

    void joinNames_data() {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("joined"); // into folder "/back/"
        QTest::newRow("piece 1") << QByteArray("/out/movie.avi.001")
                                 << QByteArray("/out/movie.avi.00")
                                 << QByteArray("/back/movie.avi");
        QTest::newRow("piece 5") << QByteArray("/out/x.005") << QByteArray("/out/x.00")
                                 << QByteArray("/back/x");
        // From the tenth piece on, the name still leads to the whole set.
        QTest::newRow("piece 10") << QByteArray("/out/x.0010") << QByteArray("/out/x.00")
                                  << QByteArray("/back/x");
        QTest::newRow("piece 123")
            << QByteArray("/out/x.00123") << QByteArray("/out/x.00") << QByteArray("/back/x");
        QTest::newRow("piece 12 of a name holding .00")
            << QByteArray("/out/a.00b.0012") << QByteArray("/out/a.00b.00")
            << QByteArray("/back/a.00b");
        // A name outside the scheme falls back to cutting by length: the prefix loses one
        // character, and the joined name loses four, so "x.00010" becomes "x.0".
        QTest::newRow("leading zero is no piece number")
            << QByteArray("/out/x.00010") << QByteArray("/out/x.0001") << QByteArray("/back/x.0");
        QTest::newRow("no digits after the mark")
            << QByteArray("/out/x.00") << QByteArray("/out/x.0") << QByteArray("/back/");
        QTest::newRow("outside the scheme")
            << QByteArray("/out/report.txt") << QByteArray("/out/report.tx")
            << QByteArray("/back/report");
        // Cutting four characters from a four-character name leaves nothing, so the result is the
        // bare folder.
        QTest::newRow("four characters")
            << QByteArray("/out/a.bc") << QByteArray("/out/a.b") << QByteArray("/back/");
        // Too short to lose four characters, the name is kept whole, while the prefix still loses
        // its last one.
        QTest::newRow("three characters")
            << QByteArray("/out/abc") << QByteArray("/out/ab") << QByteArray("/back/abc");
        QTest::newRow("invalid UTF-8")
            << QByteArray("/out/bad\xff.001") << QByteArray("/out/bad\xff.00")
            << QByteArray("/back/bad\xff");
        QTest::newRow("piece 10, invalid UTF-8")
            << QByteArray("/out/\xfe.0010") << QByteArray("/out/\xfe.00")
            << QByteArray("/back/\xfe");
        QTest::newRow("empty") << QByteArray("") << QByteArray("") << QByteArray("/back/");
    }
    void joinNames() {
        QFETCH(QByteArray, piece);
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, joined);
        QCOMPARE(PiecePrefix(piece), prefix);
        QCOMPARE(JoinedFileName("/back/", piece), joined);
    }

    // The set that a split writes is the set that any of its pieces leads back to, down to the
    // checksum list beside them.
    void splitAndJoinSeeOneSet_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::newRow("plain") << QByteArray("/d/f.bin");
        QTest::newRow("short name") << QByteArray("/d/ab");
        // The source holds the mark itself, so a search from the front would stop at "/o/a.00"
        // instead of reaching "/o/a.00b.00".
        QTest::newRow("name holding .00") << QByteArray("/d/a.00b");
        QTest::newRow("no folder") << QByteArray("f");
    }
    void splitAndJoinSeeOneSet() {
        QFETCH(QByteArray, source);
        const PieceSet written = PieceSet::FromSource("/o/", source);
        // One digit, the tenth piece on, and a number that holds zeros of its own.
        for (qint64 k : {1, 7, 10, 42, 1000}) {
            // The second set knows nothing but one piece's name, so what it reports below is
            // derived from that name alone.
            const PieceSet found = PieceSet::FromPiece(written.PieceName(k));
            QCOMPARE(found.Prefix(), written.Prefix());
            QCOMPARE(found.JoinedFileName("/back/"), "/back/" + FileNamePart(source));
            // The list belongs to the pieces' folder, "/o/", whatever folder the join writes into.
            QCOMPARE(found.ChecksumFileName(), "/o/" + FileNamePart(source) + ".md5");
        }
    }

    void existingPieceNumbersComeFromTheFolder() {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/";
        // Beside the valid names stand near misses: a leading zero, no digits, a trailing letter,
        // a sign, two other files' pieces and a number too large for qint64. Each must be passed
        // over without disturbing the rest.
        for (const char* name : {"x.001", "x.002", "x.0010", "x.005000000000", "x.00010", "x.00",
                                 "x.003a", "x.00-4", "y.007", "xx.006", "x.0099999999999999999999"})
            TestFiles::Write(folder + name, "");
        // A directory under a piece's name counts as well: 11 is expected below.
        QVERIFY(QDir().mkdir(folder + "x.0011"));

        // The comparison is sensitive to order, so the numbers must come back ascending by value;
        // sorted as text, x.0010 would come before x.002.
        const std::vector<qint64> expected{1, 2, 10, 11, 5000000000};
        QCOMPARE(PieceSet::FromPiece(QFile::encodeName(folder + "x.002")).ExistingNumbers(),
                 expected);
        // A folder that does not exist gives an empty list.
        QVERIFY(PieceSet::FromSource(QFile::encodeName(folder + "gone/"), "x")
                    .ExistingNumbers()
                    .empty());
    }
};

QTEST_GUILESS_MAIN(TestPieceNames)
#include "tst_PieceNames.moc"
