#include "terminal/TerminalCommand.h"

#include "base/AppInfo.h"
#include "base/PathParts.h"
#include "base/SystemReason.h"
#include "jobs/JoinWorker.h"
#include "jobs/SplitWorker.h"
#include "jobs/UnstoppableWork.h"
#include "terminal/QuotedName.h"
#include "terminal/TerminalChecksum.h"
#include "terminal/TerminalJobView.h"
#include "terminal/TerminalOutput.h"

#include <QHash>
#include <QRegularExpression>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

namespace {

enum ExitStatus { Success = 0, Failure = 1, UsageError = 2 };

class UsageProblem : public std::runtime_error {
public:
    explicit UsageProblem(const QByteArray& what)
        : std::runtime_error(what.toStdString()) {}
};

struct OptionRule {
    char letter; // 0 when the option has only its long name
    const char* name;
    const char* value; // the value's placeholder; null for an option that takes none
    const char* help;
};

const OptionRule HelpOption{'h', "help", nullptr, "show this help and exit"};
const OptionRule VerboseOption{'v', "verbose", nullptr, "print a line for each file written"};

struct Arguments {
    QList<QByteArray> operands;
    QHash<QByteArray, QByteArray> given; // long option name to its value ("" for a flag)
    QList<QByteArray> order;             // the long names of the options, as they were given

    bool Has(const char* name) const { return given.contains(name); }
    // Which of `names` was given last; empty when none was.
    QByteArray LastOf(const QList<QByteArray>& names) const {
        for (auto name = order.crbegin(); name != order.crend(); ++name)
            if (names.contains(*name))
                return *name;
        return {};
    }
};

struct Command {
    const char* name;
    const char* operands;
    const char* description;
    QList<OptionRule> options;
    int (*run)(const Arguments&);
};

// The option of `command` that `word` (a long name or an unambiguous start of one) stands for.
const OptionRule& LongOption(const Command& command, const QByteArray& word) {
    const OptionRule* found = nullptr;
    for (const OptionRule& option : command.options) {
        if (word == option.name)
            return option;
        if (QByteArray(option.name).startsWith(word)) {
            if (found != nullptr)
                throw UsageProblem("option " + QuotedName("--" + word) + " is ambiguous");
            found = &option;
        }
    }
    if (found == nullptr)
        throw UsageProblem("unknown option " + QuotedName("--" + word) + " for " + command.name);
    return *found;
}

const OptionRule& ShortOption(const Command& command, char letter) {
    for (const OptionRule& option : command.options)
        if (option.letter == letter)
            return option;
    throw UsageProblem("unknown option " + QuotedName(QByteArray("-") + letter) + " for " +
                       command.name);
}

// Reads operands and the options of `command`, as getopt_long does: "--name=value" or
// "--name value", "-xVALUE" or "-x VALUE", flags grouped as "-cw", and "--" before operands
// that start with "-".
Arguments ParseArguments(const Command& command, const QList<QByteArray>& words) {
    Arguments arguments;
    const auto valueOf = [&](const OptionRule& option, qsizetype& i, QByteArray inline_,
                             bool hasInline) {
        if (option.value == nullptr) {
            if (hasInline)
                throw UsageProblem(QByteArray("option '--") + option.name +
                                   "' does not take a value");
            return QByteArray("");
        }
        if (hasInline)
            return inline_;
        if (++i == words.size())
            throw UsageProblem(QByteArray("option '--") + option.name + "' needs a value");
        return words[i];
    };
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArray& word = words[i];
        if (word == "--") {
            arguments.operands += words.mid(i + 1);
            break;
        }
        if (!word.startsWith('-') || word == "-") {
            arguments.operands << word;
            continue;
        }
        if (word.startsWith("--")) {
            const qsizetype equals = word.indexOf('=');
            const QByteArray name = word.mid(2, equals < 0 ? -1 : equals - 2);
            const OptionRule& option = LongOption(command, name);
            arguments.given[option.name] =
                valueOf(option, i, equals < 0 ? QByteArray() : word.mid(equals + 1), equals >= 0);
            arguments.order << option.name;
            continue;
        }
        for (qsizetype at = 1; at < word.size(); ++at) {
            const OptionRule& option = ShortOption(command, word[at]);
            const bool rest = option.value != nullptr && at + 1 < word.size();
            arguments.given[option.name] = valueOf(option, i, word.mid(at + 1), rest);
            arguments.order << option.name;
            if (option.value != nullptr)
                break;
        }
    }
    return arguments;
}

