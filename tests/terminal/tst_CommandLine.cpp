/*
 * Feeds lists of words to ParseOptions with a small rule table and checks what comes back. The
 * setters in the table log what they receive in given, so a row can compare options and values in
 * the order they were applied, with the operands compared apart. Words that cannot be read must
 * raise UsageProblem, whose whole text is compared.
 */
#include "terminal/CommandLine.h"

#include <QtTest>

namespace {

// A record with every kind of option: flags with and without a letter, values, and two long
// names that share their start.
struct TryOptions : CommandOptions {
    QByteArrayList given; // each option as it was set, in order
    QByteArray size;
    bool status = false;
    bool strict = false;
};

// The first field is the letter, 0 for none, and the third names the value, nullptr for a flag
// that takes none. status and strict both start with st, so --st fits two rules while --stat and
// --str fit one each.
const QList<OptionRule<TryOptions>> Rules{
    {{'s', "size", "SIZE", ""},
     [](TryOptions& options, const QByteArray& value) {
         options.size = value;
         options.given << "size=" + value;
     }},
    {{0, "status", nullptr, ""},
     [](TryOptions& options, const QByteArray&) {
         options.status = true;
         options.given << "status";
     }},
    {{0, "strict", nullptr, ""},
     [](TryOptions& options, const QByteArray&) {
         options.strict = true;
         options.given << "strict";
     }},
    {{'c', "check", nullptr, ""},
     [](TryOptions& options, const QByteArray&) { options.given << "check"; }},
    {{'w', "warn", nullptr, ""},
     [](TryOptions& options, const QByteArray&) { options.given << "warn"; }},
    HelpRule<TryOptions>(),
};

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void readsAsGetoptLongDoes_data() {
        QTest::addColumn<QByteArrayList>("words");
        QTest::addColumn<QByteArrayList>("operands");
        QTest::addColumn<QByteArrayList>("given");
        // A lone dash is an operand, not an option without a letter.
        QTest::newRow("operands only")
            << QByteArrayList{"a", "-", "b"} << QByteArrayList{"a", "-", "b"} << QByteArrayList{};
        // Options count wherever they stand, and operands keep their own order: a and b come out
        // together although --status stood between them.
        QTest::newRow("options after operands")
            << QByteArrayList{"a", "--status", "b", "-c"} << QByteArrayList{"a", "b"}
            << QByteArrayList{"status", "check"};
        QTest::newRow("value in the word and after it")
            << QByteArrayList{"--size=1K", "-s", "2K", "-s3K", "--size", "4K"} << QByteArrayList{}
            << QByteArrayList{"size=1K", "size=2K", "size=3K", "size=4K"};
        QTest::newRow("an empty value")
            << QByteArrayList{"--size="} << QByteArrayList{} << QByteArrayList{"size="};
        // An option that needs a value takes the next word whatever it looks like, so -c is the
        // value of -s here and check is not set.
        QTest::newRow("a value that starts with a dash")
            << QByteArrayList{"-s", "-c", "x"} << QByteArrayList{"x"} << QByteArrayList{"size=-c"};
        QTest::newRow("grouped flags, then a value")
            << QByteArrayList{"-cws", "9"} << QByteArrayList{}
            << QByteArrayList{"check", "warn", "size=9"};
        // c takes no value, so s is read as the next letter; s takes one, so 9w is its value and
        // the w does not set warn.
        QTest::newRow("the rest of a group is the value")
            << QByteArrayList{"-cs9w"} << QByteArrayList{} << QByteArrayList{"check", "size=9w"};
        QTest::newRow("a start that one name has")
            << QByteArrayList{"--stat", "--str", "--ch"} << QByteArrayList{}
            << QByteArrayList{"status", "strict", "check"};
        QTest::newRow("operands after --")
            << QByteArrayList{"-c", "--", "-w", "--status"} << QByteArrayList{"-w", "--status"}
            << QByteArrayList{"check"};
    }
    void readsAsGetoptLongDoes() {
        QFETCH(QByteArrayList, words);
        QFETCH(QByteArrayList, operands);
        QFETCH(QByteArrayList, given);
        const TryOptions options = ParseOptions(Rules, words, "try");
        QCOMPARE(options.operands, operands);
        QCOMPARE(options.given, given);
    }

    // size is assigned twice, 1 and then 2, and the later value stays. The operand between the two
    // does not stop the reading.
    void lastOfRepeatedOptionsCounts() {
        const TryOptions options =
            ParseOptions(Rules, {"-s", "1", "x", "--size=2", "--help"}, "try");
        QCOMPARE(options.size, QByteArray("2"));
        QVERIFY(options.help);
        QVERIFY(!options.status);
    }

    void refusesWhatItCannotRead_data() {
        QTest::addColumn<QByteArrayList>("words");
        QTest::addColumn<QByteArray>("problem");
        QTest::newRow("unknown long")
            << QByteArrayList{"x", "--sise=1"} << QByteArray("unknown option '--sise' for try");
        QTest::newRow("unknown letter")
            << QByteArrayList{"-cx"} << QByteArray("unknown option '-x' for try");
        QTest::newRow("shared start")
            << QByteArrayList{"--st"} << QByteArray("option '--st' is ambiguous");
        // The option was given as -s, yet the message uses its long name.
        QTest::newRow("no value") << QByteArrayList{"x", "-s"}
                                  << QByteArray("option '--size' needs a value");
        QTest::newRow("value for a flag") << QByteArrayList{"--check=yes"}
                                          << QByteArray("option '--check' does not take a value");
    }
    void refusesWhatItCannotRead() {
        QFETCH(QByteArrayList, words);
        QFETCH(QByteArray, problem);
        try {
            ParseOptions(Rules, words, "try");
            QFAIL("no problem found");
        } catch (const UsageProblem& found) {
            QCOMPARE(QByteArray(found.what()), problem);
        }
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
