/*
 * Compares the recovery files we make with those the installed par2 tool makes, and runs the
 * packet scan over damaged input. The comparisons write the same pieces, let par2 create its set,
 * then match file names and packet bytes; without par2 they are skipped. PacketsIn splits files by
 * their length fields alone, so it suits only intact files. The damage test needs no par2: it
 * builds a small stream of packets, spoils one place and compares the types that ScanPackets still
 * hands over.
 */
#include "base/PathParts.h"
#include "recovery/MakeRecoveryFiles.h"
#include "recovery/PacketScanner.h"
#include "recovery/Par2Packets.h"
#include "recovery/RecoveryFileNames.h"
#include "recovery/RecoveryFixture.h"
#include "support/TestFiles.h"

#include <QtTest>

using namespace RecoveryFixture;

namespace {

// The cancel flag for calls that must run to their end; being const, it stays false.
const std::atomic<bool> NotCancelled{false};

// Every packet of a recovery file, in its order, as its bytes.
QList<QByteArray> PacketsIn(const QString& path) {
    const QByteArray bytes = TestFiles::Read(path);
    QList<QByteArray> packets;
    // The length field counts the header too, so adding it to a packet's start gives the next
    // packet's start. The loop ends when less than a header is left.
    for (qint64 at = 0; at + Par2::HeaderSize <= bytes.size();) {
        const qint64 length = qint64(Par2::ReadNumber(bytes.constData() + at + 8, 8));
        packets << bytes.mid(at, length);
        at += length;
    }
    return packets;
}

QByteArray TypeOf(const QByteArray& packet) {
    return packet.mid(Par2::TypeAt, 16);
}

// The types of the packets that ScanPackets hands over, in order.
QList<QByteArray> ScannedTypes(const QByteArray& path) {
    QList<QByteArray> types;
    const CheckedFile file = CheckedFile::OpenForReading(path);
    ScanPackets(file, NotCancelled, [&](ScannedPacket packet) { types << packet.type; });
    return types;
}

} // namespace

