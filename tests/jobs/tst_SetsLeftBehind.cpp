#include "base/CheckedFile.h"
#include "jobs/JoinWorker.h"
#include "jobs/PieceNames.h"
#include "jobs/Progress.h"
#include "jobs/RecordingView.h"
#include "jobs/SplitWorker.h"
#include "support/TestFiles.h"

#include <QRegularExpression>
#include <QtTest>
#include <cerrno>
#include <functional>

// A split into a folder that holds what an earlier split left, then a join of the set there: no
// set mixed from two splits passes as whole, and the split never harms its own file.

namespace {

JobControl splitJob;
JobControl joinJob;

// Cancels the split as a user would: as a piece is about to be written, or once the split has
// copied some bytes.
class StoppingView : public RecordingView {
public:
    QByteArray cancelAtPiece;
    qint64 cancelAtBytes = -1;

    void ShowCreatingFile(const QByteArray& path) override {
        RecordingView::ShowCreatingFile(path);
        if (path == cancelAtPiece)
            splitJob.cancel = true;
    }
    void ShowBytes(const JobProgress& progress) override {
        RecordingView::ShowBytes(progress);
        if (cancelAtBytes >= 0 && progress.done > cancelAtBytes)
            splitJob.cancel = true;
    }
};

int RefusedLock(int, int) {
    errno = ENOLCK;
    return -1;
}

// What a row does in the folder before the new split, and to the view that watches it.
struct Scene {
    QString folder; // where the file, the earlier pieces and the new ones lie
    QString source; // the file split, beside its pieces
    StoppingView view;
    QString Piece(qint64 k) const {
        return QFile::decodeName(
            PieceFileName(QFile::encodeName(folder), QFile::encodeName(source), k));
    }
};
using SetUp = std::function<void(Scene&)>;

// Every regular file of the folder and its bytes; links are followed.
QMap<QString, QByteArray> Contents(const QString& folder) {
    QMap<QString, QByteArray> contents;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        contents[entry.fileName()] = TestFiles::Read(entry.filePath());
    return contents;
}

const QByteArray EarlierBytes = TestFiles::Pattern(40000, 5);
const QByteArray NewBytes = TestFiles::Pattern(40000, 9);

} // namespace
Q_DECLARE_METATYPE(SetUp)

class TestSetsLeftBehind : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int scenes = 0;

    static void Split(const Scene& scene, qint64 chunk, RecordingView& view) {
        splitJob.cancel = false;
        SplitWorker(TSplitJob{QFile::encodeName(scene.source), QFile::encodeName(scene.folder),
                              chunk, CopyMethod::Blocks},
                    splitJob, view);
    }
    static QString Join(const Scene& scene, const QString& into, bool anySizes) {
        RecordingView view;
        joinJob.cancel = false;
        JoinWorker(TJoinJob{QFile::encodeName(scene.Piece(1)), QFile::encodeName(into),
                            CopyMethod::Blocks, anySizes},
                   joinJob, view);
        return view.Outcomes().join(" | ");
    }
    // <k> stands for piece k's path, <x> for the file split, <list> for the set's checksum list.
    static QString Paths(QString text, const Scene& scene) {
        static const QRegularExpression piece("<(\\d+)>");
        for (auto match = piece.match(text); match.hasMatch(); match = piece.match(text))
            text.replace(match.captured(0), scene.Piece(match.captured(1).toLongLong()));
        return text.replace("<x>", scene.source)
            .replace("<list>", scene.Piece(1).chopped(4) + ".md5");
    }

