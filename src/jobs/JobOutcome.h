#pragma once

#include <QByteArray>
#include <QString>

// What a file operation of a job was doing when it failed; None for a failure of no file.
enum class FileStep { None, Open, Create, Read, Write, Close };

// A failed file operation: which step, on which file, and why, in the system's words where the
// system gave the reason. Each view words it in its own way.
struct FileFault {
    FileStep step = FileStep::None;
    QByteArray path; // the system's bytes; empty when no file was involved
    QString reason;
};

// How a split or join ended. The views turn it into their own words; the jobs never do.
struct JobOutcome {
    enum class End {
        Done,
        Cancelled,
        // The chosen file vanished before the job began; nothing was written.
        NothingToDo,
        // The file to split is not larger than one piece; nothing was written.
        TooSmallToSplit,
        // The file to split could not be opened; nothing was written.
        SourceUnopened,
        // Anything else that stopped the job; what was written so far stays.
        Failed,
    };

    JobOutcome(End end = End::Done, FileFault fault = {})
        : end(end)
        , fault(std::move(fault)) {}

    End end;
    FileFault fault; // for SourceUnopened and Failed
};
