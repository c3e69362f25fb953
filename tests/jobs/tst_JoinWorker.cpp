#include "base/CheckedFile.h"
#include "jobs/FileCopier.h"
#include "jobs/JoinWorker.h"
#include "jobs/JoinedFile.h"
#include "jobs/PieceNames.h"
#include "jobs/RecordingView.h"
#include "jobs/SplitWorker.h"
#include "jobs/UnstoppableWork.h"
#include "support/ChildProcess.h"
#include "support/ImmutableFolder.h"
#include "support/OrdinaryUser.h"
#include "support/TestFiles.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QStorageInfo>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The jobs that the tests start, as the window has one split and one join.
JobControl splitJob;
JobControl joinJob;

const QString Started = "progress 0";

// A filesystem that counts its free blocks without giving their size, as some FUSE ones do.
int RoomWithoutFragmentSize(const char* path, struct statvfs* info) {
    const int result = ::statvfs(path, info);
    info->f_frsize = 0;
    return result;
}

void Join(RecordingView& view, const QString& piecePath, const QString& destFolder,
          CopyMethod method = CopyMethod::Blocks, bool anySizes = false) {
    joinJob.cancel = false;
    JoinWorker(
        TJoinJob{QFile::encodeName(piecePath), QFile::encodeName(destFolder), method, anySizes},
        joinJob, view);
}

QList<int> ShownProgress(const RecordingView& view) {
    QList<int> shown;
    for (const QString& effect : view.Effects())
        if (effect.startsWith("progress "))
            shown << effect.mid(9).toInt();
    return shown;
}

// Every entry of the folder, hidden ones included.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

// What a fault row may change before its join; a row's set-up fills it in.
struct Surroundings {
    // The join of the set whose first piece is `first`, into `dest`, as a row leaves it.
    Surroundings(const QString& pieces, const QString& dest, const QString& first)
        : pieces(pieces)
        , dest(dest)
        , chosen(first)
        , folder(dest) {}

    QString pieces, dest;              // the test's two folders
    QString chosen;                    // the piece the join starts from
    QString folder;                    // where it writes
    std::optional<CheckedFile> holder; // a lock that another program holds

    // A path written as in the tables, with <pieces> or <dest> for the folders.
    QString Path(QString path) const {
        return path.replace("<pieces>", pieces).replace("<dest>", dest);
    }
};
using SetUp = std::function<void(Surroundings&)>;

// The child process of copyOverTheOldFileIsNeverCut: the process that joins, the signals that
// come as it copies over the old file, once its first page is in or once its last bytes are, and
// a pipe on which its handler tells the copy that it has taken each one.
pid_t joiningProcess = 0;
QList<int> signalsAtTheCopy;
bool signalsAtTheEnd = false;
volatile std::sig_atomic_t firstSignal = 0;
int signalTaken[2] = {-1, -1};

// As a terminal does: the first signal cancels the job, another one stops the copy over the old
// file and ends the program.
void CancelThenEnd(int signal) {
    if (firstSignal != 0) {
        StopWorkAndEndBySignal(signal);
    } else {
        firstSignal = signal;
        joinJob.cancel = true;
    }
    (void)!::write(signalTaken[1], "+", 1);
}

// The old file of copyOverTheOldFileIsNeverCut, which its copy calls tell apart from the other
// files copied into: the joined file aside, and the old file's own bytes kept aside.
std::optional<FileIdentity> oldFile;

bool IsTheOldFile(int fd) {
    struct stat info {};
    return oldFile && ::fstat(fd, &info) == 0 &&
           FileIdentity{quint64(info.st_dev), quint64(info.st_ino)} == *oldFile;
}

// A page at a time into the old file, so that what happens at the first one finds it changed
// part way.
ssize_t CopyAPage(int from, off_t* fromPosition, int to, off_t* toPosition, size_t count,
                  unsigned flags) {
    return ::copy_file_range(from, fromPosition, to, toPosition,
                             IsTheOldFile(to) ? std::min<size_t>(count, 4096) : count, flags);
}

// The copy over the old file, which sends the joining process its signals once its first page, or
// its last bytes, are in the old file, and goes on only once each has been taken: by the handler,
// or, for a KILL, by the end of that process.
ssize_t SignalThenCopy(int from, off_t* fromPosition, int to, off_t* toPosition, size_t count,
                       unsigned flags) {
    const ssize_t moved = CopyAPage(from, fromPosition, to, toPosition, count, flags);
    static bool signalled = false;
    struct stat source {};
    const bool atTheEnd = ::fstat(from, &source) == 0 && *fromPosition == source.st_size;
    if (IsTheOldFile(to) && !signalled && (atTheEnd || !signalsAtTheEnd)) {
        signalled = true;
        for (const int signal : signalsAtTheCopy) {
            ::kill(joiningProcess, signal);
            if (signal == SIGKILL) {
                while (::getppid() == joiningProcess)
                    ::usleep(1000);
                continue;
            }
            char taken;
            while (::read(signalTaken[0], &taken, 1) < 0 && errno == EINTR) {
            }
        }
    }
    return moved;
}

// The copy over the old file, whose disk fills once its first page is in.
ssize_t FillTheDiskAfterAPage(int from, off_t* fromPosition, int to, off_t* toPosition,
                              size_t count, unsigned flags) {
    static int pagesIntoTheOldFile = 0;
    if (IsTheOldFile(to) && ++pagesIntoTheOldFile == 2) {
        errno = ENOSPC;
        return -1;
    }
    return CopyAPage(from, fromPosition, to, toPosition, count, flags);
}

// Joins the set of `piece` into `dest`, over the old file there, waiting aside in `aside`, with
// the `arriving` signals at the copy over the old file; prints the outcome.
int JoinWithSignalsAtTheCopy(const QString& piece, const QString& dest, const QString& aside,
                             const QList<int>& arriving, bool atTheEnd) {
    qputenv("TMPDIR", QFile::encodeName(aside));
    joiningProcess = ::getpid();
    signalsAtTheCopy = arriving;
    signalsAtTheEnd = atTheEnd;
    oldFile = IdentityOf(QFile::encodeName(dest + "x"));
    if (::pipe(signalTaken) != 0)
        return 1;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, CancelThenEnd);
    SetCopyCallForTesting(SignalThenCopy);
    RecordingView view;
    JoinWorker(TJoinJob{QFile::encodeName(piece), QFile::encodeName(dest)}, joinJob, view);
    std::printf("%s\n", qPrintable(view.Outcomes().join(" | ")));
    EndIfWorkStopped();
    return 0;
}

