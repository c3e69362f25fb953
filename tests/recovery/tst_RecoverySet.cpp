#include "base/PathParts.h"
#include "recovery/GaloisField.h"
#include "recovery/MakeRecoveryFiles.h"
#include "recovery/Par2Packets.h"
#include "recovery/RecoveryFileNames.h"
#include "recovery/RecoveryFixture.h"
#include "recovery/RecoveryMatrix.h"
#include "recovery/RecoverySet.h"
#include "recovery/RepairSet.h"
#include "recovery/VerifySet.h"
#include "support/ImmutableFolder.h"
#include "support/OrdinaryUser.h"
#include "support/TestFiles.h"

#include <QScopeGuard>
#include <QtTest>
#include <cerrno>

using namespace RecoveryFixture;

namespace {

const std::atomic<bool> NotCancelled{false};

struct MadeSet {
    RecoveryEnd end = RecoveryEnd::Done; // of the making
    std::vector<QByteArray> pieces;
    QMap<QString, QByteArray> whole; // every file of the folder once made
};

// Pieces of `sizes` with `recoverySlices` recovery slices of ours beside them; the caller checks
// that the making ended Done.
MadeSet MakeSet(const QString& folder, const QList<qint64>& sizes, int recoverySlices) {
    MadeSet set{{}, WritePieces(folder, sizes), {}};
    set.end = MakeRecoveryFiles(IndexIn(folder), set.pieces, recoverySlices, NotCancelled, {}).end;
    set.whole = Contents(folder);
    return set;
}

// The MD5s of the first `count` pieces, as whoever wrote them computed them.
std::vector<Md5Hash> Md5sOf(const std::vector<QByteArray>& pieces, int count) {
    std::vector<Md5Hash> md5s;
    for (int k = 0; k < count; ++k)
        md5s.push_back(Md5Of(TestFiles::Read(QFile::decodeName(pieces[std::size_t(k)]))));
    return md5s;
}

// Whether par2 finds every file of the set in `folder` correct; otherwise shows what it said.
bool Par2FindsAllCorrect(const QString& folder) {
    const ChildProcess::Result verified = RunPar2({"verify", "set.bin.par2"}, folder);
    if (verified.status == 0 && verified.out.contains("All files are correct"))
        return true;
    qWarning("par2 verify: status %d\n%s", verified.status, verified.out.constData());
    return false;
}

QList<PieceState> States(const SetCheck& check) {
    QList<PieceState> states;
    for (const CheckedPiece& piece : check.pieces)
        states << piece.state;
    return states;
}

// The pieces' states by their names, in the order of their names.
QMap<QString, PieceState> StatesByName(const SetCheck& check) {
    QMap<QString, PieceState> states;
    for (const CheckedPiece& piece : check.pieces)
        states.insert(QFile::decodeName(FileNamePart(piece.path)), piece.state);
    return states;
}

} // namespace

