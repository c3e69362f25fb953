#include "terminal/TerminalOutput.h"

#include "base/SystemReason.h"

#include <QByteArray>
#include <cerrno>
#include <cstdio>

namespace {

int firstWriteError = 0;
bool writeFailed = false;

void NoteFailure() {
    if (!writeFailed)
        firstWriteError = errno;
    writeFailed = true;
}

} // namespace

void Complain(QByteArrayView words) {
    std::fprintf(stderr, "pellacorn: %.*s\n", int(words.size()), words.data());
}

void WriteOut(QByteArrayView bytes) {
    if (std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
        NoteFailure();
}

int FinishOutput(int status) {
    errno = 0;
    if (std::ferror(stdout) != 0 || std::fflush(stdout) != 0)
        NoteFailure();
    errno = 0;
    if (std::fclose(stdout) != 0)
        NoteFailure();
    if (!writeFailed)
        return status;
    Complain(firstWriteError != 0 ? "write error: " + SystemReason(firstWriteError).toLocal8Bit()
                                  : QByteArray("write error"));
    return 1;
}