// The one operand that split and join take.
QByteArray OnlyOperand(const Arguments& arguments, const char* what) {
    if (arguments.operands.isEmpty())
        throw UsageProblem(QByteArray("missing ") + what + " operand");
    if (arguments.operands.size() > 1)
        throw UsageProblem("extra operand " + QuotedName(arguments.operands[1]));
    return arguments.operands[0];
}

// A byte count with an optional unit: K, M, G count in powers of 1024 as coreutils' split reads
// them (KiB, MiB, GiB alike), KB, MB, GB in powers of 1000. Above zero, within 64 bits.
qint64 PieceSize(const QByteArray& text) {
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
    if (count.startsWith(QLatin1Char('-')) || !count.contains(nonZeroDigit))
        throw UsageProblem(wrong + ": the piece size must be above zero");
    const bool decimal = match.captured(3).compare(QLatin1String("B"), Qt::CaseInsensitive) == 0;
    const qint64 base = decimal ? 1000 : 1024;
    const QString letter = match.captured(2).toUpper();
    const int power = letter.isEmpty() ? 0 : int(QStringLiteral(" KMG").indexOf(letter));
    qint64 unit = 1;
    for (int i = 0; i < power; ++i)
        unit *= base;
    bool fits = false;
    const qint64 value = count.toLongLong(&fits);
    if (!fits || value > std::numeric_limits<qint64>::max() / unit)
        throw UsageProblem(wrong + ": it is too large");
    return value * unit;
}

// Why `path` is not an existing folder; empty when it is one.
QString WhyNoFolder(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return SystemReason(errno);
    if (!S_ISDIR(info.st_mode))
        return SystemReason(ENOTDIR);
    return {};
}

