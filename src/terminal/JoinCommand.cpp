/*
 * Joins a set of pieces into a folder or onto standard output. RunCommand reads the words through
 * Rules into a JoinOptions and calls Join unless the help or version was asked for. Join refuses
 * options that contradict each other, settles the folder, and only then starts the job, whose
 * status becomes the command's.
 */
#include "terminal/JoinCommand.h"

#include "jobs/JoinWorker.h"
#include "terminal/TerminalJob.h"

#include <optional>

namespace {

struct JoinOptions : JobCommandOptions {
    bool anySizes = false;
    bool toStandardOutput = false;
};

const QList<OptionRule<JoinOptions>> Rules{
    DestinationRule<JoinOptions>("write into FOLDER instead of PIECE's own folder"),
    {{'o', "output", "-", "write the joined bytes to standard output"},
     [](JoinOptions& options, const QByteArray& value) {
         // Checked while the words are read, so "-o out" is refused even when --help is given too.
         if (value != "-")
             throw UsageProblem("--output takes - alone, for standard output; --destination "
                                "chooses the folder of the joined file");
         options.toStandardOutput = true;
     }},
    {{0, "any-sizes", nullptr, "join pieces of any sizes whole, as a set made by hand"},
     [](JoinOptions& options, const QByteArray&) { options.anySizes = true; }},
    VerboseRule<JoinOptions>(),
    HelpRule<JoinOptions>(),
    VersionRule<JoinOptions>(),
};

int Join(const JoinOptions& options) {
    const QByteArray piece = PieceOperand(options);
    // Either option may come first, so the conflict can be judged only once all words are read.
    // With --help this is never reached.
    if (options.toStandardOutput && options.destination)
        throw UsageProblem("cannot write the joined bytes both to standard output and into a "
                           "folder: give --output - or --destination");
    // Standard output carries the joined bytes alone.
    if (options.toStandardOutput && options.verbose)
        throw UsageProblem("--verbose prints its lines to standard output, which --output - "
                           "keeps for the joined bytes");
    const std::optional<QByteArray> folder = DestinationFolder(options.destination, piece);
    // Without a folder no job starts, and the status is 1 rather than the 2 of a usage mistake.
    if (!folder)
        return 1;
    // The job reads the piece, folder and options by reference, so they must stay alive until it
    // has ended.
    return RunTerminalJob(piece, options.verbose, [&](JobControl& control, JobView& view) {
        JoinWorker(TJoinJob{piece, *folder, CopyMethod::Kernel, options.anySizes,
                            options.toStandardOutput},
                   control, view);
    });
}

} // namespace

const Command& JoinCommand() {
    // Built at the first call. Its options are pointers to the entries of Rules, so that list must
    // be filled by then and must not change afterwards.
    static const Command command{
        "join",
        "PIECE",
        "Write the file that PIECE's set was split from, joining the set from its first\n"
        "piece up to the first number that is missing. The pieces must have the sizes\n"
        "that a split gives them: the first one's size, and the last no larger. When\n"
        "NAME.md5 lies beside PIECE, each piece is checked against its line as it is read\n"
        "and the joined file against NAME's, and the joined file takes its name only once\n"
        "every check has passed. The join is refused when NAME.md5 cannot be read, holds\n"
        "no line of md5sum's format, lacks NAME's line (a split that did not finish), or\n"
        "lists other pieces than those present. Without NAME.md5 nothing is checked.\n"
        "With -o -, the joined bytes go to standard output once the set and its list\n"
        "have passed those checks; a piece found wrong while they stream ends the join\n"
        "with status 1 and names it, after the bytes before it went out. When NAME.par2\n"
        "lies beside PIECE, missing and damaged pieces are rebuilt from the set's\n"
        "recovery files first.\n",
        Spellings(Rules),
        "",
        [](const QList<QByteArray>& words) {
            // The lambda captures nothing, as a plain function pointer requires, and so reaches
            // the command by calling JoinCommand again when it runs.
            return RunCommand(JoinCommand(), Rules, words, Join);
        }};
    return command;
}
