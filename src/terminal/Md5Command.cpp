/*
 * Prints MD5 checksums or checks lists of them, with md5sum's options. The rules only record what
 * was given; Md5 judges the combination once all words are read, before any checksum work starts.
 * It then hands the operands to CheckChecksums or PrintChecksums, whose result becomes the exit
 * status.
 */
#include "terminal/Md5Command.h"

#include "terminal/TerminalChecksum.h"
#include "terminal/TerminalOutput.h"

#include <optional>

namespace {

struct Md5Options : CommandOptions {
    bool check = false;
    // -b true, -t false, as given last; --tag reads in binary mode too.
    std::optional<bool> binary;
    bool tag = false;
    bool zero = false;
    bool ignoreMissing = false;
    // Which of --quiet, --status and --warn was given last: as in md5sum, that one counts.
    CheckReport report = CheckReport::All;
    QByteArray reportName; // that option's long name
    bool strict = false;
};

// Sets both fields together, so that a complaint names the option that counts: "--quiet --warn"
// without -c is refused for "warn".
template <CheckReport report> void SetReport(Md5Options& options, const QByteArray& name) {
    options.report = report;
    options.reportName = name;
}

const QList<OptionRule<Md5Options>> Rules{
    {{'b', "binary", nullptr, "read in binary mode: lines of CHECKSUM *FILE"},
     [](Md5Options& options, const QByteArray&) { options.binary = true; }},
    {{'c', "check", nullptr, "read checksums from the FILEs and check them"},
     [](Md5Options& options, const QByteArray&) { options.check = true; }},
    {{0, "tag", nullptr, "print BSD's lines: MD5 (FILE) = CHECKSUM"},
     [](Md5Options& options, const QByteArray&) {
         options.tag = true;
         // Overrides an earlier -t, so "-t --tag" is accepted, while in "--tag -t" the later -t
         // sets this back to false and the pair is refused.
         options.binary = true;
     }},
    {{'t', "text", nullptr, "read in text mode, the default: CHECKSUM  FILE"},
     [](Md5Options& options, const QByteArray&) { options.binary = false; }},
    {{'z', "zero", nullptr, "end each line with NUL, not newline; escape no name"},
     [](Md5Options& options, const QByteArray&) { options.zero = true; }},
    {{0, "ignore-missing", nullptr, "with -c, pass over the files that are missing"},
     [](Md5Options& options, const QByteArray&) { options.ignoreMissing = true; }},
    {{0, "quiet", nullptr, "with -c, print no OK line for a file that matches"},
     [](Md5Options& options, const QByteArray&) {
         SetReport<CheckReport::Quiet>(options, "quiet");
     }},
    {{0, "status", nullptr, "with -c, print nothing: the exit status tells"},
     [](Md5Options& options, const QByteArray&) {
         SetReport<CheckReport::Status>(options, "status");
     }},
    {{0, "strict", nullptr, "with -c, fail on a line that is no checksum line"},
     [](Md5Options& options, const QByteArray&) { options.strict = true; }},
    {{'w', "warn", nullptr, "with -c, warn of each line that is no checksum line"},
     [](Md5Options& options, const QByteArray&) { SetReport<CheckReport::Warn>(options, "warn"); }},
    HelpRule<Md5Options>(),
    VersionRule<Md5Options>(),
};

// Options that only checking takes, refused as md5sum refuses them, in its order.
void RefuseOptionsOutOfPlace(const Md5Options& options) {
    // The first test that fits decides the message, so the order of the tests is part of the
    // behaviour.
    if (options.check) {
        if (options.zero)
            throw UsageProblem("the --zero option is not supported when verifying checksums");
        // Must come before the test of binary, which --tag sets as well; otherwise "-c --tag"
        // would be blamed on --binary and --text.
        if (options.tag)
            throw UsageProblem("the --tag option is meaningless when verifying checksums");
        // Tests whether a value is held, not which one, so -t is refused here as well as -b.
        if (options.binary)
            throw UsageProblem(
                "the --binary and --text options are meaningless when verifying checksums");
        return;
    }
    // An optional without a value does not equal false, so this holds only when -t was given after
    // the last --tag or -b.
    if (options.tag && options.binary == false)
        throw UsageProblem("--tag does not support --text mode");
    const auto onlyWhenVerifying = [](const QByteArray& name) {
        return UsageProblem("the --" + name +
                            " option is meaningful only when verifying checksums");
    };
    if (options.ignoreMissing)
        throw onlyWhenVerifying("ignore-missing");
    // SetReport is what moves the report away from All, and it stores the name too, so there is a
    // name to show here.
    if (options.report != CheckReport::All)
        throw onlyWhenVerifying(options.reportName);
    if (options.strict)
        throw onlyWhenVerifying("strict");
}

int Md5(const Md5Options& options) {
    RefuseOptionsOutOfPlace(options);
    // As md5sum says it: each line is written as it comes, so a failed write is known before
    // the end, and has no reason to add.
    LeaveReasonOutOfWriteErrors();
    // The operands go on as given, even when there are none. A "-" is among them, since ReadWords
    // does not take it for an option.
    if (options.check)
        return CheckChecksums(options.operands,
                              {options.report, options.ignoreMissing, options.strict});
    // The tag is asked about first because it also sets binary, which would otherwise choose the
    // Binary form. With none of the three options, binary holds no value and the form is Text.
    const ChecksumForm form = options.tag                      ? ChecksumForm::Tagged
                              : options.binary.value_or(false) ? ChecksumForm::Binary
                                                               : ChecksumForm::Text;
    return PrintChecksums(options.operands, form, options.zero ? LineEnd::Nul : LineEnd::Newline);
}

} // namespace

const Command& Md5Command() {
    static const Command command{
        "md5",
        "[FILE]...",
        "Print or check MD5 checksums, as md5sum does.\n"
        "With no FILE, or when FILE is -, read standard input.\n",
        Spellings(Rules),
        "",
        [](const QList<QByteArray>& words) { return RunCommand(Md5Command(), Rules, words, Md5); }};
    return command;
}