class TestRecoverySet : public QObject {
    Q_OBJECT
private slots:
    // par2 finds our files whole and our pieces correct, and so does our own check.
    void par2VerifiesOurFiles_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<int>("recoverySlices");
        QTest::newRow("one recovery slice") << QList<qint64>{65536, 65536, 65536, 1000} << 1;
        QTest::newRow("padded slices, three") << QList<qint64>{30001, 30001, 30001, 7} << 3;
        QTest::newRow("the index alone") << QList<qint64>{4096, 4096} << 0;
    }
    void par2VerifiesOurFiles() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, recoverySlices);
        QTemporaryDir dir;
        QCOMPARE(MakeSet(dir.path(), sizes, recoverySlices).end, RecoveryEnd::Done);
        const SetCheck check = VerifySet(IndexIn(dir.path()), NotCancelled, {});
        QCOMPARE(check.outcome.end, RecoveryEnd::Done);
        QVERIFY(check.Whole());
        QCOMPARE(check.recoverySlices, recoverySlices);
        QCOMPARE(int(check.pieces.size()), int(sizes.size()));
        if (!HavePar2())
            QSKIP("par2 is not installed (scripts/setup.sh test installs it)");
        QVERIFY(Par2FindsAllCorrect(dir.path()));
    }

    // The pieces' MD5s, given as a split computes them while it writes the pieces, make the very
    // files that digesting the pieces makes: a piece shorter than its slice still has the slice,
    // padded with zeros, digested. par2 finds them correct.
    void givenPieceMd5sMakeTheSameFiles_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<int>("given"); // the first pieces whose MD5 is given
        QTest::newRow("all fill the slice") << QList<qint64>{8192, 8192, 8192} << 3;
        QTest::newRow("the last one short") << QList<qint64>{8192, 8192, 1000} << 3;
        QTest::newRow("all padded to a multiple of 4") << QList<qint64>{5001, 5001, 1999} << 3;
        QTest::newRow("a single piece") << QList<qint64>{5000} << 1;
        QTest::newRow("an empty last piece") << QList<qint64>{8192, 8192, 0} << 3;
        QTest::newRow("only the first given") << QList<qint64>{8192, 8192, 1000} << 1;
    }
    void givenPieceMd5sMakeTheSameFiles() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, given);
        QTemporaryDir digested;
        QTemporaryDir dir;
        const MadeSet reference = MakeSet(digested.path(), sizes, 2);
        QCOMPARE(reference.end, RecoveryEnd::Done);
        const std::vector<QByteArray> pieces = WritePieces(dir.path(), sizes);
        QCOMPARE(MakeRecoveryFiles(IndexIn(dir.path()), pieces, 2, NotCancelled, {},
                                   Md5sOf(pieces, given))
                     .end,
                 RecoveryEnd::Done);
        QCOMPARE(Contents(dir.path()), reference.whole);
        // par2 leaves empty files out of the sets that it makes, and finds one in a set damaged.
        if (sizes.contains(0))
            return;
        if (!HavePar2())
            QSKIP("par2 is not installed (scripts/setup.sh test installs it)");
        QVERIFY(Par2FindsAllCorrect(dir.path()));
    }

    // A given MD5 is taken as it is, not computed again: it is the piece's, and its slice's where
    // the piece fills the slice; a shorter piece's slice is digested with its padding.
    void givenPieceMd5sAreTakenAsTheyAre_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::newRow("the last one short") << QList<qint64>{8192, 8192, 1000};
        QTest::newRow("all padded to a multiple of 4") << QList<qint64>{5001, 5001, 1999};
    }
    void givenPieceMd5sAreTakenAsTheyAre() {
        QFETCH(QList<qint64>, sizes);
        QTemporaryDir dir;
        const std::vector<QByteArray> pieces = WritePieces(dir.path(), sizes);
        QMap<QByteArray, Md5Hash> given;
        std::vector<Md5Hash> md5s;
        for (const QByteArray& piece : pieces)
            md5s.push_back(given[piece] = Md5Of("not the bytes of " + piece));
        QCOMPARE(MakeRecoveryFiles(IndexIn(dir.path()), pieces, 1, NotCancelled, {}, md5s).end,
                 RecoveryEnd::Done);

        const SetReading read = ReadRecoverySet(IndexIn(dir.path()), NotCancelled);
        QCOMPARE(read.outcome.end, RecoveryEnd::Done);
        QCOMPARE(int(read.set.files.size()), int(sizes.size()));
        for (const InputFile& file : read.set.files) {
            QCOMPARE(file.description.md5, given.value(file.path));
            QCOMPARE(int(file.slices.size()), 1);
            const QByteArray bytes = TestFiles::Read(QFile::decodeName(file.path));
            const Md5Hash padded =
                Md5Of(bytes + QByteArray(read.set.sliceSize - bytes.size(), '\0'));
            QCOMPARE(file.slices.front().md5,
                     bytes.size() == read.set.sliceSize ? given.value(file.path) : padded);
        }
    }

    // N pieces deleted, changed or cut short, with N recovery slices: the check names them,
    // the repair rebuilds them exactly, and so does par2 from the same files.
    void repairsAsManyPiecesAsThereAreRecoverySlices_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QList<int>>("spoilt"); // piece numbers, from 0
        const QList<qint64> sizes{20480, 20480, 20480, 20480, 20480, 9000};
        const QList<qint64> padded{10002, 10002, 10002, 10002, 5001};
        for (const QString damage : {"deleted", "flipped", "cut short"}) {
            QTest::addRow("one %s", qPrintable(damage)) << sizes << damage << QList<int>{2};
            QTest::addRow("two %s", qPrintable(damage)) << sizes << damage << QList<int>{0, 5};
            QTest::addRow("three %s", qPrintable(damage)) << sizes << damage << QList<int>{1, 3, 4};
            QTest::addRow("padded, the last %s", qPrintable(damage))
                << padded << damage << QList<int>{1, 4};
        }
    }
    void repairsAsManyPiecesAsThereAreRecoverySlices() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QString, damage);
        QFETCH(QList<int>, spoilt);
        QTemporaryDir dir;
        const MadeSet set = MakeSet(dir.path(), sizes, int(spoilt.size()));
        QCOMPARE(set.end, RecoveryEnd::Done);
        for (int piece : spoilt)
            QVERIFY(Spoil(set.pieces[std::size_t(piece)], damage));
        const QMap<QString, QByteArray> spoiltFolder = Contents(dir.path());

        const SetCheck check = VerifySet(IndexIn(dir.path()), NotCancelled, {});
        QCOMPARE(check.outcome.end, RecoveryEnd::Done);
        QMap<QString, PieceState> expected;
        for (int i = 0; i < sizes.size(); ++i)
            expected.insert(PieceNames(int(sizes.size()))[i],
                            !spoilt.contains(i)   ? PieceState::Whole
                            : damage == "deleted" ? PieceState::Missing
                                                  : PieceState::Damaged);
        QCOMPARE(StatesByName(check), expected);
        QCOMPARE(check.slicesToRebuild, int(spoilt.size()));
        QVERIFY(check.Repairable());

        const RecoveryOutcome repaired = RepairSet(check, NotCancelled, {});
        QCOMPARE(repaired.end, RecoveryEnd::Done);
        QCOMPARE(int(repaired.files.size()), int(spoilt.size()));
        QCOMPARE(Contents(dir.path()), set.whole);

        if (!HavePar2())
            QSKIP("par2 is not installed (scripts/setup.sh test installs it)");
        for (int piece : spoilt)
            QVERIFY(Spoil(set.pieces[std::size_t(piece)], damage));
        QCOMPARE(Contents(dir.path()), spoiltFolder);
        const ChildProcess::Result fixed = RunPar2({"repair", "set.bin.par2"}, dir.path());
        QVERIFY2(fixed.status == 0, fixed.out.constData());
        for (const QByteArray& piece : set.pieces) {
            const QString name = QFile::decodeName(FileNamePart(piece));
            QCOMPARE(TestFiles::Read(dir.filePath(name)), set.whole[name]);
        }
    }

    // The lowest exponents at hand cannot always rebuild the lost slices together: the slices
    // whose constants are 2^1 and 2^256 differ by a factor of order 257, so the recovery slices
    // of exponents 0 and 257 hold the same of both. With those two the lowest left (1 to 256 lost
    // or damaged), the repair takes 258 in the place of 257.
    void aSingularChoiceOfRecoverySlicesGivesWayToAnother() {
        const GaloisField field;
        const std::vector<GaloisField::Word> constants =
            field.InputConstants(GaloisField::ConstantCount);
        const auto paired = std::size_t(
            std::find(constants.begin(), constants.end(), field.Power(2, 256)) - constants.begin());
        QVERIFY(
            !Inverted(field, LostSliceMatrix(field, {constants[0], constants[paired]}, {0, 257})));
        QTemporaryDir dir;
        const MadeSet set = MakeSet(dir.path(), QList<qint64>(qsizetype(paired) + 1, 64), 259);
        QCOMPARE(set.end, RecoveryEnd::Done);
        const RecoverySet made = VerifySet(IndexIn(dir.path()), NotCancelled, {}).set;
        for (const InputFile& file : made.files)
            if (file.firstSlice == 0 || file.firstSlice == int(paired))
                QVERIFY(Spoil(file.path, "flipped"));
        const qint64 packetSize = Par2::HeaderSize + Par2::ExponentSize + made.sliceSize;
        for (const VolumeFile& volume : VolumeFiles(IndexIn(dir.path()), 259)) {
            if (volume.firstExponent == 0)
                continue;
            if (volume.firstExponent < 255) {
                QVERIFY(QFile::remove(QFile::decodeName(volume.path)));
                continue;
            }
            // Exponents 255 and 256 lead this file: their packets lose their magic sequence.
            QCOMPARE(volume.firstExponent, quint32(255));
            QByteArray bytes = TestFiles::Read(QFile::decodeName(volume.path));
            bytes[0] = 'Q';
            bytes[packetSize] = 'Q';
            TestFiles::Write(QFile::decodeName(volume.path), bytes);
        }

        const SetCheck check = VerifySet(IndexIn(dir.path()), NotCancelled, {});
        QCOMPARE(check.outcome.end, RecoveryEnd::Done);
        QCOMPARE(check.slicesToRebuild, 2);
        QCOMPARE(check.recoverySlices, 3);
        const RecoveryOutcome repaired = RepairSet(check, NotCancelled, {});
        QCOMPARE(repaired.end, RecoveryEnd::Done);
        for (const QByteArray& piece : set.pieces) {
            const QString name = QFile::decodeName(FileNamePart(piece));
            QCOMPARE(TestFiles::Read(dir.filePath(name)), set.whole[name]);
        }
    }

    // One piece more lost than there are recovery slices: the check says both counts, and the
    // repair refuses with them and writes nothing.
    void oneLostTooManyIsRefusedWithBothCounts_data() {
        QTest::addColumn<int>("recoverySlices");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }
    void oneLostTooManyIsRefusedWithBothCounts() {
        QFETCH(int, recoverySlices);
        QTemporaryDir dir;
        const MadeSet set = MakeSet(dir.path(), {8192, 8192, 8192, 8192, 8192}, recoverySlices);
        QCOMPARE(set.end, RecoveryEnd::Done);
        for (int i = 0; i <= recoverySlices; ++i)
            QVERIFY(Spoil(set.pieces[std::size_t(i)], i % 2 == 0 ? "deleted" : "flipped"));
        const QMap<QString, QByteArray> before = Contents(dir.path());

        const SetCheck check = VerifySet(IndexIn(dir.path()), NotCancelled, {});
        QCOMPARE(check.outcome.end, RecoveryEnd::Done);
        QCOMPARE(check.slicesToRebuild, recoverySlices + 1);
        QCOMPARE(check.recoverySlices, recoverySlices);
        QVERIFY(!check.Repairable());

        const RecoveryOutcome repaired = RepairSet(check, NotCancelled, {});
        QCOMPARE(repaired.end, RecoveryEnd::TooFewRecoverySlices);
        QCOMPARE(repaired.found, qint64(recoverySlices + 1));
        QCOMPARE(repaired.limit, qint64(recoverySlices));
        QVERIFY(repaired.files.empty());
        QCOMPARE(Contents(dir.path()), before);
    }

    // Recovery files that par2 made over our pieces, with the piece size as block size, in any
    // of its layouts, repair our set.
    void repairsWithFilesThatPar2Made_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<QList<int>>("flipped");
        const QList<qint64> sizes{16384, 16384, 16384, 16384, 16384, 16384, 16384, 333};
        QTest::newRow("two of two")
            << sizes << QStringList{"-c2"} << QList<int>{3} << QList<int>{7};
        QTest::newRow("three of five, one file")
            << sizes << QStringList{"-c5", "-n1"} << QList<int>{0, 6} << QList<int>{1};
        QTest::newRow("uniform files")
            << sizes << QStringList{"-c4", "-u"} << QList<int>{2, 4} << QList<int>{};
        QTest::newRow("padded slices") << QList<qint64>{7001, 7001, 7001, 3} << QStringList{"-c2"}
                                       << QList<int>{3} << QList<int>{0};
    }
    void repairsWithFilesThatPar2Made() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QStringList, options);
        QFETCH(QList<int>, deleted);
        QFETCH(QList<int>, flipped);
        if (!HavePar2())
            QSKIP("par2 is not installed (scripts/setup.sh test installs it)");
        QTemporaryDir dir;
        const std::vector<QByteArray> pieces = WritePieces(dir.path(), sizes);
        const ChildProcess::Result created =
            RunPar2(QStringList{"create", "-q", "-q",
                                QStringLiteral("-s%1").arg(Par2::Aligned(sizes.front()))} +
                        options + QStringList{"set.bin.par2"} + PieceNames(int(sizes.size())),
                    dir.path());
        QCOMPARE(created.status, 0);
        const QMap<QString, QByteArray> whole = Contents(dir.path());
        for (int piece : deleted)
            QVERIFY(Spoil(pieces[std::size_t(piece)], "deleted"));
        for (int piece : flipped)
            QVERIFY(Spoil(pieces[std::size_t(piece)], "flipped"));

        const SetCheck check = VerifySet(IndexIn(dir.path()), NotCancelled, {});
        QCOMPARE(check.outcome.end, RecoveryEnd::Done);
        QCOMPARE(check.slicesToRebuild, int(deleted.size() + flipped.size()));
        QCOMPARE(States(check).count(PieceState::Missing), int(deleted.size()));
        QVERIFY(check.Repairable());
        const RecoveryOutcome repaired = RepairSet(check, NotCancelled, {});
        QCOMPARE(repaired.end, RecoveryEnd::Done);
        QCOMPARE(Contents(dir.path()), whole);
    }

    // A recovery slice whose packet is damaged is left out for another; without another, the
    // set cannot be repaired and nothing is written.
    void damagedRecoverySliceIsLeftOut_data() {
        QTest::addColumn<int>("recoverySlices");
        QTest::addColumn<QString>("end");
        QTest::newRow("another at hand") << 2 << "done";
        QTest::newRow("none other") << 1 << "too few";
    }
    void damagedRecoverySliceIsLeftOut() {
        QFETCH(int, recoverySlices);
        QFETCH(QString, end);
        QTemporaryDir dir;
        const MadeSet set = MakeSet(dir.path(), {12000, 12000, 12000}, recoverySlices);
        QCOMPARE(set.end, RecoveryEnd::Done);
        // The first recovery slice's data, in the middle.
        QByteArray volume = set.whole["set.bin.vol0+1.par2"];
        volume[Par2::HeaderSize + 6000] = char(~volume[Par2::HeaderSize + 6000]);
        TestFiles::Write(dir.filePath("set.bin.vol0+1.par2"), volume);
        QVERIFY(Spoil(set.pieces[1], "deleted"));
        const QMap<QString, QByteArray> before = Contents(dir.path());

        const SetCheck check = VerifySet(IndexIn(dir.path()), NotCancelled, {});
        QCOMPARE(check.outcome.end, RecoveryEnd::Done);
        const RecoveryOutcome repaired = RepairSet(check, NotCancelled, {});
        if (end == "done") {
            QCOMPARE(repaired.end, RecoveryEnd::Done);
            QCOMPARE(TestFiles::Read(QFile::decodeName(set.pieces[1])), set.whole["set.bin.002"]);
        } else {
            QCOMPARE(repaired.end, RecoveryEnd::TooFewRecoverySlices);
            QCOMPARE(repaired.found, qint64(1));
            QCOMPARE(repaired.limit, qint64(0));
            QCOMPARE(Contents(dir.path()), before);
        }
    }

    // The set's description is read from any recovery file that holds it whole: an index lost
    // or damaged costs nothing while the recovery files are there.
    void indexLostOrDamagedIsReadFromTheOthers_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("flipped") << "flipped";
        QTest::newRow("cut short") << "cut short";
    }
    void indexLostOrDamagedIsReadFromTheOthers() {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const MadeSet set = MakeSet(dir.path(), {9000, 9000, 9000, 9000}, 2);
        QCOMPARE(set.end, RecoveryEnd::Done);
        QVERIFY(Spoil(IndexIn(dir.path()), damage));
        QVERIFY(Spoil(set.pieces[0], "flipped"));
        const SetCheck check = VerifySet(IndexIn(dir.path()), NotCancelled, {});
        QCOMPARE(check.outcome.end, RecoveryEnd::Done);
        QCOMPARE(check.slicesToRebuild, 1);
        QCOMPARE(RepairSet(check, NotCancelled, {}).end, RecoveryEnd::Done);
        QCOMPARE(TestFiles::Read(QFile::decodeName(set.pieces[0])), set.whole["set.bin.001"]);
    }

    // Recovery files of an earlier set of the same name, left beside the new one, are not mixed
    // into it, even where they outnumber the new set's files.
    void anEarlierSetsFilesAreLeftOut() {
        QTemporaryDir dir;
        QCOMPARE(MakeSet(dir.path(), {5000, 5000, 5000}, 8).end, RecoveryEnd::Done);
        const MadeSet set = MakeSet(dir.path(), {6000, 6000, 6000}, 1);
        QCOMPARE(set.end, RecoveryEnd::Done);
        // The earlier set's, left behind.
        for (const char* name :
             {"set.bin.vol1+2.par2", "set.bin.vol3+4.par2", "set.bin.vol7+1.par2"})
            QVERIFY(set.whole.contains(name));
        QVERIFY(Spoil(set.pieces[2], "deleted"));
        const SetCheck check = VerifySet(IndexIn(dir.path()), NotCancelled, {});
        QCOMPARE(check.recoverySlices, 1);
        QCOMPARE(RepairSet(check, NotCancelled, {}).end, RecoveryEnd::Done);
        QCOMPARE(Contents(dir.path()), set.whole);
    }

    // A piece cut short where it held zeros is rebuilt all the same: a slice that a piece does
    // not hold whole is lost, whatever the bytes that it still holds.
    void pieceCutWhereItHeldZerosIsRebuilt() {
        QTemporaryDir dir;
        std::vector<QByteArray> pieces = WritePieces(dir.path(), {4000, 4000});
        TestFiles::WriteRaw(pieces[1], TestFiles::Pattern(3000) + QByteArray(1000, '\0'));
        QCOMPARE(MakeRecoveryFiles(IndexIn(dir.path()), pieces, 1, NotCancelled, {}).end,
                 RecoveryEnd::Done);
        const QMap<QString, QByteArray> whole = Contents(dir.path());
        TestFiles::WriteRaw(pieces[1], TestFiles::Pattern(3000) + QByteArray(500, '\0'));
        const SetCheck check = VerifySet(IndexIn(dir.path()), NotCancelled, {});
        QCOMPARE(check.slicesToRebuild, 1);
        QCOMPARE(RepairSet(check, NotCancelled, {}).end, RecoveryEnd::Done);
        QCOMPARE(Contents(dir.path()), whole);
    }

    // A piece that grew keeps every slice whole: it is put back to its size with no recovery
    // slice at all.
    void pieceThatGrewIsCutBackWithoutRecoverySlices() {
        QTemporaryDir dir;
        const MadeSet set = MakeSet(dir.path(), {6000, 6000, 6000}, 0);
        QCOMPARE(set.end, RecoveryEnd::Done);
        TestFiles::WriteRaw(set.pieces[1], set.whole["set.bin.002"] + "more");
        const SetCheck check = VerifySet(IndexIn(dir.path()), NotCancelled, {});
        QCOMPARE(States(check).count(PieceState::Damaged), 1);
        QCOMPARE(check.slicesToRebuild, 0);
        QVERIFY(check.Repairable());
        qint64 lastDone = -1;
        const RecoveryOutcome repaired =
            RepairSet(check, NotCancelled, [&](qint64 done, qint64 total) {
                QCOMPARE(total, qint64(6000));
                lastDone = done;
            });
        QCOMPARE(repaired.end, RecoveryEnd::Done);
        QCOMPARE(repaired.files, std::vector<QByteArray>{set.pieces[1]});
        QCOMPARE(lastDone, qint64(6000));
        QCOMPARE(Contents(dir.path()), set.whole);
    }

    // A set of more pieces than the format has constants, or more recovery slices than it has
    // exponents, is refused with both numbers before a piece is opened or a file written.
    void beyondTheFormatsLimitsNothingIsWritten_data() {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("recoverySlices");
        QTest::addColumn<RecoveryEnd>("end");
        QTest::addColumn<qint64>("found");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("32769 pieces")
            << 32769 << 1 << RecoveryEnd::TooManySlices << qint64(32769) << qint64(32768);
        QTest::newRow("65536 recovery slices")
            << 2 << 65536 << RecoveryEnd::TooManyRecoverySlices << qint64(65536) << qint64(65535);
        // Within the limits the pieces are opened, and these are not there.
        QTest::newRow("32768 pieces")
            << 32768 << 1 << RecoveryEnd::Failed << qint64(0) << qint64(0);
    }
    void beyondTheFormatsLimitsNothingIsWritten() {
        QFETCH(int, pieces);
        QFETCH(int, recoverySlices);
        QFETCH(RecoveryEnd, end);
        QFETCH(qint64, found);
        QFETCH(qint64, limit);
        QTemporaryDir dir;
        std::vector<QByteArray> paths;
        for (int i = 0; i < pieces; ++i)
            paths.push_back(QFile::encodeName(dir.filePath(QStringLiteral("x.%1").arg(i))));
        const RecoveryOutcome made =
            MakeRecoveryFiles(IndexIn(dir.path()), paths, recoverySlices, NotCancelled, {});
        QCOMPARE(made.end, end);
        QCOMPARE(made.found, found);
        QCOMPARE(made.limit, limit);
        QVERIFY(Contents(dir.path()).isEmpty());
    }

    // A cancel stops making and repairing alike, and leaves the folder as it was.
    void cancelLeavesTheFolderAsItWas_data() {
        QTest::addColumn<QString>("job");
        QTest::newRow("making") << "make";
        QTest::newRow("checking") << "verify";
        QTest::newRow("repairing") << "repair";
    }
    void cancelLeavesTheFolderAsItWas() {
        QFETCH(QString, job);
        QTemporaryDir dir;
        const std::vector<QByteArray> pieces = WritePieces(dir.path(), {300000, 300000, 300000});
        std::atomic<bool> cancel{false};
        int reports = 0;
        const RecoveryProgress cancelAtSecondReport = [&](qint64, qint64) {
            if (++reports == 2)
                cancel = true;
        };
        if (job != "make") {
            QCOMPARE(MakeRecoveryFiles(IndexIn(dir.path()), pieces, 1, NotCancelled, {}).end,
                     RecoveryEnd::Done);
            QVERIFY(Spoil(pieces[1], "flipped"));
        }
        const QMap<QString, QByteArray> before = Contents(dir.path());
        RecoveryEnd end;
        if (job == "make") {
            end =
                MakeRecoveryFiles(IndexIn(dir.path()), pieces, 2, cancel, cancelAtSecondReport).end;
        } else if (job == "verify") {
            end = VerifySet(IndexIn(dir.path()), cancel, cancelAtSecondReport).outcome.end;
        } else {
            const SetCheck check = VerifySet(IndexIn(dir.path()), NotCancelled, {});
            end = RepairSet(check, cancel, cancelAtSecondReport).end;
        }
        QCOMPARE(end, RecoveryEnd::Cancelled);
        QCOMPARE(reports, 2);
        QCOMPARE(Contents(dir.path()), before);
    }

    // An immutable folder takes no new file, even from root: making and repairing both fail
    // with the folder's own reason, and leave the folder as it was.
    void aFolderTakingNoNewFileFailsWithItsReason_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("refused"); // the file whose creation fails
        QTest::newRow("making") << "make"
                                << "set.bin.par2";
        QTest::newRow("repairing") << "repair"
                                   << "set.bin.002";
    }
    void aFolderTakingNoNewFileFailsWithItsReason() {
        QFETCH(QString, job);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        const std::vector<QByteArray> pieces = WritePieces(dir.path(), {3000, 3000, 3000});
        if (job == "repair") {
            QCOMPARE(MakeRecoveryFiles(IndexIn(dir.path()), pieces, 1, NotCancelled, {}).end,
                     RecoveryEnd::Done);
            QVERIFY(Spoil(pieces[1], "flipped"));
        }
        const QMap<QString, QByteArray> before = Contents(dir.path());
        const auto restore = qScopeGuard([&] { SetImmutable(dir.path(), false); });
        if (!SetImmutable(dir.path(), true))
            QSKIP("the folder cannot be made immutable here");
        const RecoveryOutcome outcome =
            job == "make"
                ? MakeRecoveryFiles(IndexIn(dir.path()), pieces, 1, NotCancelled, {})
                : RepairSet(VerifySet(IndexIn(dir.path()), NotCancelled, {}), NotCancelled, {});
        QCOMPARE(outcome.end, RecoveryEnd::Failed);
        QCOMPARE(outcome.fault, FileFault::System(FileStep::Create,
                                                  QFile::encodeName(dir.filePath(refused)), EPERM));
        QCOMPARE(Contents(dir.path()), before);
    }

    // A folder that cannot be listed could hide recovery files: the check fails with the
    // folder's reason rather than go on with the index alone.
    void aFolderThatCannotBeListedFailsWithItsReason() {
        QTemporaryDir dir;
        QCOMPARE(MakeSet(dir.path(), {3000, 3000}, 1).end, RecoveryEnd::Done);
        QVERIFY(QFile::setPermissions(dir.path(), QFile::WriteOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(dir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        SetCheck check;
        QVERIFY(
            RunAsOrdinaryUser([&] { check = VerifySet(IndexIn(dir.path()), NotCancelled, {}); }));
        QCOMPARE(check.outcome.end, RecoveryEnd::Failed);
        QCOMPARE(check.outcome.fault,
                 FileFault::System(FileStep::Read, QFile::encodeName(dir.path() + "/"), EACCES));
    }

    // Progress rises to the whole of what is read.
    void progressReachesTheWhole() {
        QTemporaryDir dir;
        const std::vector<QByteArray> pieces = WritePieces(dir.path(), {70000, 70000, 123});
        QList<QPair<qint64, qint64>> reports;
        const RecoveryProgress record = [&](qint64 done, qint64 total) {
            reports << qMakePair(done, total);
        };
        QCOMPARE(MakeRecoveryFiles(IndexIn(dir.path()), pieces, 1, NotCancelled, record).end,
                 RecoveryEnd::Done);
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.last(), qMakePair(qint64(140123), qint64(140123)));
        for (qsizetype i = 1; i < reports.size(); ++i)
            QVERIFY(reports[i].first >= reports[i - 1].first);
    }

    // A description that names a file outside the index's folder is refused, and no recovery
    // file at all is no set.
    void refusesWhatItCannotTrust_data() {
        QTest::addColumn<QByteArray>("name"); // empty: no recovery file
        QTest::addColumn<RecoveryEnd>("end");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("a parent folder's file")
            << QByteArray("../set.bin.001") << RecoveryEnd::NameOutsideFolder
            << QByteArray("../set.bin.001");
        QTest::newRow("an absolute path")
            << QByteArray("/etc/passwd") << RecoveryEnd::NameOutsideFolder
            << QByteArray("/etc/passwd");
        QTest::newRow("no recovery file")
            << QByteArray() << RecoveryEnd::NoSetDescription << QByteArray("set.bin.par2");
    }
    void refusesWhatItCannotTrust() {
        QFETCH(QByteArray, name);
        QFETCH(RecoveryEnd, end);
        QFETCH(QByteArray, path);
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path()) + "/";
        if (!name.isEmpty()) {
            Par2::FileDescription file{{}, Md5Of("x"), Md5Of("x"), 1, name};
            file.id = Par2::FileId(file.md5Of16k, file.size, file.name);
            const QByteArray main = Par2::EncodeMain(4, {file.id});
            const Md5Hash setId = Md5Of(main);
            TestFiles::WriteRaw(IndexIn(dir.path()),
                                Par2::Packet(setId, Par2::MainType, main) +
                                    Par2::Packet(setId, Par2::FileDescriptionType,
                                                 Par2::EncodeFileDescription(file)) +
                                    Par2::Packet(setId, Par2::SliceChecksumType,
                                                 Par2::EncodeSliceChecksums({file.id, {{}}})));
        }
        const SetCheck check = VerifySet(IndexIn(dir.path()), NotCancelled, {});
        QCOMPARE(check.outcome.end, end);
        QCOMPARE(check.outcome.path, folder + path);
        QCOMPARE(RepairSet(check, NotCancelled, {}).end, end);
    }
};

QTEST_GUILESS_MAIN(TestRecoverySet)
#include "tst_RecoverySet.moc"
