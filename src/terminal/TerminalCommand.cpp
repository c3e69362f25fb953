/*
 * Decides from the first argument whether the program was started for the terminal or for its
 * window, and runs the terminal's side. RunTerminalCommand relies on IsTerminalCommand having said
 * yes to the same arguments, as Run reads argv[1] without looking at argc. Run answers the help
 * and version options itself and hands other words to the matching entry of Commands(), the list
 * from which the help text is also built. A UsageProblem thrown on the way is caught in one place
 * and becomes status 2.
 */
#include "terminal/TerminalCommand.h"

#include "base/QuotedName.h"
#include "terminal/CommandLine.h"
#include "terminal/JoinCommand.h"
#include "terminal/Md5Command.h"
#include "terminal/RepairCommand.h"
#include "terminal/SplitCommand.h"
#include "terminal/TerminalOutput.h"
#include "terminal/VerifyCommand.h"

#include <clocale>
#include <cstdio>

namespace {

// The order here is the order in the help text. The pointers stay valid because they lead to
// static objects inside the command functions, and building the list at the first call avoids
// depending on the order in which files initialise their globals.
const QList<const Command*>& Commands() {
    static const QList<const Command*> commands{&SplitCommand(), &JoinCommand(), &VerifyCommand(),
                                                &RepairCommand(), &Md5Command()};
    return commands;
}

// The whole word must match, case included, so "./split" gives null and can be taken for a file.
const Command* CommandNamed(const QByteArray& word) {
    for (const Command* command : Commands())
        if (word == command->name)
            return command;
    return nullptr;
}

QByteArray ProgramHelp() {
    QByteArray help =
        "Usage: pellacorn COMMAND [OPTION]... FILE...\n"
        "  or:  pellacorn [Qt options] [FILE]\n"
        "  or:  pellacorn [Qt options] --checksum FILE\n"
        "Split a file into numbered pieces, join such a set back into one file, or "
        "print or\ncheck MD5 checksums. With no command, Pellacorn opens its window: with "
        "a piece of a\nset (NAME.001, ...) filled in on the Joiner, with any other FILE on "
        "the Splitter, and\nwith --checksum on the Checksum tab, showing FILE's MD5. A "
        "file named like a command\nis given as ./split.\n";
    // Gathered apart, so that the commands' notes follow all the option lists instead of
    // interrupting them.
    QByteArray notes;
    for (const Command* command : Commands()) {
        help += QByteArray("\npellacorn ") + command->name + " [OPTION]... " + command->operands +
                '\n' + command->description;
        // --help and --version are shown once below.
        QList<const OptionSpelling*> options = command->options;
        // `options` is a copy, so removing entries leaves the command's own list whole for its own
        // help.
        options.removeIf([](const OptionSpelling* option) {
            return qstrcmp(option->name, HelpSpelling.name) == 0 ||
                   qstrcmp(option->name, VersionSpelling.name) == 0;
        });
        help += OptionLines(options);
        notes += command->notes;
    }
    help += "\nWithout a command:\n" + OptionLines({&HelpSpelling, &VersionSpelling}) + '\n' +
            notes +
            "Ctrl-C, TERM or HUP stops a split or join; what was written so far stays.\n"
            "Exit status: 0 success, 1 failure, 2 wrong usage, 130 after Ctrl-C, 143 after\n"
            "TERM, 129 after HUP.\n";
    return help;
}

// Needs argc of at least 2. The command receives the words after its name, from argv[2] on.
int Run(int argc, char* argv[]) {
    const QByteArray first = argv[1];
    QList<QByteArray> words;
    for (int i = 2; i < argc; ++i)
        words << QByteArray(argv[i]);
    if (first == "--help" || first == "-h")
        return ShowHelpText(ProgramHelp());
    if (first == "--version")
        return ShowHelpText(VersionLine());
    if (const Command* command = CommandNamed(first))
        return command->run(words);
    // IsTerminalCommand lets through command names and words with a dash, and the names were dealt
    // with above, so what arrives here is worded as an option.
    throw UsageProblem("unknown option " + QuotedName(first));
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
    // Takes one of two dashes away, so that "--style" and "-style" are looked up alike.
    if (word.startsWith("--"))
        word.remove(0, 1);
    if (!word.startsWith('-'))
        return false;
    // Drops a value joined by "=": in "-style=fusion" the sign is at 6, so mid(1, 5) gives
    // "style". Without one, the length -1 takes the rest of the word.
    const qsizetype equals = word.indexOf('=');
    return qtOptions.contains(word.mid(1, equals < 0 ? -1 : equals - 1));
}

} // namespace

// Only the first argument counts: a command name after a Qt option or a file does not make this
// true. A word that is neither a command nor begins with a dash is left to the window.
bool IsTerminalCommand(int argc, char* argv[]) {
    if (argc < 2)
        return false;
    const QByteArray first = argv[1];
    return CommandNamed(first) != nullptr || (first.startsWith('-') && !IsQtOption(first));
}

// Catches UsageProblem alone; another exception would pass through to the caller. Both paths end
// in FinishOutput, which is given the status and has the last word on it.
int RunTerminalCommand(int argc, char* argv[]) {
    std::setlocale(LC_ALL, ""); // the system's reasons in the user's language
    int status;
    try {
        status = Run(argc, argv);
    } catch (const UsageProblem& problem) {
        Complain(problem.what());
        std::fputs("Try 'pellacorn --help' for more information.\n", stderr);
        status = 2;
    }
    return FinishOutput(status);
}
