/*
 * Tests `WindowFiles` by reading temporary files in windows of 4096 bytes. The first test reads
 * four files in turn, window after window, and holds this process's open descriptors, counted
 * through /proc/self/fd, against the number the object may keep. The second shortens a file
 * between two reads and expects a `FileIoError`, both with the file kept open and without.
 */
#include "recovery/SliceReader.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// How many of this process's descriptors lead into `folder`.
int OpenInto(const QString& folder) {
    // The links in /proc hold resolved paths, hence the canonical path; the closing slash keeps
    // /tmp/a from matching files in /tmp/ab.
    const QByteArray start = QFile::encodeName(QDir(folder).canonicalPath()) + "/";
    int open = 0;
    for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System)) {
        char target[4096];
        const ssize_t length =
            ::readlink(QFile::encodeName("/proc/self/fd/" + fd).constData(), target, sizeof target);
        // readlink adds no terminating zero, so the length bounds the text; it is -1 for a
        // descriptor closed since the listing, such as the listing's own.
        if (length > 0 && QByteArray(target, length).startsWith(start))
            ++open;
    }
    return open;
}

} // namespace

// The files that recovery reads a window at a time stay open from one window to the next, as
// many as it may keep, and a file that changes between windows is caught either way.
class TestSliceReader : public QObject {
    Q_OBJECT
private slots:
    void windowsReadEveryFileWithinTheFilesKeptOpen_data() {
        QTest::addColumn<int>("keptOpen");
        QTest::newRow("none kept") << 0;
        QTest::newRow("some kept") << 2;
        QTest::newRow("all kept") << 8;
    }
    void windowsReadEveryFileWithinTheFilesKeptOpen() {
        QFETCH(int, keptOpen);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        constexpr int Files = 4;
        constexpr qint64 Window = 4096;
        QList<QByteArray> bytes;
        for (int i = 0; i < Files; ++i) {
            // 12188 bytes: the third window, at 8192, holds the last 3996 and runs 100 past the
            // end.
            bytes << TestFiles::Pattern(3 * Window - 100, quint32(i + 1));
            TestFiles::Write(dir.filePath(QString::number(i)), bytes.last());
        }
        WindowFiles files{std::size_t(keptOpen)};
        QList<QByteArray> read(Files);
        std::vector<char> buffer(Window);
        for (qint64 at = 0; at < 3 * Window; at += Window)
            for (int i = 0; i < Files; ++i) {
                const qint64 count = BytesInWindow(bytes[i].size(), 0, at, Window);
                files.ReadWindow(QFile::encodeName(dir.filePath(QString::number(i))),
                                 bytes[i].size(), at, count, buffer.data(), Window);
                // The whole buffer is taken, not just `count` bytes, so the zeros after the file's
                // end are compared too.
                read[i] += QByteArray(buffer.data(), Window);
                QVERIFY(OpenInto(dir.path()) <= std::min(keptOpen, Files) + 1);
            }
        // The last file read stays open beyond the kept ones if there was no room for it: 0 kept
        // leaves 1 open, 2 leave 3, 8 leave 4.
        QCOMPARE(OpenInto(dir.path()), std::min(keptOpen, Files) + (keptOpen < Files ? 1 : 0));
        for (int i = 0; i < Files; ++i)
            QCOMPARE(read[i], bytes[i] + QByteArray(100, '\0'));
    }

    void aFileCutShortBetweenWindowsHasChanged_data() {
        QTest::addColumn<int>("keptOpen");
        QTest::newRow("kept open") << 1;
        QTest::newRow("opened for each read") << 0;
    }
    void aFileCutShortBetweenWindowsHasChanged() {
        QFETCH(int, keptOpen);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("piece");
        TestFiles::Write(path, TestFiles::Pattern(8192, 7));
        WindowFiles files{std::size_t(keptOpen)};
        std::vector<char> buffer(4096);
        files.ReadWindow(QFile::encodeName(path), 8192, 0, 4096, buffer.data(), 4096);
        // The file now ends 1904 bytes into the second window, while the caller still passes the
        // old size of 8192.
        QVERIFY(QFile::resize(path, 6000));
        try {
            files.ReadWindow(QFile::encodeName(path), 8192, 4096, 4096, buffer.data(), 4096);
            QFAIL("a file cut short was read as it was");
        } catch (const FileIoError& error) {
            QCOMPARE(error.Fault(), FileFault::Own(FileStep::Read, QFile::encodeName(path),
                                                   FaultReason::PieceChanged));
        }
    }
};

QTEST_GUILESS_MAIN(TestSliceReader)
#include "tst_SliceReader.moc"
