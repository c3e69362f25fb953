#pragma once

#include "recovery/Par2Packets.h"
#include "recovery/RecoveryOutcome.h"

#include <QByteArray>
#include <atomic>
#include <vector>

// One input file of a recovery set, as the set's description gives it.
struct InputFile {
    Par2::FileDescription description;
    QByteArray path;                   // beside the index
    std::vector<SliceChecksum> slices; // in the file's order
    int firstSlice = 0;                // its first slice's place among the set's input slices
};

// Where a recovery slice lies: a packet of a recovery file, not yet checked against its MD5.
struct RecoverySliceCopy {
    quint32 exponent = 0;
    QByteArray file;
    qint64 offset = 0; // of the packet's header
    qint64 length = 0; // of the whole packet
    Md5Hash hash{};
};

// A recovery set as its recovery files describe it.
struct RecoverySet {
    QByteArray indexPath;
    Md5Hash setId{};
    qint64 sliceSize = 0;
    int sliceCount = 0;
    // In the order of the main packet, which numbers the input slices for the code.
    std::vector<InputFile> files;
    // Every copy found, by exponent and then file; a damaged one shows only when it is read.
    std::vector<RecoverySliceCopy> recoverySlices;

    // The number of distinct exponents among the recovery slices.
    int RecoverySliceCount() const;
};

struct SetReading {
    RecoveryOutcome outcome; // Done, Cancelled, NoSetDescription or NameOutsideFolder
    RecoverySet set;
};

// Reads the set whose index is `indexPath` (NAME.par2) from every NAME.*.par2 beside it: the
// main packet of the index, or else the one that most of the files hold, and the packets of
// its set. A recovery file that cannot be read counts as one that holds nothing.
SetReading ReadRecoverySet(const QByteArray& indexPath, const std::atomic<bool>& cancel);
