#include "jobs/RepairingJoin.h"

#include "base/CheckedFile.h"
#include "checksum/Md5List.h"
#include "jobs/PieceNames.h"
#include "jobs/PieceRepair.h"
#include "recovery/RecoverySet.h"

#include <cerrno>
#include <map>
#include <sys/stat.h>

namespace {

// Whether the pieces beside the index are other than it describes them: one missing, cut short
// or grown, or one more or fewer. Read from the index alone, without reading the pieces. An index
// that cannot be read says nothing here; the join goes on as it would without it.
bool PiecesDifferFromIndex(const PieceSet& set, const QByteArray& index,
                           const JobControl& control) {
    const SetReading reading = ReadRecoverySet(index, control.cancel);
    if (reading.outcome.end != RecoveryEnd::Done)
        return false;
    // The index lists the pieces in an order of its own.
    std::map<QByteArray, qint64> described;
    for (const InputFile& file : reading.set.files)
        described.emplace(file.path, file.description.size);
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

// Whether a checksum list beside the set can tell a damaged piece in the join.
bool ListChecksTheJoin(const PieceSet& set) {
    const Md5ListRead read = ReadMd5List(set.ChecksumFileName());
    const auto* entry = std::get_if<ListedDigest>(&read);
    return entry != nullptr && entry->name == set.JoinedFileName({});
}

// Whether a join ended by a fault that the set's recovery files may mend.
bool MendableByRepair(const JobOutcome& outcome) {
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

JobOutcome JoinWithRepair(const QByteArray& piecePath, JobControl& control, JobView& view,
                          const std::function<JobOutcome()>& join) {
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
    // Recovery files that describe no set leave the join as it would be without them.
    const auto describeNoSet = [](const JobOutcome& outcome) {
        return outcome.end == JobOutcome::End::Failed &&
               outcome.fault.reason == FaultReason::NoRecoverySet;
    };
    if (PiecesDifferFromIndex(set, index, control) || !ListChecksTheJoin(set)) {
        const JobOutcome outcome = repair();
        if (outcome.end != JobOutcome::End::Done && !describeNoSet(outcome))
            return outcome;
    }
    JobOutcome joined = Attempt(join);
    if (!repaired && MendableByRepair(joined)) {
        const JobOutcome outcome = repair();
        // A set that its recovery files find whole was refused for a reason of their own.
        if (describeNoSet(outcome) || (outcome.end == JobOutcome::End::Done && rebuilt.empty()))
            return joined;
        if (outcome.end != JobOutcome::End::Done)
            return outcome;
        joined = Attempt(join);
    }
    joined.rebuiltPieces = rebuilt;
    return joined;
}