// Qt Test runs each test once for every row of the _data slot beside it. Rows share nothing, as
// each run makes its own temporary folders.
class TestPar2Packets : public QObject {
    Q_OBJECT
private slots:
    // The format makes two tools write the same packets for the same set: par2, given our
    // slice size, writes every packet of ours byte for byte (its creator packet aside), recovery
    // data included.
    void packetsAreThoseThatPar2Writes_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<int>("recoverySlices");
        QTest::newRow("pieces of a multiple of 4") << QList<qint64>{8192, 8192, 8192, 100} << 3;
        // 5001 is no multiple of 4, so the slice size becomes 5004 and even the full pieces are
        // padded.
        QTest::newRow("padded slices") << QList<qint64>{5001, 5001, 5001, 1999} << 2;
        // A description holds the MD5 of the whole file and of its first 16 KiB; only a piece
        // longer than 16384 bytes makes the two differ.
        QTest::newRow("beyond 16 KiB") << QList<qint64>{40000, 40000, 12} << 1;
    }
    void packetsAreThoseThatPar2Writes() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, recoverySlices);
        if (!HavePar2())
            QSKIP("par2 is not installed (scripts/setup.sh test installs it)");
        // Both sets use the same file names, so each needs its own folder.
        QTemporaryDir ours;
        QTemporaryDir theirs;
        const std::vector<QByteArray> pieces = WritePieces(ours.path(), sizes);
        WritePieces(theirs.path(), sizes);
        const RecoveryOutcome made =
            MakeRecoveryFiles(IndexIn(ours.path()), pieces, recoverySlices, NotCancelled, {});
        QCOMPARE(made.end, RecoveryEnd::Done);
        const qint64 sliceSize = Par2::Aligned(sizes.front());
        const ChildProcess::Result created =
            RunPar2(QStringList{"create", "-q", "-q", QStringLiteral("-s%1").arg(sliceSize),
                                QStringLiteral("-c%1").arg(recoverySlices), "set.bin.par2"} +
                        PieceNames(int(sizes.size())),
                    theirs.path());
        QCOMPARE(created.status, 0);

        // The filter leaves the pieces out. Keys of a QMap come sorted, so the two lists can be
        // compared directly.
        const QStringList ourFiles = Contents(ours.path()).keys().filter(".par2");
        QCOMPARE(ourFiles, Contents(theirs.path()).keys().filter(".par2"));
        for (const QString& name : ourFiles) {
            const QList<QByteArray> theirPackets = PacketsIn(theirs.filePath(name));
            int compared = 0;
            for (const QByteArray& packet : PacketsIn(ours.filePath(name))) {
                if (TypeOf(packet) == Par2::CreatorType)
                    continue;
                // The packet may stand anywhere in par2's file: neither the order nor the number
                // of copies is compared.
                QVERIFY2(theirPackets.contains(packet),
                         qPrintable(name + ": " + QString::fromLatin1(TypeOf(packet).toHex())));
                // Counting keeps a file with few or no packets from passing unnoticed: four pieces
                // call for at least 1 + 2 * 4 = 9.
                ++compared;
            }
            // Main, and a description and slice checksums for each piece, in every file.
            QVERIFY(compared >= 1 + 2 * int(sizes.size()));
        }
    }

    // The recovery files are named as par2 names them, for any count of recovery slices.
    void recoveryFilesAreNamedAsPar2NamesThem_data() {
        QTest::addColumn<int>("count");
        // Counts that fill the doubling sizes exactly (3 is 1 + 2) and counts that leave a smaller
        // last file (8 is 1 + 2 + 4 + 1).
        for (int count : {1, 2, 3, 4, 8, 10, 12, 100})
            QTest::addRow("%d", count) << count;
    }
    void recoveryFilesAreNamedAsPar2NamesThem() {
        QFETCH(int, count);
        if (!HavePar2())
            QSKIP("par2 is not installed (scripts/setup.sh test installs it)");
        QTemporaryDir dir;
        WritePieces(dir.path(), {400, 400, 400});
        QCOMPARE(RunPar2(QStringList{"create", "-q", "-q", "-s400",
                                     QStringLiteral("-c%1").arg(count), "set.bin.par2"} +
                             PieceNames(3),
                         dir.path())
                     .status,
                 0);
        QStringList ours;
        for (const VolumeFile& file : VolumeFiles(IndexIn(dir.path()), count))
            ours << QFile::decodeName(FileNamePart(file.path));
        // VolumeFiles lists only the files with recovery slices, so the index is added by hand.
        ours << "set.bin.par2";
        ours.sort();
        QCOMPARE(ours, Contents(dir.path()).keys().filter(".par2"));
    }

    // A damaged packet is skipped and the scan finds the ones after it, wherever the damage is.
    // A recovery slice's data is only checked when a repair reads it.
    void damagedPacketsAreSkipped_data() {
        // An index into the packets built below: 0 main, 1 description, 2 creator, 3 recovery
        // slice, 4 slice checksums.
        QTest::addColumn<int>("packet");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("lost"); // the packet lost, -1 for none
        QTest::newRow("a byte of a description") << 1 << "body" << 1;
        QTest::newRow("a description's length") << 1 << "length" << 1;
        QTest::newRow("a description's magic sequence") << 1 << "magic" << 1;
        // Three bytes move all later packets off multiples of 4, so the scan cannot rely on
        // alignment.
        QTest::newRow("bytes put in before a description") << 1 << "inserted" << -1;
        QTest::newRow("a recovery slice's length") << 3 << "length" << 3;
        QTest::newRow("a recovery slice's data") << 3 << "body" << -1;
        // The cut is taken from the end of the file, whatever the packet number, so it fits only
        // the last packet.
        QTest::newRow("the last packet cut short") << 4 << "cut" << 4;
    }
    void damagedPacketsAreSkipped() {
        QFETCH(int, packet);
        QFETCH(QString, damage);
        QFETCH(int, lost);
        QTemporaryDir dir;
        // Made-up ids are enough here: the scan hands packets over without the set id being the
        // MD5 of the main packet's body.
        const Md5Hash setId = Md5Of("set");
        const Md5Hash id = Md5Of("a");
        const QList<QByteArray> packets{
            Par2::Packet(setId, Par2::MainType, Par2::EncodeMain(8, {id})),
            Par2::Packet(setId, Par2::FileDescriptionType,
                         Par2::EncodeFileDescription({id, Md5Of("b"), Md5Of("c"), 5, "a"})),
            Par2::Packet(setId, Par2::CreatorType, Par2::EncodeCreator("someone")),
            Par2::Packet(setId, Par2::RecoverySliceType, Par2::EncodeExponent(3) + "12345678"),
            Par2::Packet(setId, Par2::SliceChecksumType, Par2::EncodeSliceChecksums({id, {{}}})),
        };
        QByteArray bytes;
        QList<qint64> offsets;
        for (const QByteArray& each : packets) {
            offsets << bytes.size();
            bytes += each;
        }
        const qint64 at = offsets[packet];
        // Inverting the byte is sure to change it. In a recovery slice, offset 6 lies past the
        // 4-byte exponent, in the data; in a description it lies in the file's id.
        if (damage == "body")
            bytes[at + Par2::HeaderSize + 6] = char(~bytes[at + Par2::HeaderSize + 6]);
        else if (damage == "length")
            bytes[at + Par2::LengthAt] = char(bytes[at + Par2::LengthAt] + 4);
        else if (damage == "magic")
            bytes[at] = 'Q';
        else if (damage == "inserted")
            bytes.insert(at, "xyz");
        else
            bytes.chop(4);
        const QString path = dir.filePath("x.par2");
        TestFiles::Write(path, bytes);

        // Creator packets are not handed over, so they are never expected. With packet 1 lost, the
        // main, recovery slice and slice checksum types remain, in that order.
        QList<QByteArray> expected;
        for (int i = 0; i < packets.size(); ++i)
            if (i != lost && TypeOf(packets[i]) != Par2::CreatorType)
                expected << TypeOf(packets[i]);
        QCOMPARE(ScannedTypes(QFile::encodeName(path)), expected);
    }
};

QTEST_GUILESS_MAIN(TestPar2Packets)
#include "tst_Par2Packets.moc"
