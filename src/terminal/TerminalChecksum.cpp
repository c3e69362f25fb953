/*
 * Prints MD5 lines for files, or checks files against lists of such lines, following md5sum. Both
 * entry points read their data through DigestOf, which also notes whether standard input was used,
 * and finish with CloseStandardInput, whose failure makes the status 1. For a check, one
 * ListChecker takes the lists in turn, hashes a listed file as soon as its line is read, and
 * counts the results for the warnings at the list's end. An input or list that fails does not keep
 * the later ones from being processed.
 */
#include "terminal/TerminalChecksum.h"

#include "base/QuotedName.h"
#include "base/SystemReason.h"
#include "checksum/ChecksumLines.h"
#include "checksum/ComputeFileMD5.h"
#include "jobs/JobControl.h"
#include "terminal/TerminalOutput.h"
#include "terminal/TerminalWording.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const QByteArray StandardInput = "-";

// Whether standard input was read, and is to be closed at the end.
bool standardInputRead = false;

// Closes standard input once read, as md5sum does; false, once said, when that fails.
bool CloseStandardInput() {
    if (!standardInputRead || ::close(STDIN_FILENO) == 0)
        return true;
    Complain("standard input: " + SystemReason(errno).toLocal8Bit());
    return false;
}

// The flag is set and not cleared again, so a single "-" among several inputs is enough for the
// closing at the end. A file really called "-" can be reached as "./-".
FileDigest DigestOf(const QByteArray& input) {
    standardInputRead = standardInputRead || input == StandardInput;
    return input == StandardInput
               ? DigestStandardInput(NeverCancelled)
               : DigestWholeFile(input, Streams::Read, ReadLock::None, NeverCancelled);
}

// "pellacorn: NAME: WORDS", the name quoted only where it needs it, as md5sum words it.
void ComplainAbout(const QByteArray& name, const QByteArray& words) {
    Complain(QuotedNameWhereNeeded(name) + ": " + words);
}

// md5sum's counts at the end of a list, worded as it words them.
void Warn(qint64 count, const char* one, const char* many) {
    if (count > 0)
        Complain("WARNING: " + QByteArray::number(count) + ' ' + (count == 1 ? one : many));
}

// Only ENOENT counts as missing: a file that is there but may not be opened still fails a check
// that ignores missing files.
bool IsMissing(const FileFault& fault) {
    return fault.reason == FaultReason::SystemError && fault.error == ENOENT;
}

// The counts of one list. A well-formed line adds to `checked` and then to one of `unread`,
// `mismatched` or `matched`, except that a missing file being ignored adds to `checked` alone.
struct ListCounts {
    qint64 checked = 0;
    qint64 misformatted = 0;
    qint64 unread = 0;
    qint64 mismatched = 0;
    qint64 matched = 0;
};

class ListChecker {
public:
    explicit ListChecker(const CheckOptions& options)
        : options(options) {}