QByteArray Concat(const QList<QByteArray>& parts, qsizetype count) {
    QByteArray all;
    for (qsizetype i = 0; i < count; ++i)
        all += parts[i];
    return all;
}
} // namespace
Q_DECLARE_METATYPE(SetUp)

class TestJoinWorker : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int folders = 0;
    QString pieces; // holds the set
    QString dest;   // another folder

    QString NewFolder() {
        const QString path = dir.path() + "/folder" + QString::number(++folders) + "/";
        if (!QDir().mkpath(path))
            qFatal("cannot create %s", qPrintable(path));
        return path;
    }
    QString Piece(const QString& name, qint64 n) const {
        return QFile::decodeName(
            PieceFileName(QFile::encodeName(pieces), QFile::encodeName(name), n));
    }
    // Writes name.001, name.002, … into `pieces`, one per size, each with bytes of its own;
    // a size of NoPiece leaves that number out, DanglingPiece puts a link to nothing there.
    // Returns every piece's bytes, empty for those two.
    static constexpr qint64 NoPiece = -1;
    static constexpr qint64 DanglingPiece = -2;
    QList<QByteArray> WriteSet(const QString& name, const QList<qint64>& sizes) {
        QList<QByteArray> contents;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QByteArray bytes = TestFiles::Pattern(std::max<qint64>(sizes[i], 0), i + 7);
            if (sizes[i] >= 0)
                TestFiles::Write(Piece(name, i + 1), bytes);
            if (sizes[i] == DanglingPiece && !QFile::link(pieces + "gone", Piece(name, i + 1)))
                qFatal("cannot link %s", qPrintable(Piece(name, i + 1)));
            contents << bytes;
        }
        return contents;
    }

