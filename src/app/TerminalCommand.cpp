/*
 * Carries out the split, join, md5, help and version commands and turns each into an exit status.
 * IsTerminalCommand tells from the first argument whether there is a command at all;
 * RunTerminalCommand then has the other words parsed into Arguments and passes them to Split, Join
 * or Md5. Wrong usage travels as a UsageProblem up to RunTerminalCommand, while a file or folder
 * that cannot be used is reported on the spot and gives Failure. Split and Join share their cancel
 * flags with the interrupt handler.
 */
#include "TerminalCommand.h"

#include "AppInfo.h"
#include "ChunkSize.h"
#include "ComputeFileMD5.h"
#include "JoinWorker.h"
#include "PathParts.h"
#include "SplitWorker.h"
#include "SystemReason.h"
#include "TerminalJobView.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

namespace {

enum ExitStatus { Success = 0, Failure = 1, UsageError = 2 };

const char* const Usage = R"(Usage: pellacorn split FILE [-s SIZE] [-d FOLDER]
  or:  pellacorn join PIECE [-d FOLDER]
  or:  pellacorn md5 FILE...
  or:  pellacorn [Qt options]
Split a file into numbered pieces, join such a set back into one file, or print MD5 checksums.
With no command, Pellacorn opens its window.

  split FILE      write FILE.001, FILE.002, ... each of SIZE bytes but the last
  join PIECE      write the file that PIECE's set was split from, joining the set
                  from its first piece up to the first number that is missing
  md5 FILE...     print each FILE's MD5 checksum in the format of md5sum, so that
                  'md5sum -c' can check them

  -s, --size=SIZE           piece size: a whole number followed by K (1024 bytes)
                            or M (1048576 bytes); 100M when not given
  -d, --destination=FOLDER  write into FOLDER instead of the file's own folder
  -h, --help                show this help and exit
      --version             show the version and exit

Ctrl-C stops a split or join; what was written so far stays.
Exit status: 0 success, 1 failure, 2 wrong usage, 130 interrupted.
)";

// Thrown by the parsing helpers and caught in RunTerminalCommand, which adds the hint about --help
// and returns UsageError.
class UsageProblem : public std::runtime_error {
public:
    explicit UsageProblem(const QString& what)
        : std::runtime_error(what.toStdString()) {}
};

// Goes to stderr, so that checksum lines on stdout can be piped on without complaints among them.
void Complain(const QString& words) {
    std::fprintf(stderr, "pellacorn: %s\n", words.toLocal8Bit().constData());
}

// The defaults stand until an option overwrites them; when an option is repeated, its last value
// wins.
struct Arguments {
    QStringList operands;
    QString size = QStringLiteral("100M");
    QString folder; // empty: the file's own folder
};

// Reads operands and the options that `command` takes ("-s" and "-d" for split, "-d" for join).
Arguments ParseArguments(const QStringList& words, const QString& command) {
    const bool takesSize = command == QLatin1String("split");
    const bool takesFolder = command != QLatin1String("md5");
    Arguments arguments;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // Everything after a bare "--" is an operand, so a file whose name starts with a dash can
        // still be given.
        if (word == QLatin1String("--")) {
            arguments.operands += words.mid(i + 1);
            break;
        }
        if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("-")) {
            arguments.operands << word;
            continue;
        }
        QString name = word;
        QString value;
        bool valueGiven = false;
        if (word.startsWith(QLatin1String("--"))) {
            const qsizetype equals = word.indexOf(QLatin1Char('='));
            valueGiven = equals >= 0;
            name = word.left(valueGiven ? equals : word.size());
            value = valueGiven ? word.mid(equals + 1) : QString();
            // Long options may be shortened: "--si=5M" gives the name "--si", a prefix of
            // "--size", and so becomes "-s". The length test keeps out "--=5M", whose name "--" is
            // a prefix of both options.
            if (QStringLiteral("--size").startsWith(name) && name.size() > 2)
                name = QStringLiteral("-s");
            else if (QStringLiteral("--destination").startsWith(name) && name.size() > 2)
                name = QStringLiteral("-d");
        } else if (word.size() > 2) {
            // A value may be attached to a short option: "-s700M" splits into "-s" and "700M".
            name = word.left(2);
            value = word.mid(2);
            valueGiven = true;
        }
        const bool known = (name == QLatin1String("-s") && takesSize) ||
                           (name == QLatin1String("-d") && takesFolder);
        if (!known)
            throw UsageProblem(QStringLiteral("unknown option '%1' for %2").arg(word, command));
        if (!valueGiven) {
            // Steps on to the next word and takes it as the value, even if it starts with a dash;
            // the loop's own ++i then passes over it.
            if (++i == words.size())
                throw UsageProblem(QStringLiteral("option '%1' needs a value").arg(word));
            value = words[i];
        }
        (name == QLatin1String("-s") ? arguments.size : arguments.folder) = value;
    }
    return arguments;
}

