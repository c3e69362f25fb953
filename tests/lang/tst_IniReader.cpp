/*
 * Feeds FindIniText whole ini files as bytes, one per table row, and checks the text it finds for
 * a key in the section Language. The rows pin down how sections, keys, quotes, comments and line
 * ends are read, which encodings are recognised and how an overlong text is cut. One test function
 * runs all rows, so a new rule needs only a new row.
 */
#include "lang/IniReader.h"
#include "support/TestFiles.h"

#include <QStringEncoder>
#include <QtTest>

namespace {

// QStringEncoder puts the byte order mark in front of its first output, so the result looks like a
// file saved with a BOM.
QByteArray WithBom(QStringConverter::Encoding encoding, const QString& text) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

} // namespace

class TestIniReader : public QObject {
    Q_OBJECT
private slots:
    void rules_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("key");
        // False when the key has no entry, which differs from an entry with an empty text.
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("text");

        const QString umlauts = QString::fromUtf8("Größe: äöü ß");
        const QString chinese = QString::fromUtf8("分割");
        const QString entry = QString::fromUtf8("[Language]\r\nCMD_SPLIT=Größe: äöü ß\r\n");

        QTest::newRow("plain entry")
            << QByteArray("[Language]\nCMD_SPLIT=Teilen\n") << "CMD_SPLIT" << true << "Teilen";
        QTest::newRow("section name in any case")
            << QByteArray("[lAnGuAgE]\nCMD_SPLIT=x\n") << "CMD_SPLIT" << true << "x";
        QTest::newRow("key in any case")
            << QByteArray("[Language]\ncmd_Split=x\n") << "CMD_SPLIT" << true << "x";
        // Case is ignored for ASCII letters only, so É and é make two different keys.
        QTest::newRow("non-ASCII letters keep their case")
            << QString::fromUtf8("[Language]\nKÉY=x\n").toUtf8() << QString::fromUtf8("kéy")
            << false << "";
        // The prepend puts the section line in front, which leaves the blanks at the start of the
        // entry's own line.
        QTest::newRow("blanks around key and text dropped")
            << QByteArray(" \t CMD_SPLIT \t=  Teilen  \t\n").prepend("[Language]\n") << "CMD_SPLIT"
            << true << "Teilen";
        QTest::newRow("blanks inside the brackets and after them")
            << QByteArray("  [ Language ] trailing\nCMD_SPLIT=x\n") << "CMD_SPLIT" << true << "x";
        QTest::newRow("double quotes dropped, blanks inside kept")
            << QByteArray("[Language]\nCMD_SPLIT= \"  Teilen \" \n") << "CMD_SPLIT" << true
            << "  Teilen ";
        QTest::newRow("single quotes dropped")
            << QByteArray("[Language]\nCMD_SPLIT='Teilen'\n") << "CMD_SPLIT" << true << "Teilen";
        QTest::newRow("only one pair of quotes dropped")
            << QByteArray("[Language]\nCMD_SPLIT=\"\"x\"\"\n") << "CMD_SPLIT" << true << "\"x\"";
        QTest::newRow("unmatched quotes kept")
            << QByteArray("[Language]\nCMD_SPLIT=\"x'\n") << "CMD_SPLIT" << true << "\"x'";
        // A single character cannot be both the opening and the closing quote, so nothing is
        // removed.
        QTest::newRow("lone quote kept")
            << QByteArray("[Language]\nCMD_SPLIT=\"\n") << "CMD_SPLIT" << true << "\"";
        QTest::newRow("quotes inside the text kept")
            << QByteArray("[Language]\nCMD_SPLIT=Say \"hi\"\n") << "CMD_SPLIT" << true
            << "Say \"hi\"";
        QTest::newRow("comment lines skipped")
            << QByteArray("[Language]\n;CMD_SPLIT=no\n   ; CMD_SPLIT=no\nCMD_SPLIT=yes\n")
            << "CMD_SPLIT" << true << "yes";
        QTest::newRow("semicolon inside a text kept")
            << QByteArray("[Language]\nCMD_SPLIT=a ; b\n") << "CMD_SPLIT" << true << "a ; b";
        QTest::newRow("equals sign inside a text kept")
            << QByteArray("[Language]\nCMD_SPLIT=a=b\n") << "CMD_SPLIT" << true << "a=b";
        QTest::newRow("first entry of a key wins")
            << QByteArray("[Language]\nCMD_SPLIT=first\ncmd_split=second\n") << "CMD_SPLIT" << true
            << "first";
        QTest::newRow("only the first section of the name is read")
            << QByteArray("[Language]\nCMD_JOIN=j\n[Language]\nCMD_SPLIT=x\n") << "CMD_SPLIT"
            << false << "";
        // The key stands before any section, in Other and in Languages, which merely begins with
        // the wanted name; none of these counts.
        QTest::newRow("other sections ignored")
            << QByteArray("CMD_SPLIT=a\n[Other]\nCMD_SPLIT=b\n[Language]\nCMD_JOIN=c\n"
                          "[Languages]\nCMD_SPLIT=d\n")
            << "CMD_SPLIT" << false << "";
        QTest::newRow("section found after others")
            << QByteArray("[Other]\nCMD_SPLIT=b\n[Language]\nCMD_SPLIT=x\n") << "CMD_SPLIT" << true
            << "x";
        // A line without an equals sign, a header without its closing bracket and control
        // characters are passed over, and the broken header does not end the section.
        QTest::newRow("lines of neither kind skipped")
            << QByteArray("[Language]\nCMD_SPLIT\n[broken header\n\x01\x02\nCMD_SPLIT=x\n")
            << "CMD_SPLIT" << true << "x";
        // The first entry counts even though it is empty; the search does not go on to the later
        // one.
        QTest::newRow("empty entry gives the empty text")
            << QByteArray("[Language]\nCMD_SPLIT=\nCMD_SPLIT=later\n") << "CMD_SPLIT" << true << "";
        QTest::newRow("blanks-only entry gives the empty text")
            << QByteArray("[Language]\nCMD_SPLIT= \t \n") << "CMD_SPLIT" << true << "";
        QTest::newRow("no section at all")
            << QByteArray("CMD_SPLIT=x\n") << "CMD_SPLIT" << false << "";
        QTest::newRow("empty contents") << QByteArray() << "CMD_SPLIT" << false << "";
        QTest::newRow("lines ended by CR alone, no final line end")
            << QByteArray("[Language]\rCMD_JOIN=j\rCMD_SPLIT=x") << "CMD_SPLIT" << true << "x";
        QTest::newRow("UTF-8 without BOM") << entry.toUtf8() << "CMD_SPLIT" << true << umlauts;
        QTest::newRow("UTF-8 with BOM")
            << WithBom(QStringConverter::Utf8, entry) << "CMD_SPLIT" << true << umlauts;
        QTest::newRow("UTF-16 LE with BOM")
            << WithBom(QStringConverter::Utf16LE, entry) << "CMD_SPLIT" << true << umlauts;
        QTest::newRow("UTF-16 BE with BOM")
            << WithBom(QStringConverter::Utf16BE, entry) << "CMD_SPLIT" << true << umlauts;
        // The extra byte is half a UTF-16 unit and must not disturb the text before it.
        QTest::newRow("UTF-16 with a dangling last byte")
            << WithBom(QStringConverter::Utf16LE, "[Language]\nCMD_SPLIT=" + chinese + "\n") + 'x'
            << "CMD_SPLIT" << true << chinese;

