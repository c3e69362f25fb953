/*
 * Turns the words after `split` into a TSplitJob and runs it in the terminal. The rules in the
 * table below store option values in a SplitOptions record, and PieceSize, PieceCount and
 * RecoveryCount throw UsageProblem for text they cannot take. Split then checks the options
 * against one another, settles the set's name and folder, and passes the job to SplitWorker
 * through RunTerminalJob. A check on one value belongs in its parser; a check on a combination
 * belongs in Split, since a rule cannot know which options are still to come.
 */
#include "terminal/SplitCommand.h"

#include "base/QuotedName.h"
#include "jobs/SplitWorker.h"
#include "terminal/TerminalJob.h"

#include <QRegularExpression>
#include <limits>
#include <optional>

namespace {

constexpr qint64 DefaultPieceSize = 100 * 1024 * 1024;

// `size` and `count` stay empty until given, so that Split can tell an absent option from a value
// and refuse the two together.
struct SplitOptions : JobCommandOptions {
    std::optional<qint64> size;
    std::optional<qint64> count;    // the number of pieces, instead of their size
    bool checksum = true;           // the set's list, unless asked not to write it
    std::optional<QByteArray> name; // the set's name, for a split of standard input
    int recovery = 0;
};

// A byte count with an optional unit: K, M, G count in powers of 1024 as coreutils' split reads
// them (KiB, MiB, GiB alike), KB, MB, GB in powers of 1000. Above zero, within 64 bits.
qint64 PieceSize(const QByteArray& text) {
    // Group 1 is the signed count, group 2 the letter, group 3 what follows it: "700MiB" gives
    // "700", "M" and "iB". The sign is let through so that "-5" is told that it must be above
    // zero, not that it is malformed. \z, unlike $, does not match before a trailing newline.
    static const QRegularExpression countAndUnit(
        QStringLiteral("\\A([+-]?[0-9]+)(?:([KMG])(i?B)?)?\\z"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = countAndUnit.match(QString::fromLatin1(text));
    const QByteArray wrong = "invalid size " + QuotedName(text);
    if (!match.hasMatch())
        throw UsageProblem(wrong + ": give a whole number of bytes, with K, M or G for powers of "
                                   "1024 or KB, MB or GB for powers of 1000, such as 700M");
    const QString count = match.captured(1);
    static const QRegularExpression nonZeroDigit(QStringLiteral("[1-9]"));
    // Looks at the digits before any conversion, so "000" is refused here, and a negative number
    // too long for 64 bits is reported as not above zero instead of too large.
    if (count.startsWith(QLatin1Char('-')) || !count.contains(nonZeroDigit))
        throw UsageProblem(wrong + ": the piece size must be above zero");
    // Only a plain B after the letter selects 1000: "M" leaves group 3 empty and "MiB" makes it
    // "iB", and both keep 1024.
    const bool decimal = match.captured(3).compare(QLatin1String("B"), Qt::CaseInsensitive) == 0;
    const qint64 base = decimal ? 1000 : 1024;
    const QString letter = match.captured(2).toUpper();
    // The space in front puts K at 1, M at 2 and G at 3, so the position is the exponent: "2M"
    // runs the loop twice and gives 2 * 1048576 = 2097152.
    const int power = letter.isEmpty() ? 0 : int(QStringLiteral(" KMG").indexOf(letter));
    qint64 unit = 1;
    for (int i = 0; i < power; ++i)
        unit *= base;
    bool fits = false;
    const qint64 value = count.toLongLong(&fits);
    // Divides the limit instead of multiplying first, because signed overflow is undefined. With G
    // the unit is 1073741824, so 8589934591G still fits and 8589934592G is refused.
    if (!fits || value > std::numeric_limits<qint64>::max() / unit)
        throw UsageProblem(wrong + ": it is too large");
    return value * unit;
}

// A whole number in decimal digits with an optional plus sign, within `most`; nothing otherwise.
std::optional<qint64> WholeNumber(const QByteArray& text, qint64 most) {
    static const QRegularExpression digits(QStringLiteral("\\A\\+?[0-9]+\\z"));
    bool fits = false;
    const qint64 number = text.toLongLong(&fits);
    // Both tests are needed: toLongLong would also take "-5" or blanks around the number, which
    // the pattern refuses, while the pattern sets no bound on the number of digits, which `fits`
    // does.
    if (!digits.match(QString::fromLatin1(text)).hasMatch() || !fits || number > most)
        return std::nullopt;
    return number;
}

// A number of pieces: a whole number above zero.
qint64 PieceCount(const QByteArray& text) {
    const std::optional<qint64> count = WholeNumber(text, std::numeric_limits<qint64>::max());
    if (!count || *count <= 0)
        throw UsageProblem("invalid number of pieces " + QuotedName(text) +
                           ": give a whole number above zero");
    return *count;
}

// A number of recovery pieces: a whole number, 0 for none.
int RecoveryCount(const QByteArray& text) {
    const std::optional<qint64> count = WholeNumber(text, std::numeric_limits<int>::max());
    if (!count)
        throw UsageProblem("invalid number of recovery pieces " + QuotedName(text) +
                           ": give a whole number, 0 for none");
    // WholeNumber was given int's maximum as its limit, so the cast loses nothing.
    return int(*count);
}

// The rules simply assign, so of two that write the same field, such as -m and --no-checksum, the
// one run last decides.
const QList<OptionRule<SplitOptions>> Rules{
    {{'s', "size", "SIZE", "piece size; 100M when not given"},
     [](SplitOptions& options, const QByteArray& value) { options.size = PieceSize(value); }},
    {{'n', "number", "N", "N pieces of one size, but the last no larger"},
     [](SplitOptions& options, const QByteArray& value) { options.count = PieceCount(value); }},
    {{0, "name", "NAME", "with FILE -, name the pieces NAME.001, NAME.002, ..."},
     [](SplitOptions& options, const QByteArray& value) {
         if (value.isEmpty())
             throw UsageProblem("the name of --name is empty");
         options.name = value;
     }},
    DestinationRule<SplitOptions>("write into FOLDER instead of FILE's own folder"),
    {{'m', "checksum", nullptr, "write FILE.md5 (the default)"},
     [](SplitOptions& options, const QByteArray&) { options.checksum = true; }},
    {{0, "no-checksum", nullptr,
      "keep no FILE.md5: it is written while the split runs and removed at its end"},
     [](SplitOptions& options, const QByteArray&) { options.checksum = false; }},
    {{'r', "recovery", "N", "also write FILE.par2 and N recovery pieces beside them"},
     [](SplitOptions& options, const QByteArray& value) {
         options.recovery = RecoveryCount(value);
     }},
    VerboseRule<SplitOptions>(),
    HelpRule<SplitOptions>(),
    VersionRule<SplitOptions>(),
};

// Wrong usage throws before the folder is looked at; an unusable folder returns 1, its reason
// already printed by DestinationFolder.
int Split(const SplitOptions& options) {
    const QByteArray file = OnlyOperand(options, "file");
    if (options.size && options.count)
        throw UsageProblem("cannot split in more than one way: give --size or --number");
    // "-" is standard input, as coreutils' split reads it; its pieces need a name of their own.
    const bool fromStandardInput = file == "-";
    if (fromStandardInput && !options.name)
        throw UsageProblem("a split of standard input needs --name NAME for its pieces");
    if (fromStandardInput && options.count)
        throw UsageProblem("cannot split standard input into a number of pieces: its size is not "
                           "known before its end; give --size");
    if (!fromStandardInput && options.name)
        throw UsageProblem("--name names the pieces of standard input (-) alone; FILE's pieces "
                           "take FILE's name");
    // The name given for standard input takes FILE's place from here on, for the folder too:
    // without -d, `--name out/a` writes into out/.
    const QByteArray setName = fromStandardInput ? *options.name : file;
    const std::optional<QByteArray> folder = DestinationFolder(options.destination, setName);
    if (!folder)
        return 1;
    // The values go by position and must keep the order of TSplitJob's fields. A count of 0 means
    // that none was asked for, which PieceCount cannot return; the size is filled in even when a
    // count is given.
    TSplitJob job{setName,
                  *folder,
                  options.size.value_or(DefaultPieceSize),
                  CopyMethod::Kernel,
                  options.checksum,
                  options.count.value_or(0)};
    job.FromStandardInput = fromStandardInput;
    job.RecoveryPieces = options.recovery;
    // Capturing `job` by reference is sound because RunTerminalJob calls the function before it
    // returns.
    return RunTerminalJob(setName, options.verbose, [&](JobControl& control, JobView& view) {
        SplitWorker(job, control, view);
    });
}

} // namespace

// Built at the first call, because it reads Rules, which must have been initialised by then; do
// not call it while another file's globals are being set up.
const Command& SplitCommand() {
    static const Command command{
        "split",
        "FILE\n  or:  pellacorn split [OPTION]... --name NAME -",
        "Write FILE.001, FILE.002, ... each of SIZE bytes but the last, which holds the rest;\n"
        "or N pieces, each of the size that makes N, but the last no larger. Beside them,\n"
        "FILE.md5: md5sum's line for each piece and, once the split has finished, for the\n"
        "whole file. A split that is stopped leaves FILE.md5 without the whole file's\n"
        "line, and a join of its pieces is refused. With - for FILE, standard input is\n"
        "read to its end into NAME.001, NAME.002, ... and NAME.md5, in NAME's folder\n"
        "unless -d is given: each piece is complete before the next begins, and the last\n"
        "one holds the rest, however little (an empty input makes one empty piece).\n",
        Spellings(Rules),
        "SIZE is a whole number of bytes, or one followed by K, M or G (powers of 1024)\n"
        "or KB, MB or GB (powers of 1000).\n",
        [](const QList<QByteArray>& words) {
            // Calling SplitCommand again is fine here, as the lambda runs after `command` is
            // complete; during its construction the call would be recursive.
            return RunCommand(SplitCommand(), Rules, words, Split);
        }};
    return command;
}
