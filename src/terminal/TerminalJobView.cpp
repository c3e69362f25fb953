/*
 * Shows a running job on the terminal and keeps the exit status that RunTerminalJob asks for
 * afterwards. Progress is one line on `errors`, redrawn in place, and `lineShown` remembers that
 * it is on the screen. ShowCreatingFile and ShowOutcome erase that line before they print, since
 * standard output and `errors` may be the same terminal. ShowOutcome comes last: it sets the
 * status, words a failure and adds the notes.
 */
#include "terminal/TerminalJobView.h"

#include "base/PathParts.h"
#include "base/QuotedName.h"
#include "lang/OutcomeNotes.h"
#include "terminal/TerminalOutput.h"
#include "terminal/TerminalWording.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Halts at TiB, the last entry of the table, however large the number. 1023 gives "1023 B" and
// 1536 gives "1.5 KiB": whole bytes carry no decimals.
QString Bytes(qint64 bytes) {
    static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    return QString::number(value, 'f', unit == 0 ? 0 : 1) + QLatin1Char(' ') + units[unit];
}

// Rounds to the nearest second first, so 59.6 becomes "1:00" and not "0:60". Minutes are padded to
// two digits only behind hours: 65 gives "1:05" and 3725 gives "1:02:05".
QString Duration(double seconds) {
    const qint64 whole = qint64(seconds + 0.5);
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg(whole / 60 % 60, whole >= 3600 ? 2 : 1, 10, QChar('0'))
            .arg(whole % 60, 2, 10, QChar('0'));
    return whole >= 3600 ? QString::number(whole / 3600) + QLatin1Char(':') + minutesAndSeconds
                         : minutesAndSeconds;
}

// The width of the terminal that `stream` writes to; 0 when it does not say.
int Columns(std::FILE* stream) {
    winsize size{};
    return ::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

} // namespace

// Whether to draw progress is settled once, here: with `errors` sent to a file or pipe, no
// carriage returns or escape codes end up in it.
TerminalJobView::TerminalJobView(std::FILE* errors, QByteArray subject, bool verbose, Clock clock)
    : errors(errors)
    , subject(std::move(subject))
    , verbose(verbose)
    , clock(std::move(clock))
    , progressLine(::isatty(::fileno(errors)) == 1) {}

void TerminalJobView::ShowProgress(const JobProgress& progress) {
    ShowBytes(progress);
}

void TerminalJobView::ShowBytes(const JobProgress& progress) {
    if (!progressLine || progress.total <= 0)
        return;
    // Pieces can end thousands of times a second; the line changes no more than ten.
    const auto now = clock();
    // An update that comes too early is dropped, not kept for later, so the last line drawn may
    // stop short of 100%; ShowOutcome erases it in any case. The first update is drawn at once.
    if (lastDrawn && now - *lastDrawn < std::chrono::milliseconds(100))
        return;
    lastDrawn = now;
    // The speed is the average since `started`, not the current rate. With 300 of 900 MiB done
    // after 10 seconds it is 30 MiB/s, and the 600 left give "0:20 left". At speed 0 that part is
    // left out, which also avoids dividing by zero.
    const double seconds = std::chrono::duration<double>(now - started).count();
    const double speed = seconds > 0 ? double(progress.done) / seconds : 0;
    QString line = QStringLiteral("%1%  %2 of %3")
                       .arg(progress.percent, 3)
                       .arg(Bytes(progress.done), Bytes(progress.total));
    if (speed > 0)
        line += QStringLiteral("  %1/s  %2 left")
                    .arg(Bytes(qint64(speed)),
                         Duration(double(progress.total - progress.done) / speed));
    // Cut to the terminal's width: a line that wrapped would leave its first row behind at each
    // redraw.
    if (const int columns = Columns(errors); columns > 1)
        line.truncate(columns - 1);
    // Carriage return and erase to the end of the line: the line is redrawn in place.
    std::fprintf(errors, "\r%s\033[K", InLocale(line).constData());
    // The line has no newline, so a buffered stream would hold it back.
    std::fflush(errors);
    lineShown = true;
}

void TerminalJobView::EraseLine() {
    if (lineShown) {
        std::fputs("\r\033[K", errors);
        lineShown = false;
    }
}

void TerminalJobView::ShowCreatingFile(const QByteArray& path) {
    if (!verbose)
        return;
    EraseLine();
    WriteOut("creating file " + QuotedName(path) + '\n');
    // Flushed at once, so that the line appears before the progress line is drawn again below it.
    FlushOut();
}

void TerminalJobView::Warn(const QString& words) {
    std::fprintf(errors, "pellacorn: warning: %s\n", InLocale(words).constData());
}

void TerminalJobView::ShowOutcome(const JobOutcome& outcome) {
    EraseLine();
    QString words;
    switch (outcome.end) {
    case JobOutcome::End::Done:
        status = 0;
        ShowNotes(outcome);
        return;
    case JobOutcome::End::Cancelled:
        // RunTerminalJob replaces 130 with 128 plus the signal's number when a signal cancelled
        // the job: TERM, 15, ends as 143.
        status = 130;
        ShowNotes(outcome);
        return;
    case JobOutcome::End::NoPieceSize:
        words = QStringLiteral("cannot split %1: the piece size must be above zero")
                    .arg(QString::fromLocal8Bit(QuotedName(subject)));
        break;
    case JobOutcome::End::TooSmallToSplit:
        words = QStringLiteral("cannot split %1: it is not larger than one piece")
                    .arg(QString::fromLocal8Bit(QuotedName(subject)));
        break;
    case JobOutcome::End::CountUnfit:
        words = QStringLiteral("cannot split %1 into %2 pieces of one size and a last one no "
                               "larger: it holds %3 bytes")
                    .arg(QString::fromLocal8Bit(QuotedName(subject)))
                    .arg(outcome.piecesAsked)
                    .arg(outcome.sourceSize);
        break;
    case JobOutcome::End::PieceUnopened:
    case JobOutcome::End::SourceUnopened:
    case JobOutcome::End::Failed:
        words = FaultWords(outcome.fault);
        break;
    }
    // Reached by the failures alone, as Done and Cancelled have returned. The reason is printed
    // before the notes.
    status = 1;
    std::fprintf(errors, "pellacorn: %s\n", InLocale(words).constData());
    ShowNotes(outcome);
}

// Runs after success and failure alike and leaves the status as it is, so a job that is done can
// warn and still end with 0.
void TerminalJobView::ShowNotes(const JobOutcome& outcome) {
    for (const QString& note : OutcomeNotes(outcome, TerminalWording()))
        Warn(note);
    for (const QString& note : RecoveryNotes(outcome, TerminalWording()))
        std::fprintf(errors, "pellacorn: %s\n", InLocale(note).constData());
    const ChecksumCheck& check = outcome.checksum;
    // As md5sum -c says it, when asked for a line of each file.
    if (check.result == ChecksumCheck::Result::Matched && verbose) {
        // Cuts the list's four-character ending to name the file: "a.iso.md5" becomes "a.iso". The
        // name must have at least four characters, as chopped requires.
        WriteOut(QuotedName(FileNamePart(check.list).chopped(4)) + ": matches " +
                 QuotedName(check.list) + '\n');
        FlushOut();
    }
}
