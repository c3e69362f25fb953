#include "terminal/TerminalJob.h"

#include "base/PathParts.h"
#include "base/QuotedName.h"
#include "base/SystemReason.h"
#include "jobs/PieceNames.h"
#include "jobs/UnstoppableWork.h"
#include "terminal/CommandLine.h"
#include "terminal/TerminalJobView.h"
#include "terminal/TerminalOutput.h"
#include "terminal/TerminalWording.h"

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace {

// Why `path` is not an existing folder; empty when it is one.
QString WhyNoFolder(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return SystemReason(errno);
    if (!S_ISDIR(info.st_mode))
        return SystemReason(ENOTDIR);
    return {};
}

// The job that Ctrl-C, TERM and HUP cancel, as the window's Cancel does; a second one ends the
// program, and a copy over an old file that the job may be making gives that file its own bytes
// back first, so that the job can say where the whole result is.
JobControl terminalJob;
// The signal that cancelled it; 0 while none did.
volatile std::sig_atomic_t stoppedBy = 0;

void CancelJob(int signal) {
    if (stoppedBy != 0) {
        StopWorkAndEndBySignal(signal);
        return;
    }
    stoppedBy = signal;
    terminalJob.cancel = true;
}

} // namespace

QByteArray GivenFolder(const QByteArray& value) {
    if (value.isEmpty())
        throw UsageProblem("the folder of --destination is empty; leave the option out to write "
                           "beside the file");
    return value;
}

QByteArray PieceOperand(const CommandOptions& options) {
    const QByteArray piece = OnlyOperand(options, "piece");
    if (!IsPieceName(piece))
        throw UsageProblem(InLocale(
            FaultWords(FileFault::Own(FileStep::None, {}, FaultReason::NotAPiece, piece))));
    return piece;
}

std::optional<QByteArray> DestinationFolder(const std::optional<QByteArray>& given,
                                            const QByteArray& file) {
    QByteArray folder = given.value_or(FolderPart(file));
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

int RunTerminalJob(const QByteArray& subject, bool verbose,
                   const std::function<void(JobControl& control, JobView& view)>& job) {
    TerminalJobView view(stderr, subject, verbose);
    HandleEndingSignals(CancelJob);
    job(terminalJob, view);
    EndIfWorkStopped();
    // A shell reports a program that a signal ended as 128 and the signal's number.
    return view.ExitStatus() == 130 && stoppedBy != 0 ? 128 + stoppedBy : view.ExitStatus();
}
