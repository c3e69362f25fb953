/*
 * Checks the writing and reading of MD5 lists against md5sum itself and against a table of
 * hand-made lines. In the first check a file's digest goes from md5sum's output through the
 * parser, back through the line writer, and then to md5sum -c. The table covers which lines yield
 * entries and which are passed over. The last check reads lists from disk and tells an absent list
 * from one that is too large, malformed, empty or unreadable.
 */
#include "checksum/Md5List.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QtTest>
#include <sys/stat.h>

namespace {
// 32 digits, so 16 bytes, the length of an MD5 digest. It is lower case because DigestHex's result
// is compared with it directly.
const QByteArray Hex = "0123456789abcdef0123456789abcdef";
Md5Digest::Bytes Digest() {
    Md5Digest::Bytes bytes{};
    const QByteArray raw = QByteArray::fromHex(Hex);
    std::copy(raw.begin(), raw.end(), bytes.begin());
    return bytes;
}
} // namespace

class TestMd5List : public QObject {
    Q_OBJECT
private slots:
    // What the list says is what md5sum says of the file, and md5sum -c takes it, whatever the
    // name holds.
    void md5sumChecksWhatIsWritten_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain") << QByteArray("big.iso");
        // The name holds the same two blanks that part digest and name, so the parser must not
        // split at the last pair.
        QTest::newRow("blanks") << QByteArray("my file  2.bin");
        // md5sum doubles the backslash in such a name and starts the line with another one, so a\b
        // is listed as a\\b.
        QTest::newRow("backslash") << QByteArray("a\\b");
        // The break is listed as a backslash and an n, which keeps the entry on one line.
        QTest::newRow("line break") << QByteArray("two\nlines");
    }
    void md5sumChecksWhatIsWritten() {
        QFETCH(QByteArray, name);
        QTemporaryDir dir;
        const QByteArray file = QFile::encodeName(dir.path()) + "/" + name;
        TestFiles::Write(QFile::decodeName(file), TestFiles::Pattern(5000));
        // The name is given bare, with the directory apart, so that md5sum lists the name alone
        // and not its full path.
        const ChildProcess::Result sum =
            ChildProcess::Run("md5sum", {QFile::decodeName(name)}, dir.path());
        QCOMPARE(sum.status, 0);
        const std::vector<ListedDigest> entries = ParseMd5List(sum.out);
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries[0].name, name);

        QCOMPARE(Md5ListLine(entries[0].digest, name), sum.out);
        TestFiles::Write(dir.filePath("list.md5"), Md5ListLine(entries[0].digest, name));
        // With --status md5sum prints nothing, and the exit status alone tells whether the file
        // matched.
        QCOMPARE(ChildProcess::Run("md5sum", {"--status", "-c", "list.md5"}, dir.path()).status, 0);
    }

    // Each line as 'md5sum -c' reads it: the lines of its format, whatever else the list holds.
    void readsTheLinesOfItsFormat_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QByteArrayList>("names"); // of the entries read, in order
        const QByteArray line = Hex + "  x\n";
        QTest::newRow("text mode, digits in both cases")
            << QByteArray("0123456789ABCDEF0123456789abcdef  x\n") << QByteArrayList{"x"};
        QTest::newRow("binary mode, no final line break") << Hex + " *x" << QByteArrayList{"x"};
        QTest::newRow("both forms") << Hex + " *x\n" + Hex + "  y\n" << QByteArrayList{"x", "y"};
        QTest::newRow("escaped") << "\\" + Hex + "  a\\\\b\\nc\n" << QByteArrayList{"a\\b\nc"};
        QTest::newRow("tagged") << "MD5 (x) = " + Hex + "\n" << QByteArrayList{"x"};
        QTest::newRow("blank lines around") << "\n" + line + "\n\n" << QByteArrayList{"x"};
        // Duplicates are kept as separate entries, not merged.
        QTest::newRow("a line twice") << line + line << QByteArrayList{"x", "x"};
        QTest::newRow("carriage returns") << Hex + "  x\r\n" + Hex + "  y\r\n"
                                          << QByteArrayList{"x", "y"};
        // Hex.chopped(1) leaves 31 digits, one too few for a digest, so the line for z yields no
        // entry.
        QTest::newRow("comment and malformed lines passed over")
            << "# made by hand\n" + line + "big.bin: OK\n" + Hex.chopped(1) + "  z\n"
            << QByteArrayList{"x"};
        // As 'md5sum -c' takes a list whose first line is of this form, and then no other.
        QTest::newRow("one blank") << Hex + " x\n" + Hex + "  y\n" << QByteArrayList{"x", " y"};
        // The reverse of the row before: the first line has two blanks, so the later line with one
        // is passed over.
        QTest::newRow("two blanks first") << line + Hex + " y\n" << QByteArrayList{"x"};
        // The g replaces a digit, so the length is still 32 and only the character itself rules
        // the line out.
        QTest::newRow("not hex") << "g" + Hex.mid(1) + "  x\n" << QByteArrayList{};
        QTest::newRow("no name") << Hex + "\n" << QByteArrayList{};
        // A backslash followed by t is no escape of the format, and the whole line is dropped
        // rather than the name taken as it stands.
        QTest::newRow("bad escape") << "\\" + Hex + "  a\\tb\n" << QByteArrayList{};
        QTest::newRow("empty") << QByteArray() << QByteArrayList{};
    }
    void readsTheLinesOfItsFormat() {
        QFETCH(QByteArray, contents);
        QFETCH(QByteArrayList, names);
        const std::vector<ListedDigest> entries = ParseMd5List(contents);
        QByteArrayList read;
        for (const ListedDigest& entry : entries) {
            read << entry.name;
            // Each row that yields entries uses this one digest, the upper-case row included, so
            // one comparison serves them all.
            QCOMPARE(DigestHex(entry.digest), Hex);
        }
        QCOMPARE(read, names);
    }

    void readingTellsNoListFromABadOne() {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath("x.md5"));
        const auto read = [&path](qint64 largest = 1000) { return ReadMd5List(path, largest); };
        QVERIFY(std::holds_alternative<NoMd5List>(read()));

        const QByteArray lines = Md5ListLine(Digest(), "x.001") + Md5ListLine(Digest(), "x");
        TestFiles::Write(dir.filePath("x.md5"), lines);
        QCOMPARE(std::get<std::vector<ListedDigest>>(read()),
                 (std::vector<ListedDigest>{{Digest(), "x.001"}, {Digest(), "x"}}));
        // The two lines take 40 and 36 bytes, 76 together, so a limit of 75 is one byte too small.
        QCOMPARE(std::get<FileFault>(read(lines.size() - 1)).reason, FaultReason::ListTooLarge);

        TestFiles::Write(dir.filePath("x.md5"), "not a list\n");
        QCOMPARE(std::get<FileFault>(read()).reason, FaultReason::ListMalformed);
        // No bytes at all and nothing but blanks and line breaks both count as empty, not as
        // malformed.
        for (const QByteArray& empty : {QByteArray(), QByteArray(" \n\r\n\n")}) {
            TestFiles::Write(dir.filePath("x.md5"), empty);
            QCOMPARE(std::get<FileFault>(read()).reason, FaultReason::ListEmpty);
        }

        // The file has to go first, since mkdir fails where the name is taken.
        QVERIFY(QFile::remove(dir.filePath("x.md5")));
        QVERIFY(QDir().mkdir(dir.filePath("x.md5")));
        // A directory of that name is a fault with the system's error, not an absent list.
        QCOMPARE(std::get<FileFault>(read()).error, EISDIR);
    }
};

QTEST_GUILESS_MAIN(TestMd5List)
#include "tst_Md5List.moc"