// The folder that the pieces or the joined file go to, ending in the path delimiter; the
// file's own folder unless one was given. Nothing when the folder does not exist.
std::optional<QByteArray> Destination(const Arguments& arguments, const QByteArray& file) {
    QByteArray folder = arguments.given.value("destination", FolderPart(file));
    if (folder.isEmpty())
        return folder; // the current folder
    if (const QString why = WhyNoFolder(folder); !why.isEmpty()) {
        Complain("cannot use folder " + QuotedName(folder) + ": " + why.toLocal8Bit());
        return std::nullopt;
    }
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

void RefuseEmptyFolder(const Arguments& arguments) {
    if (arguments.given.value("destination", "-").isEmpty())
        throw UsageProblem("the folder of --destination is empty; leave the option out to write "
                           "beside the file");
}

// The job that Ctrl-C, TERM and HUP cancel, as the window's Cancel does; a second one ends the
// program, once a copy over an old file that it may be making is done.
JobControl terminalJob;
// The signal that cancelled it; 0 while none did.
volatile std::sig_atomic_t stoppedBy = 0;

void CancelJob(int signal) {
    if (stoppedBy != 0) {
        EndBySignal(signal);
        return;
    }
    stoppedBy = signal;
    terminalJob.cancel = true;
}

void CancelOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A job started in the background of a script ignores Ctrl-C, as the shell meant it to.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = CancelJob;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

// The view's status, or 128 and the signal's number for a job that a signal cancelled, as a
// shell reports a program that the signal ended.
int JobStatus(const TerminalJobView& view) {
    return view.ExitStatus() == 130 && stoppedBy != 0 ? 128 + stoppedBy : view.ExitStatus();
}

int Split(const Arguments& arguments) {
    const QByteArray file = OnlyOperand(arguments, "file");
    const qint64 chunkSize = PieceSize(arguments.given.value("size", "100M"));
    RefuseEmptyFolder(arguments);
    const std::optional<QByteArray> folder = Destination(arguments, file);
    if (!folder)
        return Failure;
    TerminalJobView view(stderr, file, arguments.Has("verbose"));
    CancelOnSignals();
    // The last of the two given counts; the list is written unless asked not to.
    const bool writeList = arguments.LastOf({"checksum", "no-checksum"}) != "no-checksum";
    SplitWorker(TSplitJob{file, *folder, chunkSize, CopyMethod::Kernel, writeList}, terminalJob,
                view);
    return JobStatus(view);
}

int Join(const Arguments& arguments) {
    const QByteArray piece = OnlyOperand(arguments, "piece");
    RefuseEmptyFolder(arguments);
    const std::optional<QByteArray> folder = Destination(arguments, piece);
    if (!folder)
        return Failure;
    TerminalJobView view(stderr, piece, arguments.Has("verbose"));
    CancelOnSignals();
    JoinWorker(TJoinJob{piece, *folder, CopyMethod::Kernel, arguments.Has("any-sizes")},
               terminalJob, view);
    return JobStatus(view);
}

int Md5(const Arguments& arguments) {
    // As in md5sum, the last of the three given is the one that counts.
    const QByteArray last = arguments.LastOf({"quiet", "status", "warn"});
    const CheckOptions options{last == "quiet", last == "status", last == "warn"};
    if (!arguments.Has("check")) {
        for (const char* checkOnly : {"quiet", "status", "warn"})
            if (arguments.Has(checkOnly))
                throw UsageProblem(QByteArray("the --") + checkOnly +
                                   " option is meaningful only when checking checksums");
        return PrintChecksums(arguments.operands);
    }
    return CheckChecksums(arguments.operands, options);
}

const char* const SizeHelp =
    "SIZE is a whole number of bytes, or one followed by K, M or G (powers of 1024)\n"
    "or KB, MB or GB (powers of 1000).\n";

const QList<Command>& Commands() {
    static const QList<Command> commands{
        {"split",
         "FILE",
         "Write FILE.001, FILE.002, ... each of SIZE bytes but the last, which holds the rest,\n"
         "and FILE.md5 beside them: md5sum's line for each piece and, once the split has\n"
         "finished, for the whole file. A split that is stopped leaves FILE.md5 without\n"
         "the whole file's line, and a join of its pieces is refused.\n",
         {{'s', "size", "SIZE", "piece size; 100M when not given"},
          {'d', "destination", "FOLDER", "write into FOLDER instead of FILE's own folder"},
          {'m', "checksum", nullptr, "write FILE.md5 (the default)"},
          {0, "no-checksum", nullptr,
           "keep no FILE.md5: it is written while the split runs and removed at its end"},
          VerboseOption,
          HelpOption},
         Split},
        {"join",
         "PIECE",
         "Write the file that PIECE's set was split from, joining the set from its first\n"
         "piece up to the first number that is missing. The pieces must have the sizes\n"
         "that a split gives them: the first one's size, and the last no larger. When\n"
         "NAME.md5 lies beside PIECE, each piece is checked against its line as it is read\n"
         "and the joined file against NAME's, and the joined file takes its name only once\n"
         "every check has passed. The join is refused when NAME.md5 cannot be read, holds\n"
         "no line of md5sum's format, lacks NAME's line (a split that did not finish), or\n"
         "lists other pieces than those present. Without NAME.md5 nothing is checked.\n",
         {{'d', "destination", "FOLDER", "write into FOLDER instead of PIECE's own folder"},
          {0, "any-sizes", nullptr, "join pieces of any sizes whole, as a set made by hand"},
          VerboseOption,
          HelpOption},
         Join},
        {"md5",
         "[FILE]...",
         "Print each FILE's MD5 checksum in the format of md5sum, or check them.\n"
         "With no FILE, or when FILE is -, read standard input.\n",
         {{'c', "check", nullptr, "read checksums from the FILEs and check them"},
          {0, "quiet", nullptr, "with -c, print no OK line for each file that matches"},
          {0, "status", nullptr, "with -c, print nothing: the exit status tells"},
          {'w', "warn", nullptr, "with -c, warn of each line that is not a checksum line"},
          HelpOption},
         Md5},
    };
    return commands;
}

QByteArray OptionLines(const QList<OptionRule>& options) {
    QByteArray lines;
    for (const OptionRule& option : options) {
        QByteArray left = option.letter != 0 ? QByteArray("  -") + option.letter + ", " : "      ";
        left += QByteArray("--") + option.name;
        if (option.value != nullptr)
            left += QByteArray("=") + option.value;
        lines += left.leftJustified(28, ' ') + ' ' + option.help + '\n';
    }
    return lines;
}

QByteArray CommandHelp(const Command& command) {
    QByteArray help = QByteArray("Usage: pellacorn ") + command.name + " [OPTION]... " +
                      command.operands + '\n' + command.description + '\n' +
                      OptionLines(command.options);
    if (qstrcmp(command.name, "split") == 0)
        help += QByteArray("\n") + SizeHelp;
    return help;
}

QByteArray ProgramHelp() {
    QByteArray help =
        "Usage: pellacorn COMMAND [OPTION]... FILE...\n"
        "  or:  pellacorn [Qt options]\n"
        "Split a file into numbered pieces, join such a set back into one file, or "
        "print or\ncheck MD5 checksums. With no command, Pellacorn opens its window.\n";
    for (const Command& command : Commands()) {
        help += QByteArray("\npellacorn ") + command.name + " [OPTION]... " + command.operands +
                '\n' + command.description;
        QList<OptionRule> options = command.options;
        options.removeLast(); // --help, shown once below
        help += OptionLines(options);
    }
    help += "\nWithout a command:\n" + OptionLines({HelpOption}) +
            OptionLines({{0, "version", nullptr, "show the version and exit"}}) + '\n' + SizeHelp +
            "Ctrl-C, TERM or HUP stops a split or join; what was written so far stays.\n"
            "Exit status: 0 success, 1 failure, 2 wrong usage, 130 after Ctrl-C, 143 after\n"
            "TERM, 129 after HUP.\n";
    return help;
}

int RunCommand(const Command& command, const QList<QByteArray>& words) {
    const Arguments arguments = ParseArguments(command, words);
    if (arguments.Has("help")) {
        WriteOut(CommandHelp(command));
        return Success;
    }
    return command.run(arguments);
}

int Run(int argc, char* argv[]) {
    const QByteArray first = argv[1];
    QList<QByteArray> words;
    for (int i = 2; i < argc; ++i)
        words << QByteArray(argv[i]);
    if (first == "--help" || first == "-h") {
        WriteOut(ProgramHelp());
        return Success;
    }
    if (first == "--version") {
        WriteOut("pellacorn " + AppVersion.toLatin1() + '\n');
        return Success;
    }
    for (const Command& command : Commands())
        if (first == command.name)
            return RunCommand(command, words);
    if (first.startsWith('-'))
        throw UsageProblem("unknown option " + QuotedName(first));
    throw UsageProblem("unknown command " + QuotedName(first));
}

// Qt's own options, which the window takes, with one dash or two.
bool IsQtOption(QByteArray word) {
    static const QList<QByteArray> qtOptions{"platform",
                                             "platformpluginpath",
                                             "platformtheme",
                                             "plugin",
                                             "qwindowgeometry",
                                             "qwindowicon",
                                             "qwindowtitle",
                                             "reverse",
                                             "session",
                                             "style",
                                             "stylesheet",
                                             "widgetcount",
                                             "display",
                                             "geometry",
                                             "name",
                                             "title",
                                             "visual",
                                             "ncols",
                                             "cmap",
                                             "im",
                                             "inputstyle",
                                             "nograb",
                                             "dograb",
                                             "sync",
                                             "fn",
                                             "font",
                                             "bg",
                                             "background",
                                             "fg",
                                             "foreground",
                                             "btn",
                                             "button",
                                             "qmljsdebugger",
                                             "testability",
                                             "qdevicepixelratio"};
    if (word.startsWith("--"))
        word.remove(0, 1);
    if (!word.startsWith('-'))
        return false;
    const qsizetype equals = word.indexOf('=');
    return qtOptions.contains(word.mid(1, equals < 0 ? -1 : equals - 1));
}

} // namespace

bool IsTerminalCommand(int argc, char* argv[]) {
    return argc >= 2 && !IsQtOption(argv[1]);
}

int RunTerminalCommand(int argc, char* argv[]) {
    std::setlocale(LC_ALL, ""); // the system's reasons in the user's language
    int status;
    try {
        status = Run(argc, argv);
    } catch (const UsageProblem& problem) {
        Complain(problem.what());
        std::fputs("Try 'pellacorn --help' for more information.\n", stderr);
        status = UsageError;
    }
    return FinishOutput(status);
}
