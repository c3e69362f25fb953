#pragma once

#include <QByteArrayView>

// What the terminal commands write, checked as coreutils checks it.

// "pellacorn: WORDS" on standard error.
void Complain(QByteArrayView words);

// Writes to standard output, remembering the first failure.
void WriteOut(QByteArrayView bytes);

// Flushes and closes standard output. A write or close that failed, now or before, is reported as
// "pellacorn: write error: REASON" and makes the status 1; otherwise `status` is returned.
int FinishOutput(int status);