// The one operand that split and join take.
QString OnlyOperand(const Arguments& arguments, const char* what) {
    if (arguments.operands.isEmpty())
        throw UsageProblem(QStringLiteral("missing %1 operand").arg(what));
    if (arguments.operands.size() > 1)
        throw UsageProblem(QStringLiteral("extra operand '%1'").arg(arguments.operands[1]));
    return arguments.operands[0];
}

// Text that does not fit the pattern and a count refused with InvalidIntegerError end in the same
// complaint, as the empty catch falls through to the throw.
qint64 PieceSize(const QString& text) {
    // The anchors make the pattern cover the whole text, so "700MB" and "1.5M" are refused rather
    // than read in part. A sign is let through here, which leaves signed counts to ParseSizeCount.
    static const QRegularExpression countAndUnit(QStringLiteral("\\A([+-]?[0-9]+)([KkMm])\\z"));
    const QRegularExpressionMatch match = countAndUnit.match(text);
    try {
        if (match.hasMatch()) {
            const SizeUnit unit =
                match.captured(2).toUpper() == QLatin1String("K") ? SizeUnit::KB : SizeUnit::MB;
            return SizeToBytes(unit, ParseSizeCount(match.captured(1)));
        }
    } catch (const InvalidIntegerError&) {
    }
    throw UsageProblem(
        QStringLiteral("invalid size '%1': give a whole number with K or M, such as 700M")
            .arg(text));
}

// Why `path` is not an existing folder (or, with `folder` false, an existing file); empty when it
// is one.
QString WhyNotThere(const QString& path, bool folder) {
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return SystemReason(errno);
    if (S_ISDIR(info.st_mode) != folder)
        return SystemReason(folder ? ENOTDIR : EISDIR);
    return {};
}