        // Base64 turns 3000 bytes into 4000 characters without blanks, quotes or padding, so
        // trimming cannot alter the text and only the length limit acts on it.
        const QString letters = QString::fromLatin1(TestFiles::Pattern(3000).toBase64().left(3000));
        QTest::newRow("3000 characters cut to 2047")
            << ("[Language]\nCMD_SPLIT=" + letters + "\n").toUtf8() << "CMD_SPLIT" << true
            << letters.left(2047);
        QTest::newRow("2047 characters kept whole")
            << ("[Language]\nCMD_SPLIT=" + letters.left(2047)).toUtf8() << "CMD_SPLIT" << true
            << letters.left(2047);
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 code units
        // 2046 letters and the two units of the emoji make 2048, one over the limit. A cut at 2047
        // would keep half of the surrogate pair, so the whole character goes.
        QTest::newRow("cut never splits a character")
            << ("[Language]\nCMD_SPLIT=" + letters.left(2046) + emoji).toUtf8() << "CMD_SPLIT"
            << true << letters.left(2046);
        QTest::newRow("binary garbage")
            << TestFiles::Pattern(1 << 16, 7) << "CMD_SPLIT" << false << "";
        // The line feed ends whatever line the garbage left open, so the section header starts on
        // a line of its own.
        QTest::newRow("entry after binary garbage")
            << TestFiles::Pattern(1 << 16, 7) + "\n[Language]\nCMD_SPLIT=x\n"
            << "CMD_SPLIT" << true << "x";
    }
    void rules() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, text);
        const std::optional<QString> result = FindIniText(contents, u"Language", key);
        // The text is compared only when an entry was found, since an empty optional must not be
        // dereferenced.
        QCOMPARE(result.has_value(), found);
        if (found)
            QCOMPARE(*result, text);
    }
};

QTEST_GUILESS_MAIN(TestIniReader)
#include "tst_IniReader.moc"