private slots:
    void initTestCase() { SetProgressIntervalForTesting(0); }
    void cleanup() { SetLockCallForTesting(nullptr); }

    void mixedSetsAreNeverJoinedAsWhole_data() {
        QTest::addColumn<qint64>("earlierChunk"); // the earlier split of EarlierBytes; 0: none
        QTest::addColumn<SetUp>("setUp");
        QTest::addColumn<qint64>("chunk");  // the new split of NewBytes
        QTest::addColumn<int>("newPieces"); // written whole by the new split
        QTest::addColumn<int>("cutShort");  // the piece that it left short; 0: none
        QTest::addColumn<QString>("split");
        // The list that the split, which keeps none, began: removed once it has finished; left
        // empty when it was stopped, so that no join takes the pieces for a finished set.
        QTest::addColumn<bool>("listLeft");
        QTest::addColumn<QString>("join");     // empty: no join tried
        QTest::addColumn<QString>("anySizes"); // the same join, of any sizes; empty: not tried

        const SetUp nothing = [](Scene&) {};
        const QString unfinished = "failed <list>: it is empty, as a split that did not finish "
                                   "leaves it";
        QTest::newRow("cancelled re-split, a short piece in the middle")
            << 10000LL << SetUp([](Scene& s) { s.view.cancelAtBytes = 20000; }) << 10000LL << 2 << 3
            << "cancelled, cut short <3>, unlisted <4> to <4>" << true << unfinished << unfinished;
        QTest::newRow("cancelled re-split, an empty piece in the middle")
            << 10000LL
            << SetUp([](Scene& s) { s.view.cancelAtPiece = QFile::encodeName(s.Piece(3)); })
            << 10000LL << 2 << 3 << "cancelled, cut short <3>, unlisted <4> to <4>" << true
            << unfinished << "";
        QTest::newRow("re-split at a larger size over a smaller one")
            << 5000LL << nothing << 15000LL << 3 << 0 << "done, left <4> to <8>" << false
            << "failed read <3>: it holds 10000 bytes, while the first piece holds 15000; a split "
               "makes pieces of one size and a last one no larger"
            << "done";
        QTest::newRow("cancelled re-split at a smaller size, between two pieces")
            << 10000LL << SetUp([](Scene& s) {
                   s.view.onEffect = [](const QString& effect) {
                       // After the second piece of 5000 bytes: 10000 of 40000.
                       if (effect == "progress 25")
                           splitJob.cancel = true;
                   };
               })
            << 5000LL << 2 << 0 << "cancelled, unlisted <3> to <4>" << true << unfinished
            << unfinished;
        QTest::newRow("stale piece beyond a gap") << 3000LL << SetUp([](Scene& s) {
            for (int k = 1; k <= 14; ++k)
                if (k != 12)
                    QVERIFY(QFile::remove(s.Piece(k)));
        }) << 10000LL << 4 << 0 << "done, beyond a gap <12> to <12>"
                                                  << false
                                                  << "failed open <5>: missing, while "
                                                     "source.0012 is there"
                                                  << "";
        QTest::newRow("symbolic link to the file, locks refused") << 0LL << SetUp([](Scene& s) {
            QVERIFY(QFile::link(s.source, s.Piece(2)));
            SetLockCallForTesting(RefusedLock);
        }) << 10000LL << 0 << 0 << "failed create <2>: it is the file being split"
                                                                  << false << ""
                                                                  << "";
        QTest::newRow("hard link to the file, locks refused") << 0LL << SetUp([](Scene& s) {
            QCOMPARE(::link(QFile::encodeName(s.source).constData(),
                            QFile::encodeName(s.Piece(3)).constData()),
                     0);
            SetLockCallForTesting(RefusedLock);
        }) << 10000LL << 0 << 0 << "failed create <3>: it is the file being split"
                                                              << false << ""
                                                              << "";
        QTest::newRow("hard link to the file, locks working") << 0LL << SetUp([](Scene& s) {
            QCOMPARE(::link(QFile::encodeName(s.source).constData(),
                            QFile::encodeName(s.Piece(3)).constData()),
                     0);
        }) << 10000LL << 0 << 0 << "failed create <3>: it is the file being split"
                                                              << false << ""
                                                              << "";
        // A cancel while it waits would end a split that retried; a missing folder is not
        // waited for.
        QTest::newRow("missing folder fails at once") << 0LL << SetUp([](Scene& s) {
            s.folder += "gone/";
            s.view.cancelAtPiece = QFile::encodeName(s.Piece(1));
        }) << 10000LL << 0 << 0 << "failed create <list>: No such file or directory"
                                                      << false << ""
                                                      << "";
    }
    void mixedSetsAreNeverJoinedAsWhole() {
        QFETCH(qint64, earlierChunk);
        QFETCH(SetUp, setUp);
        QFETCH(qint64, chunk);
        QFETCH(int, newPieces);
        QFETCH(int, cutShort);
        QFETCH(QString, split);
        QFETCH(bool, listLeft);
        QFETCH(QString, join);
        QFETCH(QString, anySizes);
        Scene scene;
        scene.folder = dir.path() + "/scene" + QString::number(++scenes) + "/";
        QVERIFY(QDir().mkpath(scene.folder));
        scene.source = scene.folder + "source";
        if (earlierChunk > 0) {
            TestFiles::Write(scene.source, EarlierBytes);
            RecordingView earlier;
            Split(scene, earlierChunk, earlier);
            QCOMPARE(earlier.Outcomes(), QStringList{"done"});
        }
        TestFiles::Write(scene.source, NewBytes);
        setUp(scene);
        if (QTest::currentTestFailed())
            return;

        Split(scene, chunk, scene.view);

        QCOMPARE(scene.view.Outcomes(), QStringList{Paths(split, scene)});
        // The file split as it was, under any name that leads to it; whole new pieces, the one
        // cut short holding the start of its bytes, and the earlier split's pieces as they were.
        QCOMPARE(TestFiles::Read(scene.source), NewBytes);
        const auto source = IdentityOf(QFile::encodeName(scene.source));
        const QMap<QString, QByteArray> afterSplit = Contents(scene.folder);
        QCOMPARE(afterSplit.contains("source.md5"), listLeft);
        for (auto [name, bytes] : afterSplit.asKeyValueRange()) {
            if (name == "source.md5") {
                QCOMPARE(bytes, QByteArray());
                continue;
            }
            if (IdentityOf(QFile::encodeName(scene.folder + name)) == source) {
                QCOMPARE(bytes, NewBytes);
                continue;
            }
            const qint64 k = QFileInfo(name).suffix().mid(2).toLongLong();
            if (k <= newPieces)
                QCOMPARE(bytes, NewBytes.mid((k - 1) * chunk, chunk));
            else if (k == cutShort)
                QCOMPARE(bytes, NewBytes.mid((k - 1) * chunk, bytes.size()));
            else
                QCOMPARE(bytes, EarlierBytes.mid((k - 1) * earlierChunk, earlierChunk));
        }
        if (join.isEmpty())
            return;

        // Into the folder of the pieces, where the file of the joined name is the original.
        QCOMPARE(Join(scene, scene.folder, false), Paths(join, scene));
        QCOMPARE(Contents(scene.folder), afterSplit);
        if (anySizes.isEmpty())
            return;
        const QString elsewhere = scene.folder + "any/";
        QVERIFY(QDir().mkpath(elsewhere));
        QCOMPARE(Join(scene, elsewhere, true), Paths(anySizes, scene));
        if (anySizes != "done")
            return;
        QByteArray whole;
        for (qint64 k = 1; afterSplit.contains(QFileInfo(scene.Piece(k)).fileName()); ++k)
            whole += afterSplit[QFileInfo(scene.Piece(k)).fileName()];
        QCOMPARE(TestFiles::Read(elsewhere + "source"), whole);
    }
};

QTEST_GUILESS_MAIN(TestSetsLeftBehind)
#include "tst_SetsLeftBehind.moc"
