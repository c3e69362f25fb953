/*
 * Sorts a command's words into operands and options by matching them against the spellings it is
 * given, and builds the help and version texts. ReadWords walks the words once and has LongOption
 * or ShortOption turn each option into its index in the spellings, which it stores with the value
 * in the order given. A mistake leaves as UsageProblem, so a caller gets a complete GivenWords or
 * none.
 */
#include "terminal/CommandLine.h"

#include "base/AppInfo.h"
#include "base/QuotedName.h"
#include "terminal/TerminalOutput.h"

namespace {

// The option that `word` (a long name or a start that only one long name has) stands for.
qsizetype LongOption(const QList<const OptionSpelling*>& spellings, const QByteArray& word,
                     const char* command) {
    // Stays -1 until a name starts with the word. A whole name returns at once, so it wins over
    // longer names that begin with it.
    qsizetype found = -1;
    for (qsizetype i = 0; i < spellings.size(); ++i) {
        if (word == spellings[i]->name)
            return i;
        if (QByteArray(spellings[i]->name).startsWith(word)) {
            // With "status" and "strict" among the spellings, "st" fits both and is refused, while
            // "sta" gives "status".
            if (found >= 0) {
                // Unless the word is a whole name further on.
                for (qsizetype later = i + 1; later < spellings.size(); ++later)
                    if (word == spellings[later]->name)
                        return later;
                throw UsageProblem("option " + QuotedName("--" + word) + " is ambiguous");
            }
            found = i;
        }
    }
    if (found < 0)
        throw UsageProblem("unknown option " + QuotedName("--" + word) + " for " + command);
    return found;
}

qsizetype ShortOption(const QList<const OptionSpelling*>& spellings, char letter,
                      const char* command) {
    for (qsizetype i = 0; i < spellings.size(); ++i)
        if (spellings[i]->letter == letter)
            return i;
    throw UsageProblem("unknown option " + QuotedName(QByteArray("-") + letter) + " for " +
                       command);
}

} // namespace

const OptionSpelling HelpSpelling{'h', "help", nullptr, "show this help and exit"};
const OptionSpelling VersionSpelling{0, "version", nullptr, "show the version and exit"};

GivenWords ReadWords(const QList<const OptionSpelling*>& spellings, const QList<QByteArray>& words,
                     const char* command) {
    GivenWords given;
    // The value of `option`: the one written into its word, or the next word.
    const auto valueOf = [&](const OptionSpelling& option, qsizetype& i,
                             const std::optional<QByteArray>& written) {
        if (option.value == nullptr) {
            if (written)
                throw UsageProblem(QByteArray("option '--") + option.name +
                                   "' does not take a value");
            return QByteArray("");
        }
        // An empty value still counts as written: "--name=" gives an empty value and leaves the
        // next word alone.
        if (written)
            return *written;
        // This moves the word loop's own index, so the value is not read again as an option or
        // operand. The next word is taken even when it starts with "-".
        if (++i == words.size())
            throw UsageProblem(QByteArray("option '--") + option.name + "' needs a value");
        return words[i];
    };
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArray& word = words[i];
        if (word == "--") {
            given.operands += words.mid(i + 1);
            break;
        }
        // A lone "-" is an operand; the loop over letters below would find none in it and drop it.
        if (!word.startsWith('-') || word == "-") {
            given.operands << word;
            continue;
        }
        if (word.startsWith("--")) {
            const qsizetype equals = word.indexOf('=');
            // The length leaves out the two dashes: in "--output=-" the sign is at 8, so six
            // characters make the name. Without a sign, -1 takes the rest of the word.
            const qsizetype option =
                LongOption(spellings, word.mid(2, equals < 0 ? -1 : equals - 2), command);
            const std::optional<QByteArray> written =
                equals < 0 ? std::nullopt : std::optional(word.mid(equals + 1));
            given.options.append({option, valueOf(*spellings[option], i, written)});
            continue;
        }
        // "-cw" records two flags in turn. In "-o-" the first letter takes a value, so the rest of
        // the word, "-", becomes that value and the loop ends; with nothing after the letter,
        // valueOf takes the next word.
        for (qsizetype at = 1; at < word.size(); ++at) {
            const qsizetype option = ShortOption(spellings, word[at], command);
            const bool takesValue = spellings[option]->value != nullptr;
            const std::optional<QByteArray> written =
                takesValue && at + 1 < word.size() ? std::optional(word.mid(at + 1)) : std::nullopt;
            given.options.append({option, valueOf(*spellings[option], i, written)});
            if (takesValue)
                break;
        }
    }
    return given;
}

QByteArray OptionLines(const QList<const OptionSpelling*>& spellings) {
    QByteArray lines;
    for (const OptionSpelling* option : spellings) {
        // Both beginnings are six columns wide, so the long names line up whether or not there is
        // a letter.
        QByteArray left =
            option->letter != 0 ? QByteArray("  -") + option->letter + ", " : "      ";
        left += QByteArray("--") + option->name;
        if (option->value != nullptr)
            left += QByteArray("=") + option->value;
        // Padding never cuts: an option of more than 28 columns keeps its full text and pushes its
        // help to the right.
        lines += left.leftJustified(28, ' ') + ' ' + option->help + '\n';
    }
    return lines;
}

QByteArray OnlyOperand(const CommandOptions& options, const char* what) {
    if (options.operands.isEmpty())
        throw UsageProblem(QByteArray("missing ") + what + " operand");
    if (options.operands.size() > 1)
        throw UsageProblem("extra operand " + QuotedName(options.operands[1]));
    return options.operands[0];
}

int ShowHelpText(const QByteArray& text) {
    WriteOut(text);
    return 0;
}

QByteArray CommandHelp(const Command& command) {
    QByteArray help = QByteArray("Usage: pellacorn ") + command.name + " [OPTION]... " +
                      command.operands + '\n' + command.description + '\n' +
                      OptionLines(command.options);
    // The notes are read through the pointer, so a command without notes must give an empty
    // string, not null.
    if (*command.notes != 0)
        help += QByteArray("\n") + command.notes;
    return help;
}

QByteArray VersionLine() {
    return "pellacorn " + AppVersion.toLatin1() + '\n';
}
