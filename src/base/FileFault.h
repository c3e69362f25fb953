#pragma once

#include <QByteArray>
#include <stdexcept>

// What a file operation was doing when it failed; None for a failure of no file.
// Replace: putting a complete new file in the place of an existing one.
enum class FileStep { None, Open, Create, Read, Write, Close, Replace, Remove };

// Why a file operation failed. SystemError: the system's error number says it; the others are
// the program's own reasons, where the system has no words for what went wrong.
enum class FaultReason {
    SystemError,
    NotARegularFile, // a FIFO, a socket or another file that holds no file's bytes
    InUseElsewhere,  // another program, or another of our jobs, holds the file's lock
    LinkToNothing,   // a symbolic link whose target does not exist
    PieceMissing,    // a piece of the set is missing while a later one, `other`, is there
    ReadByTheJoin,   // the joined file would be one of the pieces that the join reads
    SourceShrank,    // the file being split shrank meanwhile
    PieceEndedEarly, // a piece held fewer bytes than it was measured to hold
    PieceChanged,    // a piece changed between the measuring of the set and its copy
    FileShrank,      // the file whose checksum was being made shrank meanwhile
    DigestFailed,    // the MD5 library failed
    Stopped,         // the program is closing and stopped the work
    NoWorkerThread,  // no thread could be started for the job; `error` says why
    KeptAside,       // the copy over the old file failed for `error`; `other` holds the new one
    PieceOutOfShape, // a piece's size, `found`, is not one a split makes after a first of `wanted`
    PieceIsSource,   // the piece to write is the file being split, under another name or a link
    DigestDiffers,   // a file's digest, `found`, is not `wanted`, which the list `other` gives
    ListMalformed,   // a checksum list holds no line in md5sum's format
    ListNamesOther,  // a checksum list's line is for another file, `other`
    ListEmpty,       // a checksum list holds nothing but blanks
    ListTooLarge,    // a checksum list is larger than any list of its set
    ListUnfinished,  // a checksum list lists the pieces up to `other` but not the whole file
    PieceNotListed,  // a piece of the set that the checksum list `other` does not list
    ListedPieceMissing, // a piece that the checksum list `other` lists is not there
    // Recovery files: a set of `found` pieces, more than they can cover, `wanted` at most; and
    // `found` recovery pieces asked for, more than they can hold, `wanted` at most.
    TooManyPieces,
    TooManyRecoveryPieces,
    NoRecoverySet,        // no recovery file beside the set describes it whole
    NameOutsideFolder,    // the recovery files name `other`, a file outside their folder
    TooFewRecoveryPieces, // `found` pieces damaged or missing, `wanted` that they can rebuild
    RecoveryUnsolvable,   // the recovery slices at hand cannot rebuild these pieces together
    NotAPiece,  // the file to join from, `other`, bears a name that no piece of a set bears
    Unexpected, // a failure that the program did not foresee
};

// A failed file operation, as facts: which step, on which file, and why. Each view words it in
// its own way.
struct FileFault {
    FileStep step = FileStep::None;
    QByteArray path; // the system's bytes; empty when no file was involved
    FaultReason reason = FaultReason::SystemError;
    int error = 0;    // the system's error number, where it gave one
    QByteArray other; // a file that the reason names, beside `path` or alone
    // What the reason compares: sizes in decimal bytes, or digests in hex.
    QByteArray found;
    QByteArray wanted;

    static FileFault System(FileStep step, QByteArray path, int error) {
        return {step, std::move(path), FaultReason::SystemError, error, {}, {}, {}};
    }
    static FileFault Own(FileStep step, QByteArray path, FaultReason reason,
                         QByteArray other = {}) {
        return {step, std::move(path), reason, 0, std::move(other), {}, {}};
    }
    // A reason of our own that compares what was found with what was wanted.
    static FileFault Compared(FileStep step, QByteArray path, FaultReason reason, QByteArray found,
                              QByteArray wanted, QByteArray other = {}) {
        return {step,
                std::move(path),
                reason,
                0,
                std::move(other),
                std::move(found),
                std::move(wanted)};
    }
    bool operator==(const FileFault&) const = default;
};

// Raised when an open, a read, a write or a close of a job's file fails.
class FileIoError : public std::runtime_error {
public:
    explicit FileIoError(FileFault fault);
    const FileFault& Fault() const { return fault; }

private:
    FileFault fault;
};