// The folder that the pieces or the joined file go to, ending in the path delimiter; the
// file's own folder unless one was given. Empty when the folder does not exist.
std::optional<QString> Destination(const Arguments& arguments, const QString& file) {
    QString folder = arguments.folder.isEmpty() ? FolderPart(file) : arguments.folder;
    // An empty string is still a value here, so the callers go on with it; only nullopt stops
    // them, and the complaint has been printed by then.
    if (folder.isEmpty())
        return folder; // the current folder
    if (const QString why = WhyNotThere(folder, true); !why.isEmpty()) {
        Complain(QStringLiteral("cannot use folder '%1': %2").arg(folder, why));
        return std::nullopt;
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Ctrl-C cancels a split or join as the window's Cancel does; a second one ends the program.
void CancelJobs(int) {
    // One handler serves both commands, so it sets both flags without asking which job is running.
    CancelSplit = true;
    CancelJoin = true;
}

void CancelOnInterrupt() {
    // A job started in the background of a script ignores Ctrl-C, as the shell meant it to.
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = CancelJobs;
    // SA_RESETHAND restores the default action once the handler is entered, which is why a second
    // Ctrl-C ends the program. SA_RESTART lets a read or write that the signal interrupted resume
    // instead of failing with EINTR.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

// The operand and the size are checked before the folder, so wrong usage is reported before the
// disk is looked at. A size that parses but is not above zero gives Failure, not UsageError.
int Split(const Arguments& arguments) {
    const QString file = OnlyOperand(arguments, "file");
    const qint64 chunkSize = PieceSize(arguments.size);
    const std::optional<QString> folder = Destination(arguments, file);
    if (!folder)
        return Failure;
    if (chunkSize <= 0) {
        Complain(QStringLiteral("the piece size must be above zero"));
        return Failure;
    }
    TerminalJobView view(stderr, file);
    // Cleared before the handler is installed; the other way round, a Ctrl-C arriving in between
    // would be wiped out and the split would run on.
    CancelSplit = false;
    CancelOnInterrupt();
    SplitWorker(TSplitJob{file, *folder, chunkSize}, view);
    return view.ExitStatus();
}

int Join(const Arguments& arguments) {
    const QString piece = OnlyOperand(arguments, "piece");
    if (const QString why = WhyNotThere(piece, false); !why.isEmpty()) {
        Complain(QStringLiteral("cannot open '%1': %2").arg(piece, why));
        return Failure;
    }
    const std::optional<QString> folder = Destination(arguments, piece);
    if (!folder)
        return Failure;
    TerminalJobView view(stderr, piece);
    // The same order as in Split: clear the flag first, then let Ctrl-C set it.
    CancelJoin = false;
    CancelOnInterrupt();
    JoinWorker(TJoinJob{piece, *folder}, view);
    return view.ExitStatus();
}

// md5sum's line: a name holding a backslash or a line break is escaped, and the line then
// starts with a backslash, so that 'md5sum -c' reads the name back.
QByteArray ChecksumLine(const QByteArray& hex, const QByteArray& name) {
    if (!name.contains('\\') && !name.contains('\n'))
        return hex + "  " + name + '\n';
    QByteArray escaped = name;
    // Backslashes are doubled first. In the reverse order the backslash written for a line break
    // would be doubled too, and the name would read back with a backslash and an "n" instead of
    // the break.
    escaped.replace("\\", "\\\\").replace("\n", "\\n");
    return '\\' + hex + "  " + escaped + '\n';
}

// A file that cannot be read does not stop the rest: its reason goes to stderr, the loop moves on,
// and the status stays Failure even if later files succeed.
int Md5(const Arguments& arguments) {
    if (arguments.operands.isEmpty())
        throw UsageProblem(QStringLiteral("missing file operand"));
    int status = Success;
    for (const QString& name : arguments.operands) {
        const FileDigest result = DigestWholeFile(name);
        if (!result.digest) {
            Complain(name + QStringLiteral(": ") + result.reason);
            status = Failure;
            continue;
        }
        const QByteArray hex = DigestToHex(*result.digest).toLower().toLatin1();
        std::fputs(ChecksumLine(hex, QFile::encodeName(name)).constData(), stdout);
    }
    // Output is buffered, so a full disk may show only at this flush; it turns an otherwise good
    // run into Failure.
    return std::fflush(stdout) == 0 ? status : Failure;
}

} // namespace

// Other words with a leading dash, such as "-platform", are no command and are left for Qt. An
// empty first argument has no dash, so it counts as a command and is then refused as unknown.
bool IsTerminalCommand(int argc, char* argv[]) {
    if (argc < 2)
        return false;
    const QByteArray first = argv[1];
    return !first.startsWith('-') || first == "--help" || first == "-h" || first == "--version";
}

// Reads argv[1] unchecked, so call it only after IsTerminalCommand has returned true, which
// guarantees at least two arguments.
int RunTerminalCommand(int argc, char* argv[]) {
    std::setlocale(LC_ALL, ""); // the system's reasons in the user's language
    QStringList words;
    for (int i = 2; i < argc; ++i)
        words << QFile::decodeName(argv[i]);
    const QString command = QFile::decodeName(argv[1]);
    try {
        if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
            std::fputs(Usage, stdout);
            return Success;
        }
        if (command == QLatin1String("--version")) {
            std::printf("pellacorn %s\n", AppVersion.toLatin1().constData());
            return Success;
        }
        if (command == QLatin1String("split"))
            return Split(ParseArguments(words, command));
        if (command == QLatin1String("join"))
            return Join(ParseArguments(words, command));
        if (command == QLatin1String("md5"))
            return Md5(ParseArguments(words, command));
        throw UsageProblem(QStringLiteral("unknown command '%1'").arg(command));
    } catch (const UsageProblem& problem) {
        Complain(QString::fromLocal8Bit(problem.what()));
        std::fputs("Try 'pellacorn --help' for more information.\n", stderr);
        return UsageError;
    }
}
