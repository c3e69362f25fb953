#include "terminal/JoinCommand.h"

#include "jobs/JoinWorker.h"
#include "terminal/TerminalJob.h"

#include <optional>

namespace {

struct JoinOptions : JobCommandOptions {
    bool anySizes = false;
};

const QList<OptionRule<JoinOptions>> Rules{
    DestinationRule<JoinOptions>("write into FOLDER instead of PIECE's own folder"),
    {{0, "any-sizes", nullptr, "join pieces of any sizes whole, as a set made by hand"},
     [](JoinOptions& options, const QByteArray&) { options.anySizes = true; }},
    VerboseRule<JoinOptions>(),
    HelpRule<JoinOptions>(),
    VersionRule<JoinOptions>(),
};

int Join(const JoinOptions& options) {
    const QByteArray piece = PieceOperand(options);
    const std::optional<QByteArray> folder = DestinationFolder(options.destination, piece);
    if (!folder)
        return 1;
    return RunTerminalJob(piece, options.verbose, [&](JobControl& control, JobView& view) {
        JoinWorker(TJoinJob{piece, *folder, CopyMethod::Kernel, options.anySizes}, control, view);
    });
}

} // namespace

const Command& JoinCommand() {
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
        "When NAME.par2 lies beside PIECE, missing and damaged pieces are rebuilt from\n"
        "the set's recovery files first.\n",
        Spellings(Rules),
        "",
        [](const QList<QByteArray>& words) {
            return RunCommand(JoinCommand(), Rules, words, Join);
        }};
    return command;
}
