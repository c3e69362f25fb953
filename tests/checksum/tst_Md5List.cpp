#include "checksum/Md5List.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QtTest>
#include <sys/stat.h>

namespace {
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
        QTest::newRow("blanks") << QByteArray("my file  2.bin");
        QTest::newRow("backslash") << QByteArray("a\\b");
        QTest::newRow("line break") << QByteArray("two\nlines");
    }
    void md5sumChecksWhatIsWritten() {
        QFETCH(QByteArray, name);
        QTemporaryDir dir;
        const QByteArray file = QFile::encodeName(dir.path()) + "/" + name;
        TestFiles::Write(QFile::decodeName(file), TestFiles::Pattern(5000));
        const ChildProcess::Result sum =
            ChildProcess::Run("md5sum", {QFile::decodeName(name)}, dir.path());
        QCOMPARE(sum.status, 0);
        const auto entry = ParseMd5List(sum.out);
        QVERIFY(entry);
        QCOMPARE(entry->name, name);

        QCOMPARE(Md5ListLine(entry->digest, name), sum.out);
        TestFiles::Write(dir.filePath("list.md5"), Md5ListLine(entry->digest, name));
        QCOMPARE(ChildProcess::Run("md5sum", {"--status", "-c", "list.md5"}, dir.path()).status, 0);
    }

    void readsOnlyOneLineOfItsFormat_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QByteArray>("name"); // empty: refused
        QTest::newRow("text mode")
            << QByteArray("0123456789ABCDEF0123456789abcdef  x\n") << QByteArray("x");
        QTest::newRow("binary mode") << Hex + " *x" << QByteArray("x");
        QTest::newRow("escaped") << "\\" + Hex + "  a\\\\b\\nc\n" << QByteArray("a\\b\nc");
        QTest::newRow("two lines") << Hex + "  x\n" + Hex + "  y\n" << QByteArray();
        // As 'md5sum -c' takes a list whose first line is of this form.
        QTest::newRow("one blank") << Hex + " x\n" << QByteArray("x");
        QTest::newRow("short digest") << Hex.chopped(1) + "  x\n" << QByteArray();
        QTest::newRow("not hex") << "g" + Hex.mid(1) + "  x\n" << QByteArray();
        QTest::newRow("no name") << Hex + "\n" << QByteArray();
        QTest::newRow("bad escape") << "\\" + Hex + "  a\\tb\n" << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void readsOnlyOneLineOfItsFormat() {
        QFETCH(QByteArray, contents);
        QFETCH(QByteArray, name);
        const auto entry = ParseMd5List(contents);
        QCOMPARE(entry.has_value(), !name.isEmpty());
        if (entry) {
            QCOMPARE(entry->name, name);
            QCOMPARE(DigestHex(entry->digest),
                     contents.mid(contents.startsWith('\\') ? 1 : 0, 32).toLower());
        }
    }

    void readingTellsNoListFromABadOne() {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath("x.md5"));
        QVERIFY(std::holds_alternative<NoMd5List>(ReadMd5List(path)));

        TestFiles::Write(dir.filePath("x.md5"), Md5ListLine(Digest(), "x"));
        const auto read = ReadMd5List(path);
        QVERIFY(std::holds_alternative<ListedDigest>(read));
        QCOMPARE(std::get<ListedDigest>(read).digest, Digest());

        TestFiles::Write(dir.filePath("x.md5"), "not a list\n");
        QCOMPARE(std::get<FileFault>(ReadMd5List(path)).reason, FaultReason::ListMalformed);

        QVERIFY(QFile::remove(dir.filePath("x.md5")));
        QVERIFY(QDir().mkdir(dir.filePath("x.md5")));
        QCOMPARE(std::get<FileFault>(ReadMd5List(path)).error, EISDIR);
    }
};

QTEST_GUILESS_MAIN(TestMd5List)
#include "tst_Md5List.moc"
