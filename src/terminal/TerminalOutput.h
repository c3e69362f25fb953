#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What the terminal commands write, checked as coreutils checks it.

// "pellacorn: WORDS" on standard error.
void Complain(QByteArrayView words);

// Writes to standard output, remembering the first failure. Bytes are held until a line ends and
// each write carries whole lines only, so that the lines of programs that share one pipe never
// mix.
void WriteOut(QByteArrayView bytes);

// Writes out what is held now.
void FlushOut();

// Flushes and closes standard output. A write or close that failed, now or before, is reported as
// "pellacorn: write error: REASON" and makes the status 1; otherwise `status` is returned.
int FinishOutput(int status);

// From now on a failed write is reported as "pellacorn: write error" alone, as md5sum says it.
void LeaveReasonOutOfWriteErrors();

// `text` in the user's locale: "…" becomes "..." where the locale has no such character.
QByteArray InLocale(const QString& text);
