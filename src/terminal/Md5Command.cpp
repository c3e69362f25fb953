#include "terminal/Md5Command.h"

#include "terminal/TerminalChecksum.h"

namespace {

struct Md5Options : CommandOptions {
    bool check = false;
    // Which of --quiet, --status and --warn was given last: as in md5sum, that one counts.
    enum class Report { Unset, Quiet, Status, Warn };
    Report report = Report::Unset;
    QByteArray reportName; // the long name of that option
};

const QList<OptionRule<Md5Options>> Rules{
    {{'c', "check", nullptr, "read checksums from the FILEs and check them"},
     [](Md5Options& options, const QByteArray&) { options.check = true; }},
    {{0, "quiet", nullptr, "with -c, print no OK line for each file that matches"},
     [](Md5Options& options, const QByteArray&) {
         options.report = Md5Options::Report::Quiet;
         options.reportName = "quiet";
     }},
    {{0, "status", nullptr, "with -c, print nothing: the exit status tells"},
     [](Md5Options& options, const QByteArray&) {
         options.report = Md5Options::Report::Status;
         options.reportName = "status";
     }},
    {{'w', "warn", nullptr, "with -c, warn of each line that is not a checksum line"},
     [](Md5Options& options, const QByteArray&) {
         options.report = Md5Options::Report::Warn;
         options.reportName = "warn";
     }},
    HelpRule<Md5Options>(),
    VersionRule<Md5Options>(),
};

int Md5(const Md5Options& options) {
    if (!options.check) {
        if (options.report != Md5Options::Report::Unset)
            throw UsageProblem("the --" + options.reportName +
                               " option is meaningful only when checking checksums");
        return PrintChecksums(options.operands);
    }
    const CheckOptions check{options.report == Md5Options::Report::Quiet,
                             options.report == Md5Options::Report::Status,
                             options.report == Md5Options::Report::Warn};
    return CheckChecksums(options.operands, check);
}

} // namespace

const Command& Md5Command() {
    static const Command command{
        "md5",
        "[FILE]...",
        "Print each FILE's MD5 checksum in the format of md5sum, or check them.\n"
        "With no FILE, or when FILE is -, read standard input.\n",
        Spellings(Rules),
        "",
        [](const QList<QByteArray>& words) { return RunCommand(Md5Command(), Rules, words, Md5); }};
    return command;
}
