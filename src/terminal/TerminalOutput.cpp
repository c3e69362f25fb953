/*
 * WriteOut gathers bytes in one buffer, FlushOut hands them to WriteAll, and WriteAll writes to
 * the descriptor, past stdio. A failure is latched: from then on WriteAll drops what it gets, and
 * only FinishOutput reports it. FinishOutput closes the descriptor, so it has to come after the
 * last WriteOut.
 */
#include "terminal/TerminalOutput.h"

#include "base/SystemReason.h"

#include <cerrno>
#include <cstdio>
#include <langinfo.h>
#include <unistd.h>

namespace {

// A pipe takes a write of up to this many bytes whole.
constexpr qsizetype HeldAtMost = 4096;

QByteArray held;
int firstWriteError = 0;
bool writeFailed = false;
bool reasonShown = true;

void NoteFailure(int error) {
    if (!writeFailed)
        firstWriteError = error;
    writeFailed = true;
}

void WriteAll(QByteArrayView bytes) {
    while (!bytes.isEmpty() && !writeFailed) {
        const ssize_t put = ::write(STDOUT_FILENO, bytes.data(), size_t(bytes.size()));
        // The signal came before any byte was taken, so the same bytes are tried again.
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // A write that returns 0 sets no errno, so it counts as EIO rather than whatever errno
            // held before.
            NoteFailure(put < 0 ? errno : EIO);
            return;
        }
        bytes = bytes.sliced(put);
    }
}

} // namespace

void Complain(QByteArrayView words) {
    std::fprintf(stderr, "pellacorn: %.*s\n", int(words.size()), words.data());
}

// With 4000 bytes held up to a line's end and 200 more coming, 4200 is over 4096: the 4000 go out
// first and the 200 are held.
void WriteOut(QByteArrayView bytes) {
    // What is held ends at a line's end; it goes out before a line that would not fit beside it.
    if (!held.isEmpty() && held.endsWith('\n') && held.size() + bytes.size() > HeldAtMost)
        FlushOut();
    held += bytes;
    if (held.size() >= HeldAtMost && held.endsWith('\n'))
        FlushOut();
}

void FlushOut() {
    WriteAll(held);
    held.clear();
}

int FinishOutput(int status) {
    FlushOut();
    // EBADF means that standard output was closed already, which matters only if something was
    // written, and then WriteAll has noted it.
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR)
        NoteFailure(errno);
    if (!writeFailed)
        return status;
    Complain(reasonShown ? "write error: " + InLocale(SystemReason(firstWriteError))
                         : QByteArray("write error"));
    return 1;
}

void LeaveReasonOutOfWriteErrors() {
    reasonShown = false;
}

QByteArray InLocale(const QString& text) {
    // The codeset is read once, at the first call, so the locale must be set before that.
    static const bool utf8 = QByteArray(::nl_langinfo(CODESET)) == "UTF-8";
    if (utf8)
        return text.toUtf8();
    QString ascii = text;
    return ascii.replace(QStringLiteral("…"), QStringLiteral("...")).toLocal8Bit();
}
