#pragma once

#include <QByteArray>
#include <QList>
#include <stdexcept>
#include <utility>

// The words of a command line read into a command's own record of options, in one place for every
// command, as getopt_long reads them: "--name=value" or "--name value", a long name shortened
// to any start that only it has, "-xVALUE" or "-x VALUE", flags grouped as "-cw", options before
// and after the operands, and "--" before operands that start with "-".

// A mistake in the command line, in words for the user: the program says it and exits with 2.
class UsageProblem : public std::runtime_error {
public:
    explicit UsageProblem(const QByteArray& what)
        : std::runtime_error(what.toStdString()) {}
};

// An option as the command line spells it and the help shows it.
struct OptionSpelling {
    char letter;       // 0 when the option has only its long name
    const char* name;  // the long name, without its dashes
    const char* value; // the value's placeholder; null for an option that takes none
    const char* help;
};

// The operands, and the options in the order given: the index of each one's spelling and its
// value, empty for a flag.
struct GivenWords {
    QList<QByteArray> operands;
    QList<std::pair<qsizetype, QByteArray>> options;
};

// Reads `words` against the options that `spellings` allow; `command` names the command in a
// complaint about an unknown option. Throws UsageProblem.
GivenWords ReadWords(const QList<const OptionSpelling*>& spellings, const QList<QByteArray>& words,
                     const char* command);

// The lines of the help that show `spellings`, one each, their words aligned.
QByteArray OptionLines(const QList<const OptionSpelling*>& spellings);

// Writes a help or version text to standard output; returns the exit status of success.
int ShowHelpText(const QByteArray& text);

// What every command's record holds besides its own options.
struct CommandOptions {
    QList<QByteArray> operands;
    bool help = false;
    bool version = false;
};

// An option of a command whose record is `Options`: how it is spelt, and what it sets.
template <typename Options> struct OptionRule : OptionSpelling {
    // Records the option's value, or throws UsageProblem for a value that it cannot take.
    void (*set)(Options& options, const QByteArray& value);
};

template <typename Options>
QList<const OptionSpelling*> Spellings(const QList<OptionRule<Options>>& rules) {
    QList<const OptionSpelling*> spellings;
    for (const OptionRule<Options>& rule : rules)
        spellings << &rule;
    return spellings;
}

// The record of `words`: each option sets its part in the order given, so that the last of
// repeated options counts.
template <typename Options>
Options ParseOptions(const QList<OptionRule<Options>>& rules, const QList<QByteArray>& words,
                     const char* command) {
    const GivenWords given = ReadWords(Spellings(rules), words, command);
    Options options;
    options.operands = given.operands;
    for (const auto& [index, value] : given.options)
        rules[index].set(options, value);
    return options;
}

// --help and --version, which every command takes.
extern const OptionSpelling HelpSpelling;
extern const OptionSpelling VersionSpelling;
template <typename Options> OptionRule<Options> HelpRule() {
    return {HelpSpelling, [](Options& options, const QByteArray&) { options.help = true; }};
}
template <typename Options> OptionRule<Options> VersionRule() {
    return {VersionSpelling, [](Options& options, const QByteArray&) { options.version = true; }};
}

// The one operand that a command takes, `what` naming it when it is missing.
QByteArray OnlyOperand(const CommandOptions& options, const char* what);

// A command of the terminal: its name, what its help says, and how it runs.
struct Command {
    const char* name;
    const char* operands;    // as the usage line shows them
    const char* description; // lines, each ending in a line break
    QList<const OptionSpelling*> options;
    const char* notes; // lines after the options; empty when there are none
    // Runs the command on the words after its name; returns the exit status.
    int (*run)(const QList<QByteArray>& words);
};

// `pellacorn COMMAND --help`.
QByteArray CommandHelp(const Command& command);

// "pellacorn VERSION", as --version shows it.
QByteArray VersionLine();

// Reads `words` into the command's record and runs it, or shows its help or the version when
// either is asked for.
template <typename Options>
int RunCommand(const Command& command, const QList<OptionRule<Options>>& rules,
               const QList<QByteArray>& words, int (*run)(const Options&)) {
    const Options options = ParseOptions(rules, words, command.name);
    if (options.help)
        return ShowHelpText(CommandHelp(command));
    if (options.version)
        return ShowHelpText(VersionLine());
    return run(options);
}