private slots:
    void init() {
        pieces = NewFolder();
        dest = NewFolder();
    }

    void joinsTheSetThatTheNameLeadsTo_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("joined");
        QTest::addColumn<int>("first"); // the pieces of x joined, first to last
        QTest::addColumn<int>("last");
        QTest::newRow("first piece") << "x.001"
                                     << "x" << 1 << 12;
        QTest::newRow("a later piece") << "x.005"
                                       << "x" << 1 << 12;
        QTest::newRow("piece ten") << "x.0010"
                                   << "x" << 1 << 12;
        QTest::newRow("the last piece") << "x.0012"
                                        << "x" << 1 << 12;
    }
    void joinsTheSetThatTheNameLeadsTo() {
        QFETCH(QString, chosen);
        QFETCH(QString, joined);
        QFETCH(int, first);
        QFETCH(int, last);
        const QList<QByteArray> set =
            WriteSet("x", {4097, 4097, 4097, 4097, 4097, 4097, 4097, 4097, 4097, 4097, 4097, 1});
        // A longer file of the joined name is replaced, not overwritten in part.
        TestFiles::Write(pieces + joined, QByteArray(40000, 'o'));

        RecordingView view;
        Join(view, pieces + chosen, pieces);

        QCOMPARE(TestFiles::Read(pieces + joined), Concat(set.mid(first - 1), last - first + 1));
        QCOMPARE(view.Outcomes(), QStringList{"done"});
        QCOMPARE(view.Effects().constFirst(), Started);
        QCOMPARE(view.LastProgress(), 100);
        QVERIFY(!joinJob.running);
    }

    // Piece 10 of a set whose first piece's name is as long as a name may be would bear a name
    // longer than that: the set ends at piece 9.
    void setEndsWhereANameWouldBeTooLong() {
        const QString name(251, u'n');
        const QList<QByteArray> set = WriteSet(name, {100, 100, 100, 100, 100, 100, 100, 100, 7});
        QCOMPARE(QFileInfo(Piece(name, 1)).fileName().size(), 255);

        RecordingView view;
        Join(view, Piece(name, 9), dest);

        QCOMPARE(view.Outcomes(), QStringList{"done"});
        QCOMPARE(TestFiles::Read(dest + name), Concat(set, 9));
    }

    // The window checks the chosen piece before it starts; one gone since ends with its reason.
    void chosenPieceGoneEndsWithItsReason() {
        RecordingView view;
        Join(view, Piece("x", 1), dest);

        QCOMPARE(view.Effects(), (QStringList{Started, "piece unopened open " + Piece("x", 1) +
                                                           ": No such file or directory"}));
        QVERIFY(QDir(dest).isEmpty());
        QVERIFY(!joinJob.running);
    }

    // A join that cannot read its whole set, or cannot write its joined file, says which file
    // and why, and leaves an existing file of the joined name as it was.
    void faultsLeaveTheJoinedNameAlone_data() {
        QTest::addColumn<SetUp>("setUp");
        QTest::addColumn<QString>("outcome"); // <pieces>, <dest>: the two folders
        QTest::addColumn<bool>("oldFileStays");
        // The folders are made for each row, after this table: paths are resolved when it runs.
        // Held as a job holds a file that it writes.
        const auto hold = [](const QString& path) {
            return SetUp([path](Surroundings& s) {
                s.holder = CheckedFile::OpenExistingForWriting(QFile::encodeName(s.Path(path)));
            });
        };
        const auto deviceAt = [](const QString& path, const QString& device) {
            return SetUp([path, device](Surroundings& s) {
                QVERIFY(QFile::remove(s.Path(path)));
                QVERIFY(QFile::link(device, s.Path(path)));
            });
        };
        const auto folderAt = [](const QString& path) {
            return SetUp([path](Surroundings& s) {
                QVERIFY(QFile::remove(s.Path(path)));
                QVERIFY(QDir().mkpath(s.Path(path)));
            });
        };
        const auto fifoAt = [](const QString& path) {
            return SetUp([path](Surroundings& s) {
                QVERIFY(QFile::remove(s.Path(path)));
                QCOMPARE(::mkfifo(QFile::encodeName(s.Path(path)).constData(), 0600), 0);
            });
        };
        QTest::newRow("first piece held by another program")
            << hold("<pieces>x.001") << "failed open <pieces>x.001: in use by another program"
            << true;
        QTest::newRow("middle piece held by another program")
            << hold("<pieces>x.002") << "failed open <pieces>x.002: in use by another program"
            << true;
        QTest::newRow("folder in place of a middle piece")
            << folderAt("<pieces>x.002") << "failed open <pieces>x.002: Is a directory" << true;
        QTest::newRow("FIFO in place of a middle piece")
            << fifoAt("<pieces>x.002") << "failed open <pieces>x.002: not a regular file" << true;
        // A device would add its own bytes, or none, and pass for a whole piece.
        QTest::newRow("link to /dev/zero in place of a middle piece")
            << deviceAt("<pieces>x.002", "/dev/zero")
            << "failed open <pieces>x.002: not a regular file" << true;
        QTest::newRow("link to /dev/null in place of a middle piece")
            << deviceAt("<pieces>x.002", "/dev/null")
            << "failed open <pieces>x.002: not a regular file" << true;
        QTest::newRow("chosen file outside the scheme") << SetUp([](Surroundings& s) {
            s.chosen = s.Path("<pieces>x.txt");
            TestFiles::Write(s.chosen, "not a piece");
        }) << "failed x.txt is not a piece of a set (NAME.001, NAME.002, …)"
                                                        << true;
        QTest::newRow("no first piece") << SetUp([](Surroundings& s) {
            QVERIFY(QFile::remove(s.Path("<pieces>x.001")));
            s.chosen = s.Path("<pieces>x.002");
        }) << "failed open <pieces>x.001: missing, while x.002 is there"
                                        << true;
        // Held while the join runs; the old file must still be whole once it is let go.
        QTest::newRow("joined file held by another program")
            << hold("<dest>x") << "failed create <dest>x: in use by another program" << true;
        QTest::newRow("FIFO at the joined name")
            << fifoAt("<dest>x") << "failed create <dest>x: not a regular file" << false;
        QTest::newRow("folder at the joined name")
            << folderAt("<dest>x") << "failed create <dest>x: Is a directory" << false;
        QTest::newRow("destination folder gone")
            << SetUp([](Surroundings& s) { s.folder = s.Path("<dest>gone/"); })
            << "failed create <dest>gone/x: No such file or directory" << true;
        QTest::newRow("joined name is the destination folder itself") << SetUp([](Surroundings& s) {
            s.chosen = s.Path("<pieces>..001");
            TestFiles::Write(s.chosen, "a");
        }) << "failed create <dest>.: Is a directory" << true;
    }
    void faultsLeaveTheJoinedNameAlone() {
        QFETCH(SetUp, setUp);
        QFETCH(QString, outcome);
        QFETCH(bool, oldFileStays);
        const QList<QByteArray> set = WriteSet("x", {300, 300, 100});
        const QByteArray precious = "an earlier file of the joined name";
        TestFiles::Write(dest + "x", precious);
        Surroundings s(pieces, dest, Piece("x", 1));
        setUp(s);
        if (QTest::currentTestFailed())
            return;

        RecordingView view;
        Join(view, s.chosen, s.folder);

        QCOMPARE(view.Outcomes(), QStringList{s.Path(outcome)});
        QVERIFY(!joinJob.running);
        s.holder.reset();
        if (oldFileStays)
            QCOMPARE(TestFiles::Read(dest + "x"), precious);
        QCOMPARE(Entries(dest), QStringList{"x"});
        QCOMPARE(TestFiles::Read(Piece("x", 3)), set[2]);
    }

    // A join ends in the whole file or in an error that names the file, and an existing file of
    // the joined name is replaced only by a complete join.
    void endsWholeOrLeavesTheOldFile_data() {
        QTest::addColumn<QList<qint64>>("sizes"); // NoPiece, DanglingPiece as in WriteSet
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("existing"); // at dest/x: "none", "file", or "link" to a file
        QTest::addColumn<QString>("event");    // "", "cancel" at a third, "full" disk
        QTest::addColumn<QString>("outcome");  // <p>: the pieces' folder, <d>: dest
        QTest::addColumn<int>("joined");       // pieces in the joined file; -1: the old bytes
        const qint64 s = 512 * 1024;
        const qint64 gap = NoPiece;
        const QString missing3 = "failed open <p>x.003: missing, while x.004 is there";
        QTest::newRow("gap in the middle") << QList<qint64>{s, s, gap, s, s} << 1 << "file"
                                           << "" << missing3 << -1;
        QTest::newRow("gap right after the chosen piece")
            << QList<qint64>{s, s, gap, s} << 2 << "none"
            << "" << missing3 << -1;
        QTest::newRow("gap before piece ten")
            << QList<qint64>{s, s, gap, gap, gap, gap, gap, gap, gap, s} << 10 << "file"
            << ""
            << "failed open <p>x.003: missing, while x.0010 is there" << -1;
        QTest::newRow("no piece 1") << QList<qint64>{gap, s} << 2 << "file"
                                    << ""
                                    << "failed open <p>x.001: missing, while x.002 is there" << -1;
        QTest::newRow("gap at the last of two is the end of the set")
            << QList<qint64>{s, gap} << 1 << "file"
            << ""
            << "done" << 1;
        QTest::newRow("link to nothing in the middle")
            << QList<qint64>{s, DanglingPiece, s} << 1 << "file"
            << ""
            << "failed open <p>x.002: a symbolic link to nothing" << -1;
        QTest::newRow("link to nothing as the last piece")
            << QList<qint64>{s, DanglingPiece} << 1 << "file"
            << ""
            << "failed open <p>x.002: a symbolic link to nothing" << -1;
        QTest::newRow("complete over an existing file") << QList<qint64>{s, s, s} << 1 << "file"
                                                        << ""
                                                        << "done" << 3;
        QTest::newRow("cancel over an existing file") << QList<qint64>{s, s, s} << 1 << "file"
                                                      << "cancel"
                                                      << "cancelled, <d>x kept" << -1;
        QTest::newRow("cancel with no file of the name")
            << QList<qint64>{s, s, s} << 1 << "none"
            << "cancel"
            << "cancelled, <d>x holds 524288 of 1572864" << 1;
        QTest::newRow("full disk over an existing file")
            << QList<qint64>{s, s, s} << 1 << "file"
            << "full"
            << "failed write <d>x: No space left on device, <d>x kept" << -1;
        QTest::newRow("joined name a symbolic link") << QList<qint64>{s, s, s} << 1 << "link"
                                                     << ""
                                                     << "done" << 3;
        QTest::newRow("cancel through a symbolic link") << QList<qint64>{s, s, s} << 1 << "link"
                                                        << "cancel"
                                                        << "cancelled, <d>x kept" << -1;
    }
    void endsWholeOrLeavesTheOldFile() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, chosen);
        QFETCH(QString, existing);
        QFETCH(QString, event);
        QFETCH(QString, outcome);
        QFETCH(int, joined);
        std::optional<TestFiles::Tmpfs> tmpfs;
        if (event == "full") {
            tmpfs.emplace(dest, 1024 * 1024);
            if (!tmpfs->IsMounted())
                QSKIP(qPrintable(tmpfs->Why()));
        }
        const QList<QByteArray> set = WriteSet("x", sizes);
        const QByteArray old = "the file that the join is to replace";
        // The old file is what the joined name leads to; a link stays a link.
        const QString oldFile = dest + (existing == "link" ? "target" : "x");
        QStringList names;
        if (existing != "none") {
            TestFiles::Write(oldFile, old);
            QVERIFY(QFile::setPermissions(oldFile, QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ReadGroup | QFile::ExeOther));
            names << "x";
        }
        if (existing == "link") {
            QVERIFY(QFile::link(oldFile, dest + "x"));
            names << "target";
        }
        const auto permissionsBefore = QFileInfo(oldFile).permissions();
        RecordingView view;
        if (event == "cancel")
            view.onEffect = [](const QString& effect) {
                if (effect == "progress 33")
                    joinJob.cancel = true;
            };

        Join(view, Piece("x", chosen), dest);

        QCOMPARE(view.Outcomes(), QStringList{outcome.replace("<p>", pieces).replace("<d>", dest)});
        if (joined > 0 || existing != "none")
            names << "x";
        names.removeDuplicates();
        names.sort();
        QCOMPARE(Entries(dest), names);
        if (joined >= 0)
            QCOMPARE(TestFiles::Read(dest + "x"), Concat(set, joined));
        else if (existing != "none")
            QCOMPARE(TestFiles::Read(dest + "x"), old);
        if (existing != "none") {
            QCOMPARE(QFileInfo(oldFile).permissions(), permissionsBefore);
            QCOMPARE(QFileInfo(dest + "x").isSymLink(), existing == "link");
        }
        for (qsizetype i = 0; i < sizes.size(); ++i)
            if (sizes[i] >= 0)
                QCOMPARE(TestFiles::Read(Piece("x", i + 1)), set[i]);
    }

    // Where the folder takes no new file but the existing one can be written, the joined bytes
    // wait in the temporary folder, or else beside the pieces, and are copied over the existing
    // file only once the join is complete; a copy that fails there keeps them and names them.
    void folderTakingNoNewFile_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("outcome");    // <d>: the destination folder
        QTest::addColumn<QString>("joinedInto"); // "x", or "kept" aside; empty: x as it was
        QTest::newRow("complete") << ""
                                  << "done"
                                  << "x";
        QTest::newRow("temporary folder refusing too") << "aside refuses"
                                                       << "done"
                                                       << "x";
        QTest::newRow("temporary folder with no fragment size") << "no fragment size"
                                                                << "done"
                                                                << "x";
        QTest::newRow("cancel") << "cancel"
                                << "cancelled"
                                << "";
        QTest::newRow("a piece failing") << "piece changes"
                                         << "failed read <p>x.002: the piece changed while the "
                                            "set was being joined"
                                         << "";
        QTest::newRow("copy over the old file failing")
            << "copy fails"
            << "failed replace <d>x: No space left on device; the whole joined file is kept as "
               "x.pellacorn-"
            << "kept";
    }
    void folderTakingNoNewFile() {
        QFETCH(QString, event);
        QFETCH(QString, outcome);
        QFETCH(QString, joinedInto);
        const QList<QByteArray> set = WriteSet("x", {5000, 5000, 2000});
        const QByteArray old = TestFiles::Pattern(20000, 99);
        TestFiles::Write(dest + "x", old);
        const QString aside = NewFolder();
        const QByteArray temporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(aside));
        if (!SetImmutable(dest, true))
            QSKIP("the folder cannot be made immutable here (as root on ext4)");
        const auto restore = qScopeGuard([&] {
            SetImmutable(dest, false);
            SetImmutable(aside, false);
            qputenv("TMPDIR", temporary);
            SetCopyCallForTesting(nullptr);
            SetFolderRoomCallForTesting(nullptr);
        });
        if (event == "no fragment size")
            SetFolderRoomCallForTesting(RoomWithoutFragmentSize);
        if (event == "aside refuses")
            QVERIFY(SetImmutable(aside, true));
        if (event == "copy fails")
            SetCopyCallForTesting([](int, off_t*, int, off_t*, size_t, unsigned) -> ssize_t {
                errno = ENOSPC;
                return -1;
            });
        // What the folders hold while the join runs: the bytes have no name anywhere yet.
        QStringList whileJoining;
        RecordingView view;
        view.onEffect = [&](const QString& effect) {
            // Once, when the first piece is joined.
            if (!effect.startsWith("progress ") || effect == "progress 0" ||
                !whileJoining.isEmpty())
                return;
            whileJoining = Entries(dest) + Entries(aside) + Entries(pieces);
            if (event == "cancel")
                joinJob.cancel = true;
            if (event == "piece changes")
                QFile::resize(Piece("x", 2), 10);
        };

        Join(view, Piece("x", 1), dest);

        QCOMPARE(view.Outcomes().size(), 1);
        QVERIFY2(view.Outcomes()[0].startsWith(outcome.replace("<d>", dest).replace("<p>", pieces)),
                 qPrintable(view.Outcomes()[0]));
        QCOMPARE(whileJoining, (QStringList{"x", "x.001", "x.002", "x.003"}));
        QCOMPARE(Entries(dest), QStringList{"x"});
        if (joinedInto == "x")
            QCOMPARE(TestFiles::Read(dest + "x"), Concat(set, 3));
        if (joinedInto.isEmpty())
            QCOMPARE(TestFiles::Read(dest + "x"), old);
        const QStringList kept = Entries(aside);
        QCOMPARE(kept.size(), joinedInto == "kept" ? 1 : 0);
        if (joinedInto == "kept") {
            // The failed copy gave the old file its own bytes back.
            QVERIFY2(view.Outcomes()[0].endsWith(kept[0] + ", " + dest + "x kept"),
                     qPrintable(view.Outcomes()[0]));
            QCOMPARE(TestFiles::Read(dest + "x"), old);
            QCOMPARE(TestFiles::Read(aside + kept[0]), Concat(set, 3));
        }
        QCOMPARE(Entries(pieces), (QStringList{"x.001", "x.002", "x.003"}));
    }

    // The copy over an old file in a folder that takes no new file never leaves it cut: a full
    // disk fails before it changes, or gives it its own bytes back once it filled part way,
    // naming the whole joined file; a first INT lets the copy finish, while a second signal stops
    // it, gives the old file its own bytes back and names the whole joined file before the
    // program ends by that signal; a KILL of the program leaves the old file's own bytes and the
    // whole joined file beside them.
    void copyOverTheOldFileIsNeverCut_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QList<int>>("arriving"); // signals sent to the joining process, in turn
        // Its outcome (<kept>: the whole file), then the joining process's status where it had
        // signals.
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("replaced"); // whether the old file holds the joined one
        const QString keptAside = "; the whole joined file is kept as <kept>, <d>x kept";
        QTest::newRow("full disk")
            << "full" << QList<int>{} << "failed replace <d>x: No space left on device" + keptAside
            << false;
        QTest::newRow("INT") << "" << QList<int>{SIGINT} << "done\nstatus 0" << true;
        QTest::newRow("second INT")
            << "" << QList<int>{SIGINT, SIGINT}
            << "failed replace <d>x: Operation canceled" + keptAside + "\nstatus 130" << false;
        QTest::newRow("TERM after INT")
            << "" << QList<int>{SIGINT, SIGTERM}
            << "failed replace <d>x: Operation canceled" + keptAside + "\nstatus 143" << false;
        // The new bytes are all in, but not yet known to be on the disk.
        QTest::newRow("second INT at the last bytes")
            << "last bytes" << QList<int>{SIGINT, SIGINT}
            << "failed replace <d>x: Operation canceled" + keptAside + "\nstatus 130" << false;
        QTest::newRow("full disk part way")
            << "fills" << QList<int>{} << "failed replace <d>x: No space left on device" + keptAside
            << false;
        // The copy, left going by the KILL, gives the old file its own bytes back.
        QTest::newRow("KILL") << "" << QList<int>{SIGKILL} << "status 137" << false;
    }
    void copyOverTheOldFileIsNeverCut() {
        QFETCH(QString, event);
        QFETCH(QList<int>, arriving);
        QFETCH(QString, ending);
        QFETCH(bool, replaced);
#ifdef __SANITIZE_THREAD__
        // ThreadSanitizer holds a signal back until the call that it came in returns: here the
        // wait for the copy, which waits for the signal's handler in turn.
        if (!arriving.isEmpty() && arriving != QList<int>{SIGKILL})
            QSKIP("ThreadSanitizer runs the signal's handler only after the copy");
#endif
        std::optional<TestFiles::Tmpfs> tmpfs;
        if (event == "full") {
            // Room for the old file and the filler, and a page besides: not for the joined file.
            tmpfs.emplace(dest, 64 * 1024);
            if (!tmpfs->IsMounted())
                QSKIP(qPrintable(tmpfs->Why()));
            TestFiles::Write(dest + "filler", QByteArray(64 * 1024 - 2 * 4096, 'f'));
        }
        const QList<QByteArray> set = WriteSet("x", {5000, 5000, 2000});
        const QByteArray old = TestFiles::Pattern(1000, 99);
        TestFiles::Write(dest + "x", old);
        const QString aside = NewFolder();
        if (!SetImmutable(dest, true))
            QSKIP("the folder cannot be made immutable here (as root on ext4 or tmpfs)");
        const auto restore = qScopeGuard([&] { SetImmutable(dest, false); });

        QString ended;
        if (arriving.isEmpty()) {
            const QByteArray temporary = qgetenv("TMPDIR");
            qputenv("TMPDIR", QFile::encodeName(aside));
            oldFile = IdentityOf(QFile::encodeName(dest + "x"));
            if (event == "fills")
                SetCopyCallForTesting(FillTheDiskAfterAPage);
            RecordingView view;
            Join(view, Piece("x", 1), dest);
            SetCopyCallForTesting(nullptr);
            qputenv("TMPDIR", temporary);
            ended = view.Outcomes().join(" | ");
        } else {
            QStringList numbers;
            for (const int signal : arriving)
                numbers << QString::number(signal);
            // Through a shell, which tells the signal that ended the process by its status.
            const ChildProcess::Result child = ChildProcess::Run(
                "sh",
                {"-c", "\"$0\" \"$@\"; echo \"status $?\"", QCoreApplication::applicationFilePath(),
                 "--join-with-signals", Piece("x", 1), dest, aside, numbers.join(','), event});
            ended = QString::fromLocal8Bit(child.out).trimmed();
        }

        // The copy, left going by a KILL, puts the old file's bytes back in a while.
        if (arriving.contains(SIGKILL))
            QTRY_COMPARE_WITH_TIMEOUT(TestFiles::Read(dest + "x"), old, 30000);
        const QStringList kept = Entries(aside);
        QCOMPARE(ended, ending.replace("<d>", dest).replace("<kept>", kept.value(0)));
        QCOMPARE(TestFiles::Read(dest + "x"), replaced ? Concat(set, 3) : old);
        QCOMPARE(kept.size(), replaced ? 0 : 1);
        if (!replaced)
            QCOMPARE(TestFiles::Read(aside + kept[0]), Concat(set, 3));
    }

    // A replaced file keeps what it has besides its bytes: its owner and group, where the
    // joining user may give them, its permission bits and its extended attributes.
    void replacedFileKeepsItsOwnerAndAttributes_data() {
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("the joining user's own file") << false;
        QTest::newRow("another user's file") << true;
    }
    void replacedFileKeepsItsOwnerAndAttributes() {
        QFETCH(bool, otherOwner);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("only root may give a file to another user");
        const QList<QByteArray> set = WriteSet("x", {4000, 3000});
        const QByteArray target = QFile::encodeName(dest + "x");
        TestFiles::Write(dest + "x", "old");
        const uid_t owner = otherOwner ? 4242 : ::geteuid();
        const gid_t group = otherOwner ? 4343 : ::getegid();
        QCOMPARE(::chown(target.constData(), owner, group), 0);
        QCOMPARE(::chmod(target.constData(), 0640), 0);
        const QByteArray note = "kept with the file";
        if (::setxattr(target.constData(), "user.pellacorn.note", note.constData(), note.size(),
                       0) != 0)
            QSKIP("this filesystem takes no extended attributes of users");

        RecordingView view;
        Join(view, Piece("x", 1), dest);

        QCOMPARE(view.Outcomes(), QStringList{"done"});
        QCOMPARE(TestFiles::Read(dest + "x"), Concat(set, 2));
        struct stat info {};
        QCOMPARE(::stat(target.constData(), &info), 0);
        QCOMPARE(info.st_uid, owner);
        QCOMPARE(info.st_gid, group);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
        char value[64] = {};
        const ssize_t got =
            ::getxattr(target.constData(), "user.pellacorn.note", value, sizeof value);
        QCOMPARE(QByteArray(value, int(std::max<ssize_t>(got, 0))), note);
    }

    // A folder that lets its pieces be opened but not listed hides a piece beyond a gap: the join
    // takes the pieces that it finds and says that it could not look for a gap.
    void folderThatCannotBeListedHidesNoGap() {
        const QList<QByteArray> set = WriteSet("x", {5000, 2000, NoPiece, 5000});
        QVERIFY(QFile::setPermissions(pieces, QFile::WriteOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(pieces, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });

        RecordingView view;
        QVERIFY(RunAsOrdinaryUser([&] { Join(view, Piece("x", 1), dest); }));

        QCOMPARE(view.Outcomes(), QStringList{"done, gaps unchecked failed read " + Piece("x", 1) +
                                              ": Permission denied"});
        QCOMPARE(TestFiles::Read(dest + "x"), Concat(set, 2));
    }

    // Filesystems that refuse the lock call itself (NFS's emulation of it on a file opened for
    // reading, some FUSE mounts) must not stop a split or a join.
    void lockRefusedByTheFilesystem_data() {
        QTest::addColumn<int>("error");
        QTest::newRow("EBADF") << EBADF;
        QTest::newRow("ENOLCK") << ENOLCK;
        QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP;
    }
    void lockRefusedByTheFilesystem() {
        QFETCH(int, error);
        static int refusal;
        refusal = error;
        SetLockCallForTesting([](int, int) {
            errno = refusal;
            return -1;
        });
        const auto restore = qScopeGuard([] { SetLockCallForTesting(nullptr); });
        const QString source = dir.filePath("unlocked.bin");
        const QByteArray bytes = TestFiles::Pattern(30000, 9);
        TestFiles::Write(source, bytes);

        RecordingView splitView;
        splitJob.cancel = false;
        SplitWorker(TSplitJob{QFile::encodeName(source), QFile::encodeName(pieces), 10000},
                    splitJob, splitView);
        RecordingView view;
        Join(view, Piece("unlocked.bin", 1), dest);

        QCOMPARE(splitView.Outcomes(), QStringList{"done"});
        QCOMPARE(view.Outcomes(), QStringList{"done"});
        QCOMPARE(TestFiles::Read(dest + "unlocked.bin"), bytes);
    }

    void refusesToWriteOverAFileThatItReads_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("into");   // "own": the pieces' folder, "other": dest
        QTest::addColumn<QString>("link");   // how the joined name leads to a piece
        QTest::addColumn<QString>("linked"); // the piece it leads to
        QTest::newRow("hard link to a piece in its own folder") << "y.001"
                                                                << "own"
                                                                << "hard"
                                                                << "y.002";
        QTest::newRow("own folder spelled differently") << "y.002"
                                                        << "own/."
                                                        << "symbolic"
                                                        << "y.001";
        QTest::newRow("hard link to the chosen piece") << "y.001"
                                                       << "other"
                                                       << "hard"
                                                       << "y.001";
        QTest::newRow("hard link to a later piece") << "y.001"
                                                    << "other"
                                                    << "hard"
                                                    << "y.003";
        QTest::newRow("symbolic link to a piece") << "y.002"
                                                  << "other"
                                                  << "symbolic"
                                                  << "y.002";
        QTest::newRow("symbolic link to another piece of the set") << "y.003"
                                                                   << "other"
                                                                   << "symbolic"
                                                                   << "y.001";
    }
    void refusesToWriteOverAFileThatItReads() {
        QFETCH(QString, chosen);
        QFETCH(QString, into);
        QFETCH(QString, link);
        QFETCH(QString, linked);
        WriteSet("y", {500, 500, 300});
        const QString folder = into == "other" ? dest : pieces + (into == "own" ? "" : "./");
        if (link == "hard")
            QCOMPARE(::link(QFile::encodeName(pieces + linked), QFile::encodeName(folder + "y")),
                     0);
        if (link == "symbolic")
            QVERIFY(QFile::link(pieces + linked, folder + "y"));
        const QStringList names = QDir(pieces).entryList(QDir::Files);
        QList<QByteArray> before;
        for (const QString& name : names)
            before << TestFiles::Read(pieces + name);

        RecordingView view;
        Join(view, pieces + chosen, folder);

        QCOMPARE(view.Outcomes().size(), 1);
        QVERIFY(view.Outcomes()[0].startsWith("failed create "));
        QVERIFY(view.Outcomes()[0].endsWith(": it is one of the pieces being joined"));
        QCOMPARE(QDir(pieces).entryList(QDir::Files), names);
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(TestFiles::Read(pieces + names[i]), before[i]);
    }

    // Through the window's block copy and through the terminal's in-kernel copy.
    void splitThenJoinGivesBackTheFile_data() {
        QTest::addColumn<CopyMethod>("method");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("chunk");
        const struct {
            const char* name;
            qint64 size, chunk;
        } sets[] = {
            {"two one-byte pieces", 2, 1},
            {"one byte past a block", 4097, 4096},
            {"whole blocks", 12288, 4096},
            {"pieces of several blocks", 50000, 20000},
            {"into two-digit numbers", 1234, 100},
            {"more pieces than percent steps", 3000, 10},
            {"pieces of several kernel copies", 2 * KernelCopyStep + 3000, KernelCopyStep + 1},
        };
        for (const auto& [methodName, method] :
             {std::pair{"blocks", CopyMethod::Blocks}, std::pair{"kernel", CopyMethod::Kernel}})
            for (const auto& set : sets)
                QTest::addRow("%s, %s", methodName, set.name) << method << set.size << set.chunk;
    }
    void splitThenJoinGivesBackTheFile() {
        QFETCH(CopyMethod, method);
        QFETCH(qint64, size);
        QFETCH(qint64, chunk);
        const QString source = dir.filePath("source.bin");
        const QByteArray bytes = TestFiles::Pattern(size, 3);
        TestFiles::Write(source, bytes);
        RecordingView splitView;
        splitJob.cancel = false;
        SplitWorker(TSplitJob{QFile::encodeName(source), QFile::encodeName(pieces), chunk, method},
                    splitJob, splitView);
        QCOMPARE(splitView.Outcomes(), QStringList{"done"});

        RecordingView view;
        Join(view, Piece("source.bin", 1), dest, method);

        QCOMPARE(TestFiles::Read(dest + "source.bin"), bytes);
        QCOMPARE(view.Outcomes(), QStringList{"done"});
        // The bar moves forward only, and only when its figure changes.
        const QList<int> shown = ShownProgress(view);
        QCOMPARE(shown.constFirst(), 0);
        QCOMPARE(shown.constLast(), 100);
        QVERIFY(std::adjacent_find(shown.begin(), shown.end(), std::greater<>()) == shown.end());
    }

    // A set of another shape than a split makes is joined whole when the user asks for any sizes.
    void joinsAnySizesWholeWhenAsked_data() {
        QTest::addColumn<QList<qint64>>("sizes"); // negative: no such piece
        QTest::addColumn<int>("joined");          // how many pieces the joined file holds
        QTest::newRow("pieces of different sizes")
            << QList<qint64>{5000, 1, 4096, 4097, 8192, 3} << 6;
        QTest::newRow("empty piece in the middle") << QList<qint64>{100, 0, 200} << 3;
        QTest::newRow("pieces holding no bytes") << QList<qint64>{0, 0, 0} << 3;
    }
    void joinsAnySizesWholeWhenAsked() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, joined);
        const QList<QByteArray> set = WriteSet("x", sizes);
        // A longer file of the joined name is replaced, not overwritten in part.
        TestFiles::Write(dest + "x", QByteArray(40000, 'o'));

        RecordingView view;
        Join(view, Piece("x", 1), dest, CopyMethod::Blocks, true);

        QCOMPARE(TestFiles::Read(dest + "x"), Concat(set, joined));
        QCOMPARE(view.Outcomes(), QStringList{"done"});
        QCOMPARE(view.LastProgress(), 100);
    }

    // The set is measured first and copied afterwards; a change in between must not pass for
    // a complete join.
    void setChangingAfterItWasMeasured_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("outcome"); // <2>: the second piece's path, <x>: the joined file
        QTest::addColumn<int>("joined");
        const QString changed = "failed read <2>: the piece changed while the set was being "
                                "joined, <x> holds 1000 of 3000";
        QTest::newRow("a piece shrinks") << "shrink" << changed << 1;
        QTest::newRow("a piece grows") << "grow" << changed << 1;
        QTest::newRow("a piece vanishes")
            << "remove"
            << "failed open <2>: No such file or directory, <x> holds 1000 of 3000" << 1;
        QTest::newRow("a piece appears after the last") << "append"
                                                        << "done" << 3;
    }
    void setChangingAfterItWasMeasured() {
        QFETCH(QString, change);
        QFETCH(QString, outcome);
        QFETCH(int, joined);
        const QList<QByteArray> set = WriteSet("x", {1000, 1000, 1000});
        RecordingView view;
        view.onEffect = [&](const QString& effect) {
            if (effect != "progress 33")
                return;
            if (change == "shrink")
                QFile::resize(Piece("x", 2), 10);
            if (change == "grow")
                QFile::resize(Piece("x", 2), 2000);
            if (change == "remove")
                QFile::remove(Piece("x", 2));
            if (change == "append")
                TestFiles::Write(Piece("x", 4), "late");
        };

        Join(view, Piece("x", 1), dest);

        QCOMPARE(view.Outcomes(),
                 QStringList{outcome.replace("<2>", Piece("x", 2)).replace("<x>", dest + "x")});
        QCOMPARE(TestFiles::Read(dest + "x"), Concat(set, joined));
    }

    void pieceHoldingLessThanItsSizeEndsInTheErrorMessage() {
        // Sysfs reports a page as the size of a file that holds a few bytes.
        const QString sysfsFile = "/sys/kernel/mm/transparent_hugepage/enabled";
        if (QFileInfo(sysfsFile).size() <= TestFiles::Read(sysfsFile).size())
            QSKIP("no sysfs file that reads shorter than its size");
        // Of a page's size each, as sysfs reports its file, so that the set has a split's shape.
        const QList<QByteArray> set = WriteSet("x", QList<qint64>(3, 4096));
        QVERIFY(QFile::remove(Piece("x", 2)));
        QVERIFY(QFile::link(sysfsFile, Piece("x", 2)));

        RecordingView view;
        Join(view, Piece("x", 1), dest);

        // The joined file holds the first piece and what the second gave before it ended.
        const QByteArray joined = TestFiles::Read(dest + "x");
        QCOMPARE(view.Outcomes(),
                 QStringList{"failed read " + Piece("x", 2) +
                             ": the piece ended before its size, " + dest + "x holds " +
                             QString::number(joined.size()) + " of 12288"});
        QVERIFY(joined.size() > set[0].size());
        QCOMPARE(joined.left(set[0].size()), set[0]);
    }

    // The kernel's copy takes positions of its own, which must hold past 4 GiB as the blocks' do.
    void joinsAcrossTheFourGiBBoundary_data() {
        QTest::addColumn<CopyMethod>("method");
        QTest::newRow("blocks") << CopyMethod::Blocks;
        QTest::newRow("kernel") << CopyMethod::Kernel;
    }
    void joinsAcrossTheFourGiBBoundary() {
        QFETCH(CopyMethod, method);
        const qint64 fourGiB = 1LL << 32;
        const qint64 firstSize = fourGiB / 2 + 5000;
        const qint64 secondSize = fourGiB / 2 + 3000;
        const qint64 joinedSize = firstSize + secondSize;
        if (QStorageInfo(dir.path()).bytesAvailable() < joinedSize + (1LL << 30))
            QSKIP("not enough free disk space for a joined file above 4 GiB");
        const QByteArray marker = "MARKER-0123456789";
        // Piece 2's second marker straddles the 4 GiB position of the joined file.
        const QList<qint64> firstOffsets{0, firstSize - marker.size()};
        const QList<qint64> secondOffsets{0, fourGiB - firstSize - 4, secondSize - marker.size()};
        const auto removeBigFiles = qScopeGuard([this] {
            QFile::remove(Piece("big", 1));
            QFile::remove(Piece("big", 2));
            QFile::remove(dest + "big");
        });
        TestFiles::WriteSparse(Piece("big", 1), firstSize, firstOffsets, marker);
        TestFiles::WriteSparse(Piece("big", 2), secondSize, secondOffsets, marker);

        RecordingView view;
        Join(view, Piece("big", 1), dest, method);

        QCOMPARE(view.Outcomes(), QStringList{"done"});
        QCOMPARE(QFileInfo(dest + "big").size(), joinedSize);
        QFile joined(dest + "big");
        QVERIFY(joined.open(QIODevice::ReadOnly));
        QList<qint64> offsets = firstOffsets;
        for (qint64 offset : secondOffsets)
            offsets << firstSize + offset;
        for (qint64 offset : offsets) {
            QVERIFY(joined.seek(offset));
            QCOMPARE(joined.read(marker.size()), marker);
        }
        QVERIFY(joined.seek(fourGiB + 100));
        QCOMPARE(joined.read(16), QByteArray(16, '\0'));
    }

    void splitAndJoinRunTogether() {
        const QString source = dir.filePath("split-me.bin");
        const QByteArray bytes = TestFiles::Pattern(3 * 1024 * 1024, 5);
        TestFiles::Write(source, bytes);
        const QString splitFolder = NewFolder();
        const QList<QByteArray> set = WriteSet("x", QList<qint64>(48, 64 * 1024));

        // Each worker waits at its half-way mark for the other, so both really run at once.
        QSemaphore splitHalfway;
        QSemaphore joinHalfway;
        std::atomic<bool> splitMet = false;
        std::atomic<bool> joinMet = false;
        RecordingView splitView;
        RecordingView joinView;
        splitView.onEffect = [&](const QString& effect) {
            if (effect == "progress 50") {
                splitHalfway.release();
                splitMet = joinHalfway.tryAcquire(1, 30000);
            }
        };
        joinView.onEffect = [&](const QString& effect) {
            if (effect == "progress 50") {
                joinHalfway.release();
                joinMet = splitHalfway.tryAcquire(1, 30000);
            }
        };

        splitJob.cancel = false;
        joinJob.cancel = false;
        QVERIFY(StartSplitWorker(
            TSplitJob{QFile::encodeName(source), QFile::encodeName(splitFolder), 64 * 1024},
            splitJob, splitView));
        QVERIFY(StartJoinWorker(TJoinJob{QFile::encodeName(Piece("x", 1)), QFile::encodeName(dest)},
                                joinJob, joinView));
        QTRY_VERIFY_WITH_TIMEOUT(!splitJob.running && !joinJob.running, 120000);

        QVERIFY(splitMet && joinMet);
        QCOMPARE(splitView.Outcomes(), QStringList{"done"});
        QCOMPARE(joinView.Outcomes(), QStringList{"done"});
        QByteArray splitPieces;
        for (qint64 n = 1; n <= 48; ++n)
            splitPieces += TestFiles::Read(QFile::decodeName(
                PieceFileName(QFile::encodeName(splitFolder), QFile::encodeName(source), n)));
        QCOMPARE(splitPieces, bytes);
        QCOMPARE(TestFiles::Read(dest + "x"), Concat(set, set.size()));
    }
};

int main(int argc, char* argv[]) {
    if (argc == 7 && qstrcmp(argv[1], "--join-with-signals") == 0) {
        QList<int> arriving;
        for (const QByteArray& number : QByteArray(argv[5]).split(','))
            arriving << number.toInt();
        return JoinWithSignalsAtTheCopy(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]),
                                        QFile::decodeName(argv[4]), arriving,
                                        qstrcmp(argv[6], "last bytes") == 0);
    }
    QCoreApplication app(argc, argv);
    TestJoinWorker test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_JoinWorker.moc"
