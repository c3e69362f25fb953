#include "jobs/RepairingJoin.h"

#include "base/CheckedFile.h"
#include "jobs/ListedSet.h"
#include "jobs/PieceNames.h"
#include "jobs/PieceRepair.h"
#include "recovery/RecoverySet.h"

#include <cerrno>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace {

// The pieces that the index describes, by name, with their sizes. Nothing when it cannot be
// read: the join then goes on as it would without it.
std::optional<std::map<QByteArray, qint64>> DescribedPieces(const QByteArray& index,
                                                            const JobControl& control) {
    const SetReading reading = ReadRecoverySet(index, control.cancel);
    if (reading.outcome.end != RecoveryEnd::Done)
        return std::nullopt;
    std::map<QByteArray, qint64> described;
    for (const InputFile& file : reading.set.files)
        described.emplace(file.path, file.description.size);
    return described;
}

// Whether the pieces beside the index are other than it describes them: one missing, cut short
// or grown, or one more or fewer. Their sizes alone are read, not their bytes.
bool PiecesDiffer(const PieceSet& set, const std::map<QByteArray, qint64>& described) {
    // The index lists the pieces in an order of its own.
    const qint64 count = qint64(described.size());
    for (qint64 k = 1; k <= count; ++k) {
        const auto size = described.find(set.PieceName(k));
        struct stat info {};
        if (size == described.end() || ::stat(set.PieceName(k).constData(), &info) != 0 ||
            info.st_size != size->second)
            return true;
    }
    return IdentityOf(set.PieceName(count + 1)).has_value();
}

// Whether the set's checksum list checks what the join reads, so that it tells a damaged piece.
// A list that the join refuses to use refuses it before anything is read.
bool ListChecksTheJoin(const PieceSet& set, qint64 pieceCount) {
    try {
        return ListedSet::Read(set, pieceCount, set.JoinedFileName({})).Check().result ==
               ChecksumCheck::Result::Matched;
    } catch (const FileIoError&) {
        return true;
    }
}

// Whether a join ended by a fault that the set's recovery files may mend, and that it may start
// again after: a join that `streams` has let out the bytes read before a wrong piece.
bool MendableByRepair(const JobOutcome& outcome, bool streams) {
    const FileFault& fault = outcome.fault;
    if (outcome.end == JobOutcome::End::PieceUnopened)
        return fault.reason == FaultReason::SystemError && fault.error == ENOENT;
    if (outcome.end != JobOutcome::End::Failed)
        return false;
    switch (fault.reason) {
    case FaultReason::PieceMissing:
    case FaultReason::PieceOutOfShape:
    case FaultReason::PieceEndedEarly:
    case FaultReason::DigestDiffers:
        return !streams;
    case FaultReason::ListedPieceMissing:
        return true;
    case FaultReason::SystemError:
        return fault.step == FileStep::Open && fault.error == ENOENT;
    default:
        return false;
    }
}

// The join's ending, its faults as outcomes, so that a repair can follow them.
JobOutcome Attempt(const std::function<JobOutcome()>& join) {
    try {
        return join();
    } catch (const FileIoError& error) {
        return {JobOutcome::End::Failed, error.Fault()};
    }
}

} // namespace

JobOutcome JoinWithRepair(const QByteArray& piecePath, bool streams, JobControl& control,
                          JobView& view, const std::function<JobOutcome()>& join) {
    const PieceSet set = PieceSet::FromPiece(piecePath);
    const QByteArray index = set.RecoveryIndexName();
    if (!IdentityOf(index))
        return join();
    std::vector<QByteArray> rebuilt;
    bool repaired = false;
    const auto repair = [&] {
        JobOutcome outcome = RepairPieces(index, control, view);
        rebuilt = outcome.rebuiltPieces;
        repaired = true;
        return outcome;
    };
    const auto described = DescribedPieces(index, control);
    if (described &&
        (PiecesDiffer(set, *described) || !ListChecksTheJoin(set, qint64(described->size())))) {
        if (const JobOutcome outcome = repair(); outcome.end != JobOutcome::End::Done)
            return outcome;
    }
    JobOutcome joined = Attempt(join);
    if (!repaired && MendableByRepair(joined, streams)) {
        const JobOutcome outcome = repair();
        // Recovery files that describe no set leave the join as it would be without them, and a
        // set that they find whole was refused for a reason of its own.
        const bool noSet = outcome.end == JobOutcome::End::Failed &&
                           outcome.fault.reason == FaultReason::NoRecoverySet;
        if (noSet || (outcome.end == JobOutcome::End::Done && rebuilt.empty()))
            return joined;
        if (outcome.end != JobOutcome::End::Done)
            return outcome;
        joined = Attempt(join);
    }
    joined.rebuiltPieces = rebuilt;
    return joined;
}
