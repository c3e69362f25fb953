#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QtTest>

using ChildProcess::Result;

// The terminal's split into a number of pieces, and its join of names that are pieces alone,
// run as a user runs the program.
class TestTerminalPieces : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString work; // a fresh folder for each test

    Result Pellacorn(const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "C");
        return ChildProcess::Run(PELLACORN, arguments, work, environment);
    }
    QString At(const QString& name) const { return work + "/" + name; }
    QStringList Listing() const {
        return QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot);
    }

private slots:
    void init() {
        work = dir.filePath(QString::number(QRandomGenerator::global()->generate()));
        QVERIFY(QDir().mkpath(work));
    }
    void cleanup() { QDir(work).removeRecursively(); }

    // A name that no split writes is refused before anything is read or written, where a join
    // would take its last character for a piece number.
    void namesThatAreNoPieceAreRefused_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"part1", "f.md5", "x.000", "x.00010", "x.00", ".001", "x.0012a",
                                 "x.01", "x.001/", "out"})
            QTest::newRow(name) << QString(name);
    }
    void namesThatAreNoPieceAreRefused() {
        QFETCH(QString, name);
        for (const char* file : {"part1", "part2", "f.md5", "f.md2", "x.000", "x.00010", "x.00",
                                 ".001", "x.0012a", "x.01", "x.001", "x.002", "o"})
            TestFiles::Write(At(file), file);
        QVERIFY(QDir().mkpath(At("out")));
        const QStringList before = Listing();

        const Result join = Pellacorn({"join", name});

        QCOMPARE(join.status, 2);
        QCOMPARE(join.err, "pellacorn: '" + name.toUtf8() +
                               "' is not a piece of a set (NAME.001, NAME.002, ...)\n"
                               "Try 'pellacorn --help' for more information.\n");
        QCOMPARE(join.out, QByteArray());
        QCOMPARE(Listing(), before);
    }
};

QTEST_GUILESS_MAIN(TestTerminalPieces)
#include "tst_TerminalPieces.moc"