    // False when the list fails as a whole or any of its files failed or did not match.
    bool Check(const QByteArray& list) {
        const bool fromInput = list == StandardInput;
        standardInputRead = standardInputRead || fromInput;
        const QByteArray shownName = fromInput ? QByteArray("standard input") : list;
        // The "e" opens the list close-on-exec, a glibc extension to the modes of fopen.
        std::FILE* file = fromInput ? stdin : std::fopen(list.constData(), "re");
        if (file == nullptr) {
            ComplainAbout(shownName, SystemReason(errno).toLocal8Bit());
            return false;
        }
        ListCounts counts;
        char* text = nullptr;
        size_t capacity = 0;
        ssize_t length;
        // getline reuses and enlarges one buffer, freed after the loop. It returns -1 at the end
        // and on an error alike, hence the ferror below. `number` also advances for lines passed
        // over, so that a warning gives the line's true place in the list.
        for (qint64 number = 1; (length = ::getline(&text, &capacity, file)) > 0; ++number) {
            QByteArray line(text, length);
            if (line.endsWith('\n'))
                line.chop(1);
            if (IsPassedOver(line))
                continue;
            const std::optional<ChecksumEntry> entry = reader.Read(line);
            // A list read from standard input cannot name standard input as well.
            if (!entry || (fromInput && entry->name == StandardInput)) {
                ++counts.misformatted;
                if (options.report == CheckReport::Warn)
                    ComplainAbout(shownName, QByteArray::number(number) +
                                                 ": improperly formatted MD5 checksum line");
                continue;
            }
            // Counted before the file is opened, so a list whose files are all missing is not
            // reported as holding no checksum lines.
            ++counts.checked;
            CheckEntry(*entry, counts);
        }
        std::free(text);
        // Must be asked before fclose, after which the stream may no longer be used.
        const bool readFailed = std::ferror(file) != 0;
        if (!fromInput)
            std::fclose(file);
        if (readFailed) {
            ComplainAbout(shownName, "read error");
            return false;
        }
        if (counts.checked == 0) {
            ComplainAbout(shownName, "no properly formatted checksum lines found");
            return false;
        }
        const bool silent = options.report == CheckReport::Status;
        if (!silent) {
            Warn(counts.misformatted, "line is improperly formatted",
                 "lines are improperly formatted");
            Warn(counts.unread, "listed file could not be read", "listed files could not be read");
            Warn(counts.mismatched, "computed checksum did NOT match",
                 "computed checksums did NOT match");
        }
        // Without this, a list whose files are all missing would pass under ignoreMissing although
        // nothing had been compared.
        const bool noneVerified = options.ignoreMissing && counts.matched == 0;
        if (noneVerified && !silent)
            ComplainAbout(shownName, "no file was verified");
        // Malformed lines alone fail the list only under `strict`: three matches and one malformed
        // line pass without it and fail with it.
        return counts.unread == 0 && counts.mismatched == 0 && !noneVerified &&
               !(options.strict && counts.misformatted > 0);
    }

private:
    void CheckEntry(const ChecksumEntry& entry, ListCounts& counts) {
        const FileDigest result = DigestOf(entry.name);
        QByteArray verdict;
        if (!result.digest) {
            if (options.ignoreMissing && IsMissing(result.fault))
                return;
            ComplainAbout(entry.name, ReasonInEnglish(result.fault).toLocal8Bit());
            ++counts.unread;
            // Ignoring case lets a list with upper-case hex digits match.
            verdict = "FAILED open or read";
        } else if (DigestHex(*result.digest).compare(entry.hex, Qt::CaseInsensitive) != 0) {
            ++counts.mismatched;
            verdict = "FAILED";
        } else {
            ++counts.matched;
            if (options.report == CheckReport::Quiet)
                return;
            verdict = "OK";
        }
        if (options.report != CheckReport::Status)
            WriteOut(VerdictName(entry.name) + ": " + verdict + '\n');
    }

    // Held by reference, so the options must outlive the checker, as they do in CheckChecksums.
    const CheckOptions& options;
    ChecksumLineReader reader; // one for all lists, as md5sum keeps its choice of format
};

} // namespace

int PrintChecksums(QList<QByteArray> inputs, ChecksumForm form, LineEnd end) {
    if (inputs.isEmpty())
        inputs << StandardInput;
    int status = 0;
    for (const QByteArray& input : inputs) {
        const FileDigest result = DigestOf(input);
        if (!result.digest) {
            ComplainAbout(input, ReasonInEnglish(result.fault).toLocal8Bit());
            status = 1;
            continue;
        }
        WriteOut(ChecksumLine(DigestHex(*result.digest), input, form, end));
    }
    // Closing comes first in the expression, so it happens even when an input has already failed.
    return CloseStandardInput() ? status : 1;
}

int CheckChecksums(QList<QByteArray> lists, const CheckOptions& options) {
    if (lists.isEmpty())
        lists << StandardInput;
    ListChecker checker(options);
    bool allPassed = true;
    // Check stands to the left of && so that the remaining lists are still checked after one
    // fails; the other way round, the first failure would skip them.
    for (const QByteArray& list : lists)
        allPassed = checker.Check(list) && allPassed;
    return CloseStandardInput() && allPassed ? 0 : 1;
}
