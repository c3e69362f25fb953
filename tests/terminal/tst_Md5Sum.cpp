/*
 * Runs one shell script twice, the second time with a wrapper first on PATH, and compares the
 * status, output and errors of the two runs. initTestCase builds that wrapper before the rows run;
 * RunScript picks the PATH and starts the script in an empty folder, so a script must create the
 * files it reads. The expected results come from the installed md5sum instead of being written
 * down here, and AsMd5sumSaysIt evens out the names in our messages before they are compared.
 */
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QtTest>

using ChildProcess::Result;

// `pellacorn md5` stands in for md5sum 9.1: each row is a shell script that calls md5sum, run
// once with coreutils' md5sum and once with a `md5sum` on PATH that runs `pellacorn md5`, each in
// a fresh folder of its own. What they print and their statuses must be the same, but for our
// exceptions, which the README lists: "pellacorn:" leads our messages where md5sum's lead with
// "md5sum:", and a usage error is status 2, not 1.
//
// The rows marked "coreutils" are coreutils' own tests of md5sum (tests/misc/md5sum.pl,
// md5sum-bsd.sh, md5sum-newline.pl and md5sum-parallel.sh of coreutils 9.1), turned into scripts.
class TestMd5Sum : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString wrapperFolder; // holds our `md5sum`

    // The C locale keeps messages and quoting the same whatever the user's settings, though a
    // script may export another. With set -u a misspelt variable ends the script with an error
    // instead of turning into an empty word.
    Result RunScript(const QString& script, bool ours) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "C");
        if (ours)
            environment.insert("PATH", wrapperFolder + ':' + environment.value("PATH"));
        QTemporaryDir work(dir.filePath("run-XXXXXX"));
        return ChildProcess::Run("bash", {"-c", "set -u\n" + script}, work.path(), environment);
    }

    // Our messages as md5sum would lead them.
    static QByteArray AsMd5sumSaysIt(QByteArray err) {
        err.replace("Try 'pellacorn --help'", "Try 'md5sum --help'");
        QByteArrayList lines = err.split('\n');
        // Apart from the hint above, the name is changed just at the start of a line, 9 being the
        // length of pellacorn: "pellacorn: x" becomes "md5sum: x". Anywhere else it still shows as
        // a difference.
        for (QByteArray& line : lines)
            if (line.startsWith("pellacorn: "))
                line.replace(0, 9, "md5sum");
        return lines.join('\n');
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // The installed md5sum is the measure for the rows, so another implementation under that
        // name must stop the suite here.
        QVERIFY(
            ChildProcess::Run("md5sum", {"--version"}).out.startsWith("md5sum (GNU coreutils)"));
        wrapperFolder = dir.filePath("ours");
        QVERIFY(QDir().mkpath(wrapperFolder));
        const QString wrapper = wrapperFolder + "/md5sum";
        // exec puts our program in the shell's place, so the script sees its exit status directly.
        // The quoted "$@" passes on names with spaces or newlines unsplit.
        TestFiles::Write(wrapper,
                         QString("#!/bin/sh\nexec '%1' md5 \"$@\"\n").arg(PELLACORN).toUtf8());
        QVERIFY(QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::ExeOwner));
    }

    void sameAsMd5sum_data() {
        QTest::addColumn<QString>("script");
        // The MD5 of empty input: a file made by touch matches it, and one that printf filled with
        // foo does not.
        const QString D = "d41d8cd98f00b204e9800998ecf8427e";
        const auto row = [](const char* name, const QString& script) {
            QTest::newRow(name) << script;
        };

        // coreutils: md5sum.pl, each with --text unless it checks.
        row("coreutils 1", "printf '' > f; md5sum --text f");
        row("coreutils 2", "printf a > f; md5sum --text f");
        row("coreutils 3", "printf abc > f; md5sum --text f");
        row("coreutils 4", "printf 'message digest' > f; md5sum --text f");
        row("coreutils 5", "printf abcdefghijklmnopqrstuvwxyz > f; md5sum --text f");
        row("coreutils 6", "printf %s {A..Z} {a..z} {0..9} > f; md5sum --text f");
        // %.0s prints nothing of its argument, so the ten digits come out once for each of the 8
        // arguments, 80 bytes in all.
        row("coreutils 7", "printf '1234567890%.0s' {1..8} > f; md5sum --text f");
        row("coreutils backslash-1", "touch .$'\\n'foo; md5sum --text .$'\\n'foo");
        row("coreutils backslash-2", "touch '.\\foo'; md5sum --text '.\\foo'");
        row("coreutils backslash-3", "touch .$'\\r'foo; md5sum --text .$'\\r'foo");
        row("coreutils check-1", "touch f; echo '" + D + "  f' > f.md5; md5sum --check f.md5");
        row("coreutils check-windows",
            "touch f; printf '" + D + "  f\\r\\n' > f.md5; md5sum --check f.md5");
        row("coreutils ck-strict-1",
            "touch f; printf '" + D + "  f\\n\\n' > f.md5; md5sum --check --strict f.md5");
        row("coreutils ck-strict-2",
            "touch f; printf 'ERR\\n" + D + "  f\\n' > in.md5; md5sum --check --strict in.md5");
        row("coreutils check-2",
            "printf foo > f; echo '" + D + "  f' > f.md5; md5sum --check --status f.md5");
        row("coreutils check-quiet1",
            "touch f; echo '" + D + "  f' > f.md5; md5sum --check --quiet f.md5");
        row("coreutils check-quiet2",
            "printf foo > f; echo '" + D + "  f' > f.md5; md5sum --check --quiet f.md5");
        // Two lines with a digest that foo does not have and one that cannot be parsed, so the two
        // kinds of failure have different counts, 2 and 1.
        const QString multifail =
            "printf foo > f; printf '" + D + "  f\\n" + D + "  f\\ninvalid\\n' > f.md5; ";
        row("coreutils check-multifail", multifail + "md5sum --check f.md5");
        row("coreutils check-multifail-warn", multifail + "md5sum --check --warn f.md5");
        row("coreutils check-bsd",
            "touch f; echo 'SHA1 (f) = " + D + "' > f.sha1; md5sum --check f.sha1");
        row("coreutils check-bsd2",
            "touch f; echo 'MD5 (f) = " + D + "' > f.md5; md5sum --check f.md5");
        row("coreutils check-bsd3",
            "printf bar > f; echo 'MD5 (f) = " + D + "' > f.md5; md5sum --check --status f.md5");
        row("coreutils check-openssl",
            "touch f; echo 'SHA1(f)= " + D + "' > f.sha1; md5sum --check f.sha1");
        row("coreutils check-openssl2",
            "touch f; echo 'MD5(f)= " + D + "' > f.md5; md5sum --check f.md5");
        row("coreutils check-openssl3",
            "printf bar > f; echo 'MD5(f)= " + D + "' > f.md5; md5sum --check --status f.md5");
        const QString missingToo =
            "touch f; printf '" + D + "  f\\n" + D + "  f.missing\\n' > f.md5; ";
        row("coreutils check-ignore-missing-1",
            missingToo + "md5sum --check --ignore-missing f.md5");
        row("coreutils check-ignore-missing-2",
            missingToo + "md5sum --ignore-missing --check f.md5");
        row("coreutils check-ignore-missing-3",
            "touch f; printf '" + D + "  missing/f\\n" + D +
                "  f\\n' > f.md5; md5sum --check --quiet --ignore-missing f.md5");
        row("coreutils check-ignore-missing-5",
            "touch f; echo '" + D + "  missing' > f.md5; md5sum --check --ignore-missing f.md5");
        row("coreutils check-ignore-missing-6",
            "printf 9t > f; echo '006999e6df389641adf1fa3a74801d9d  f' > f.md5; "
            "md5sum --check --ignore-missing f.md5");
        row("coreutils bsd-segv", "printf 'MD5 (' > z; md5sum --check z");
        // h starts with 32 NUL bytes where the 32 hex digits of a digest would stand, so a reader
        // that treats the line as a C string sees it end at once.
        row("coreutils nul-in-cksum",
            "printf '%.0s\\0' {1..32} > h; printf '  h\\n' >> h; md5sum --check h");

        // coreutils: md5sum-newline.pl.
        row("coreutils newline", "touch a$'\\n'b; md5sum --text a$'\\n'b");
        row("coreutils zero", "touch a$'\\n'b; md5sum --text --zero a$'\\n'b");

        // coreutils: md5sum-bsd.sh.
        const QString alternate = "for i in 'a' ' b' '*c' 'dd' ' '; do echo \"$i\" > \"$i\"; "
                                  "md5sum --text \"$i\" >> check.md5sum; done; "
                                  "sed 's/  / /' check.md5sum > check.md5; ";
        // The sed in alternate leaves one space between digest and name. The line of '*c' then
        // reads as digest, space, *c, where the star could also be the mark for binary mode in
        // front of a file c.
        row("coreutils bsd alternate format", alternate +
                                                  "md5sum --strict -c check.md5sum; echo $?; "
                                                  "md5sum --strict -c check.md5; echo $?");
        // The header's first word has 32 characters, as a digest has, but they are not all hex, so
        // it must not settle how the lines after it are split.
        row("coreutils bsd gpg headers",
            alternate + "{ echo '____not_all_hex_so_no_match_____ blah'; cat check.md5sum; } > "
                        "check2.md5sum; md5sum -c check2.md5sum; echo $?");
        // Without the line of 'a' the list starts with that of ' b': the one separator and the
        // name's own space look like the ordinary two-space form for a file b.
        row("coreutils bsd alternate first line skipped",
            alternate + "tail -n+2 check.md5 | md5sum --strict -c; echo $?");
        row("coreutils bsd tagged",
            "for i in 'a' ' b' '*c' 'dd' ' '; do echo \"$i\" > \"$i\"; md5sum --tag \"$i\" >> "
            "check.md5; done; md5sum --strict -c check.md5; echo $?");
        row("coreutils bsd tagged escapes",
            "for i in 'a\\b' 'a\\' a$'\\n'b a$'\\t'b; do : > \"$i\"; md5sum --tag \"$i\" >> "
            "check.md5; done; md5sum --strict -c check.md5; echo $?; cat check.md5");
        // Once C++ and then the shell have read it, the name is test, a newline, two backslashes
        // and file, so one name needs both kinds of escape.
        row("coreutils bsd tagged escape format",
            "touch 'test'$'\\n''\\\\file'; md5sum --tag 'test'$'\\n''\\\\file'");

        // coreutils: md5sum-parallel.sh, as lines that two runs sharing one pipe mix up.
        row("coreutils parallel",
            "(mkdir tmp && cd tmp && seq 500 | xargs touch); "
            "(find tmp tmp tmp -type f | xargs -n500 -P2 md5sum 2>err) | "
            "sed -n '/[0-9a-f]\\{32\\}  /!p' | grep . > /dev/null && echo mixed; cat err");

        // The forms of a line, from files and standard input.
        const QString files = "printf a > a; touch e 'b\\s' n$'\\n'l c$'\\r'r; ";
        // a and e have plain names, the other three hold a backslash, a newline and a carriage
        // return, and - reads a through standard input. -b -t and -tb put the two modes in
        // opposite orders, and --ta, --bi, --te and --z are shortened long names.
        for (const char* options :
             {"-b", "-t", "--tag", "-z", "--tag -z", "-b -z", "-t --tag", "--tag -b", "-b -t",
              "-tb", "--binary --text", "--ta", "--bi", "--te", "--z"})
            QTest::addRow("forms %s", options)
                << files + "md5sum " + options + " a e 'b\\s' n$'\\n'l c$'\\r'r - < a; echo $?";
        // After -- the word -b is a file: it is missing in the first run and a copy of a in the
        // second, where --tag is a missing file too.
        row("options after names and after --",
            files + "md5sum a -b e -- -b; echo $?; cp a ./-b; md5sum a -- -b --tag");

        // Names in messages, quoted only where they need it.
        row("messages name files as md5sum does",
            "mkdir dir 'sub dir'; md5sum missing 'a:b' 'a b' \"it's\" dir 'sub dir' '' "
            "$'x\\033y' '{' 'x{y' '#x' 'x#' '=' '%+,-.@]_'; echo $?");
        // None of these files exist, so their names show in error messages. The second name holds
        // a lone byte that is not UTF-8, and the third is valid UTF-8 for a character that does
        // not print. The script's own LC_ALL replaces the one that RunScript set.
        row("names beyond ASCII",
            "export LC_ALL=C.UTF-8; md5sum café $'caf\\xe9' $'\\xe2\\x80\\xae'; echo $?; "
            "export LC_ALL=C; md5sum café; echo $?");

        // Checking.
        const QString lists =
            "mkdir dir 'sub dir'; touch e; printf '" + D + "  missing\\n" + D + "  e\\n" + D +
            "  dir\\n" + D + "  a:b\\n' > l1; printf '" + D +
            "  missing\\n' > l2; printf 'junk\\n" + D + "  e\\n' > 'l 3'; printf '" + D +
            "  e\\n' > 'l:4'; printf 'junk\\n" + D + "  missing\\n' > l7; " +
            "printf '00000000000000000000000000000000  e\\n' > l10; printf '" + D +
            "  dir\\n' > l11; printf '" + D + "  e\\n" + D + "  missing\\n' > l12; ";
        // e is empty and matches D. l1 mixes a missing file, a match, a directory and a missing
        // name with a colon; l2 has just a missing file, l11 just a directory, and l10 a digest
        // that e does not have. 'l 3' and l7 start with a line that is no checksum, followed by a
        // match and by a missing file; l12 has a match and then a missing file. The space in 'l 3'
        // and the colon in 'l:4' test how a list's own name is quoted.
        for (const char* run : {"-c l1",
                                "-c --ignore-missing l1",
                                "-c --ignore-missing l2",
                                "-c --strict 'l 3'",
                                "-c -w 'l 3' 'l:4'",
                                "-c missinglist",
                                "-c 'sub dir'",
                                "-c --ignore-missing missinglist",
                                "-c --ignore-missing l7",
                                "-c --ignore-missing -w l7",
                                "-c --ignore-missing l10",
                                "-c --ignore-missing l11",
                                "-c --ignore-missing l12",
                                "-c --ignore-missing --status l2",
                                "-c --ignore-missing --quiet l2 l10 l12",
                                "-c --strict --status 'l 3'",
                                "-c --strict -w 'l 3' l10",
                                "-c --status l1 'l 3'",
                                "-c --quiet l1 l12",
                                "--check --sta l10",
                                "-c --ig l2",
                                "-c --str 'l 3'",
                                "-c - < l1",
                                "-c < 'l 3'",
                                "-c -w - l2 < 'l 3'",
                                "-c -w < /dev/null",
                                "-c /dev/null l12"})
            QTest::addRow("check %s", run) << lists + "md5sum " + run + "; echo $?";
        // The names are read back from a plain list and then from a tagged one. Removing the file
        // with the newline before the last run makes its name appear in a failure as well.
        row("checked names that need escapes",
            "touch 'b\\s' n$'\\n'l c$'\\r'r e; md5sum 'b\\s' n$'\\n'l c$'\\r'r e > l; "
            "md5sum -c l; echo $?; md5sum --tag 'b\\s' n$'\\n'l e > t; md5sum -c t; echo $?; "
            "rm n$'\\n'l; md5sum -c l; echo $?");

        // With descriptor 0 closed, the next file to be opened gets that number, so a file could
        // pass for standard input. The first echo tells the status of the fourth run alone; the
        // three before it are compared by what they print.
        row("standard input closed",
            "touch a; md5sum <&-; md5sum - - <&-; md5sum -c - - <&-; md5sum -c <&-; echo $?; "
            "echo | md5sum - a; echo $?");

        // Standard output that takes nothing.
        row("print to a full device", "touch a; md5sum a a > /dev/full; echo $?");
        // The list is made while output still works. With --status a match prints nothing, so
        // there the full device has nothing to refuse.
        row("check to a full device",
            "touch a; md5sum a > sums; md5sum -c sums > /dev/full; echo $?; "
            "md5sum -c --status sums > /dev/full; echo $?");
    }
    void sameAsMd5sum() {
        QFETCH(QString, script);
        const Result theirs = RunScript(script, false);
        const Result ours = RunScript(script, true);
        // A script that ends in echo returns echo's own status; md5sum's is then compared as part
        // of the output.
        QCOMPARE(ours.status, theirs.status);
        QCOMPARE(ours.out, theirs.out);
        QCOMPARE(AsMd5sumSaysIt(ours.err), theirs.err);
    }

    // A usage error that md5sum words itself: our words are the same, but the status is 2.
    void usageErrorsInMd5sumsWords_data() {
        QTest::addColumn<QString>("options");
        // Some rows give the same options in another order, such as -w --strict and --strict -w,
        // and some break more than one rule at once, so which complaint comes first is compared
        // too.
        for (const char* options : {"--ignore-missing",
                                    "--tag --check",
                                    "--tag --text",
                                    "-c -z",
                                    "-c --tag -z",
                                    "-c -z --tag",
                                    "-c -b --tag",
                                    "--tag -c -b",
                                    "-c -b",
                                    "-c -t",
                                    "--quiet",
                                    "--status --quiet",
                                    "--quiet --status",
                                    "-w --strict",
                                    "--strict -w",
                                    "--ignore-missing -w",
                                    "-w --ignore-missing",
                                    "--strict --ignore-missing",
                                    "--quiet -w --status",
                                    "--tag -t -w",
                                    "-z --quiet",
                                    "--status --strict --quiet",
                                    "-t --strict",
                                    "--strict --quiet",
                                    "--quiet -w",
                                    "--tag -b -t",
                                    "-b -z --tag --quiet"})
            QTest::newRow(options) << QString(options);
    }
    void usageErrorsInMd5sumsWords() {
        QFETCH(QString, options);
        // f exists, so a failure comes from the options. md5sum is the last command, so its status
        // is the script's.
        const QString script = "touch f; md5sum " + options + " f";
        const Result theirs = RunScript(script, false);
        const Result ours = RunScript(script, true);
        QCOMPARE(theirs.status, 1);
        QCOMPARE(ours.status, 2);
        QCOMPARE(ours.out, theirs.out);
        QCOMPARE(AsMd5sumSaysIt(ours.err), theirs.err);
    }
};

QTEST_GUILESS_MAIN(TestMd5Sum)
#include "tst_Md5Sum.moc"
