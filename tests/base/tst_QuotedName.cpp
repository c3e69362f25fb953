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

private slots:
    void quotesAsCoreutilsDo_data() {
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
        for (const QByteArray locale : {"C", "C.UTF-8"})
            for (const QByteArray& name : names)
                QTest::addRow("%s %s", locale.constData(), name.toPercentEncoding().constData())
                    << locale << name;
    }
    void quotesAsCoreutilsDo() {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, name);
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", QString::fromLatin1(locale));
        const ChildProcess::Result ls = ChildProcess::Run(
            "ls", {"-1", "--quoting-style=shell-escape-always"}, dir.path(), environment);
        QCOMPARE(ls.status, 0);
        QByteArray theirs = ls.out;
        QVERIFY(theirs.endsWith('\n'));
        theirs.chop(1);

        QVERIFY(std::setlocale(LC_ALL, locale.constData()) != nullptr);
        const QByteArray ours = QuotedName(name);
        std::setlocale(LC_ALL, "C");
        QCOMPARE(ours, theirs);
    }
};

QTEST_GUILESS_MAIN(TestQuotedName)
#include "tst_QuotedName.moc"
