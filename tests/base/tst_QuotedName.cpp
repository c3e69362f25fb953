/*
 * Compares the two quoting functions with what coreutils prints for the same name in the same
 * locale. One table of awkward names feeds both tests: ls shows the form that is always quoted,
 * and an error message of md5sum shows the form quoted only where needed. The locale is set for
 * the child through LC_ALL and for this process through setlocale, and the two must agree.
 */
#include "base/QuotedName.h"
#include "support/ChildProcess.h"

#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <fcntl.h>
#include <unistd.h>

// Names in messages must read as coreutils' own messages read them: each name is made a file,
// and ls, in the same locale, shows how coreutils quotes it.
class TestQuotedName : public QObject {
    Q_OBJECT

    // Each name, those of `more` included, in each locale, as rows of a table.
    static void NamesInLocales(const QList<QByteArray>& more = {}) {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("name");
        const QList<QByteArray> names{"plain",
                                      "with space",
                                      "back\\slash",
                                      "dq\"x",
                                      "a$b",
                                      "it's",
                                      "it's $5",
                                      "no\nsuch",
                                      "two\n\n",
                                      "tab\there",
                                      "\r",
                                      "\x1b[31mred",
                                      "bad\xffname",
                                      "\x7f",
                                      "caf\xc3\xa9",
                                      "cut\xc3",
                                      "#hash",
                                      "mid#hash's",
                                      "~home's",
                                      "x'\ny",
                                      "\x01"
                                      "2",
                                      "-dash",
                                      "a@b's",
                                      "\xe2\x80\xae"
                                      "rtl"};
        // Each name is a row once per locale, as bytes above 0x7f may be printable in one and not
        // in the other. Percent encoding keeps the row titles readable.
        for (const QByteArray locale : {"C", "C.UTF-8"})
            for (const QByteArray& name : names + more)
                QTest::addRow("%s %s", locale.constData(), name.toPercentEncoding().constData())
                    << locale << name;
    }

private slots:
    void quotesAsCoreutilsDo_data() { NamesInLocales(); }
    void quotesAsCoreutilsDo() {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, name);
        QTemporaryDir dir;
        // The name is joined as raw bytes and opened with the system call, because a trip through
        // QString could change bytes that are not valid UTF-8.
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", QString::fromLatin1(locale));
        // The folder holds this one file, so the output is its quoted name and one newline.
        const ChildProcess::Result ls = ChildProcess::Run(
            "ls", {"-1", "--quoting-style=shell-escape-always"}, dir.path(), environment);
        QCOMPARE(ls.status, 0);
        QByteArray theirs = ls.out;
        QVERIFY(theirs.endsWith('\n'));
        theirs.chop(1);

        // The locale belongs to the whole process. It goes back to "C" before the comparison,
        // since a failing QCOMPARE returns at once.
        QVERIFY(std::setlocale(LC_ALL, locale.constData()) != nullptr);
        const QByteArray ours = QuotedName(name);
        std::setlocale(LC_ALL, "C");
        QCOMPARE(ours, theirs);
    }

    // md5sum, as most of coreutils before a colon, quotes a name only where it needs quotes.
    void quotesWhereNeededAsMd5sumDoes_data() {
        // An empty name and one with a slash cannot be made as files in the folder, but here no
        // file is needed: md5sum only has to fail.
        NamesInLocales({"a:b", "", "{", "x{y}", "x#y~", "=", "%+,-./@]_", "a/b c"});
    }
    void quotesWhereNeededAsMd5sumDoes() {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, name);
        QTemporaryDir dir;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", QString::fromLatin1(locale));
        // The name as the only argument of md5sum, whatever its bytes: each byte as \xHH.
        QByteArray escaped;
        // The name "a:b" becomes \x61\x3a\x62, plain ASCII that passes unchanged through QString
        // and the environment.
        for (const char byte : name)
            escaped += "\\x" + QByteArray(1, byte).toHex();
        environment.insert("NAME", QString::fromLatin1(escaped));
        // The shell drops trailing newlines from $(...), which would cut "two\n\n" short. The
        // added x shields them, and ${n%x} takes it off again.
        const ChildProcess::Result md5sum = ChildProcess::Run(
            "bash", {"-c", "n=$(printf %b \"$NAME\"; echo x); md5sum -- \"${n%x}\""}, dir.path(),
            environment);
        // The folder is empty, so md5sum must fail; the message it then prints is what the test is
        // after.
        QCOMPARE(md5sum.status, 1);
        const QByteArray prefix = "md5sum: ";
        const QByteArray suffix = ": No such file or directory\n";
        QVERIFY2(md5sum.err.startsWith(prefix) && md5sum.err.endsWith(suffix), md5sum.err);
        // What stands between the two is the name as md5sum writes it: "md5sum: plain: No such
        // file or directory" leaves "plain".
        const QByteArray theirs = md5sum.err.sliced(prefix.size()).chopped(suffix.size());

        QVERIFY(std::setlocale(LC_ALL, locale.constData()) != nullptr);
        const QByteArray ours = QuotedNameWhereNeeded(name);
        std::setlocale(LC_ALL, "C");
        QCOMPARE(ours, theirs);
    }
};

QTEST_GUILESS_MAIN(TestQuotedName)
#include "tst_QuotedName.moc"
