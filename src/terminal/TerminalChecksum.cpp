#include "terminal/TerminalChecksum.h"

#include "base/SystemReason.h"
#include "checksum/ChecksumLines.h"
#include "checksum/ComputeFileMD5.h"
#include "terminal/QuotedName.h"
#include "terminal/TerminalJobView.h"
#include "terminal/TerminalOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

const QByteArray StandardInput = "-";

// The terminal's digests run to their end: nothing here stops them.
const std::atomic<bool> NeverStopped{false};

FileDigest DigestOf(const QByteArray& input) {
    return input == StandardInput
               ? DigestStandardInput(NeverStopped)
               : DigestWholeFile(input, Streams::Read, ReadLock::None, NeverStopped);
}

void ComplainAbout(const QByteArray& input, const QString& reason) {
    Complain(QuotedName(input) + ": " + reason.toLocal8Bit());
}

// md5sum's counts at the end of a list, worded as it words them.
void Warn(qint64 count, const char* one, const char* many) {
    if (count > 0)
        Complain("WARNING: " + QByteArray::number(count) + ' ' + (count == 1 ? one : many));
}

struct ListCounts {
    qint64 checked = 0;
    qint64 misformatted = 0;
    qint64 unread = 0;
    qint64 mismatched = 0;
};

class ListChecker {
public:
    explicit ListChecker(const CheckOptions& options)
        : options(options) {}

    // False when the list fails as a whole or any of its files failed or did not match.
    bool Check(const QByteArray& list) {
        const bool fromInput = list == StandardInput;
        const QByteArray shownName = fromInput ? QByteArray("standard input") : list;
        std::FILE* file = fromInput ? stdin : std::fopen(list.constData(), "re");
        if (file == nullptr) {
            ComplainAbout(shownName, SystemReason(errno));
            return false;
        }
        ListCounts counts;
        char* text = nullptr;
        size_t capacity = 0;
        ssize_t length;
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
                if (options.warn)
                    Complain(QuotedName(shownName) + ": " + QByteArray::number(number) +
                             ": improperly formatted MD5 checksum line");
                continue;
            }
            ++counts.checked;
            CheckEntry(*entry, counts);
        }
        std::free(text);
        const int readError = std::ferror(file) != 0 ? errno : 0;
        if (!fromInput)
            std::fclose(file);
        if (readError != 0) {
            ComplainAbout(shownName, SystemReason(readError));
            return false;
        }
        if (counts.checked == 0) {
            Complain(QuotedName(shownName) + ": no properly formatted checksum lines found");
            return false;
        }
        if (!options.status) {
            Warn(counts.misformatted, "line is improperly formatted",
                 "lines are improperly formatted");
            Warn(counts.unread, "listed file could not be read", "listed files could not be read");
            Warn(counts.mismatched, "computed checksum did NOT match",
                 "computed checksums did NOT match");
        }
        return counts.unread == 0 && counts.mismatched == 0;
    }

private:
    void CheckEntry(const ChecksumEntry& entry, ListCounts& counts) {
        const FileDigest result = DigestOf(entry.name);
        QByteArray verdict;
        if (!result.digest) {
            ComplainAbout(entry.name, ReasonInEnglish(result.fault));
            ++counts.unread;
            verdict = "FAILED open or read";
        } else if (DigestToHex(*result.digest)
                       .compare(QString::fromLatin1(entry.hex), Qt::CaseInsensitive) != 0) {
            ++counts.mismatched;
            verdict = "FAILED";
        } else if (options.quiet) {
            return;
        } else {
            verdict = "OK";
        }
        if (!options.status)
            WriteOut(VerdictName(entry.name) + ": " + verdict + '\n');
    }

    const CheckOptions& options;
    ChecksumLineReader reader; // one for all lists, as md5sum keeps its choice of format
};

} // namespace

int PrintChecksums(QList<QByteArray> inputs) {
    if (inputs.isEmpty())
        inputs << StandardInput;
    int status = 0;
    for (const QByteArray& input : inputs) {
        const FileDigest result = DigestOf(input);
        if (!result.digest) {
            ComplainAbout(input, ReasonInEnglish(result.fault));
            status = 1;
            continue;
        }
        WriteOut(ChecksumLine(DigestToHex(*result.digest).toLower().toLatin1(), input));
    }
    return status;
}

int CheckChecksums(QList<QByteArray> lists, const CheckOptions& options) {
    if (lists.isEmpty())
        lists << StandardInput;
    ListChecker checker(options);
    bool allPassed = true;
    for (const QByteArray& list : lists)
        allPassed = checker.Check(list) && allPassed;
    return allPassed ? 0 : 1;
}
