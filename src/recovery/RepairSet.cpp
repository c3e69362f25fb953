#include "recovery/RepairSet.h"

#include "base/CheckedFile.h"
#include "base/NewFile.h"
#include "base/PathParts.h"
#include "recovery/GaloisField.h"
#include "recovery/Par2Packets.h"
#include "recovery/RecoveryGuard.h"
#include "recovery/RecoveryMatrix.h"
#include "recovery/SliceHasher.h"
#include "recovery/SliceReader.h"
#include "recovery/SliceWindows.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

namespace {

// An input slice of the set: which file, which of its slices, and its constant in the code.
struct Slice {
    std::size_t file = 0;
    std::size_t index = 0;
    GaloisField::Word constant = 0;
};

// A rebuilt slice, digested as it is written.
struct RebuiltSlice {
    explicit RebuiltSlice(const Slice& slice)
        : slice(slice) {}
    Slice slice;
    SliceHasher hasher;
};

class Repairer {
public:
    Repairer(const SetCheck& check, const std::atomic<bool>& cancel,
             const RecoveryProgress& progress)
        : check(check)
        , set(check.set)
        , cancel(cancel)
        , progress(progress) {
        const std::vector<GaloisField::Word> constants = field.InputConstants(set.sliceCount);
        for (std::size_t f = 0; f < set.files.size(); ++f) {
            const CheckedPiece& piece = check.pieces[f];
            for (std::size_t k = 0; k < piece.wholeSlices.size(); ++k) {
                const Slice slice{f, k, constants[std::size_t(set.files[f].firstSlice) + k]};
                if (piece.wholeSlices[k])
                    sources.push_back(slice);
                else
                    lost.push_back(slice);
            }
        }
    }

    // Done with the pieces rebuilt, TooFewRecoverySlices or Unsolvable; throws what else stops
    // the repair.
    RecoveryOutcome Repair() {
        RecoveryOutcome outcome;
        for (const CheckedPiece& piece : check.pieces)
            if (piece.state != PieceState::Whole)
                outcome.files.push_back(piece.path);
        if (outcome.files.empty())
            return outcome;
        for (;;) {
            const std::vector<std::size_t> usable = UsableRecoverySlices();
            if (usable.size() < lost.size()) {
                outcome.end = RecoveryEnd::TooFewRecoverySlices;
                outcome.found = qint64(lost.size());
                outcome.limit = qint64(usable.size());
                outcome.files.clear();
                return outcome;
            }
            std::vector<std::size_t> chosen(usable.begin(),
                                            usable.begin() + qsizetype(lost.size()));
            std::optional<FieldMatrix> inverse = InverseFor(chosen);
            if (!inverse) {
                // The lowest exponents cannot rebuild these slices together; another choice among
                // the recovery slices at hand may.
                chosen.clear();
                for (std::size_t row : IndependentRows(field, LostConstants(), ExponentsOf(usable)))
                    chosen.push_back(usable[row]);
                if (chosen.size() == lost.size())
                    inverse = InverseFor(chosen);
            }
            if (!inverse) {
                outcome.end = RecoveryEnd::Unsolvable;
                outcome.files.clear();
                return outcome;
            }
            CreateOutputs();
            done = 0;
            // Every slice is read, and every lost one written, a window at a time; then the
            // whole slices of the pieces rewritten are copied.
            const qint64 rebuilding =
                lost.empty() ? 0 : qint64(sources.size() + lost.size()) * set.sliceSize;
            total = rebuilding + WholeSliceBytes();
            if (!Rebuild(chosen, *inverse))
                continue;
            CopyWholeSlices();
            // The last moment a cancel is heeded: from here on, the new pieces take their places.
            StopIfCancelled(cancel);
            Finish();
            return outcome;
        }
    }

private:
    std::vector<GaloisField::Word> LostConstants() const {
        std::vector<GaloisField::Word> constants;
        for (const Slice& slice : lost)
            constants.push_back(slice.constant);
        return constants;
    }

    std::vector<quint32> ExponentsOf(const std::vector<std::size_t>& copies) const {
        std::vector<quint32> exponents;
        for (std::size_t copy : copies)
            exponents.push_back(set.recoverySlices[copy].exponent);
        return exponents;
    }

    // The inverse of what the `chosen` recovery slices hold of the lost slices; nothing when
    // they cannot rebuild them together.
    std::optional<FieldMatrix> InverseFor(const std::vector<std::size_t>& chosen) const {
        return Inverted(field, LostSliceMatrix(field, LostConstants(), ExponentsOf(chosen)));
    }

    // One copy of each exponent not known to be damaged, the lowest first.
    std::vector<std::size_t> UsableRecoverySlices() const {
        std::vector<std::size_t> usable;
        std::set<quint32> exponents;
        for (std::size_t copy = 0; copy < set.recoverySlices.size(); ++copy)
            if (!damaged.contains(copy) &&
                exponents.insert(set.recoverySlices[copy].exponent).second)
                usable.push_back(copy);
        return usable;
    }

    void CreateOutputs() {
        outputs.clear();
        outputs.resize(set.files.size());
        for (std::size_t f = 0; f < set.files.size(); ++f) {
            if (check.pieces[f].state == PieceState::Whole)
                continue;
            outputs[f] = NewFile::CreateBeside(set.files[f].path);
        }
    }

    // The lost slices are what the chosen recovery slices hold once the whole slices' share is
    // taken out: for each window, the recovery windows less each whole slice × its constant to
    // the exponent, then times the inverse of the lost slices' matrix. False when a recovery
    // slice's packet turns out damaged, which is then left out.
    bool Rebuild(const std::vector<std::size_t>& chosen, const FieldMatrix& inverse) {
        if (lost.empty())
            return true;
        const int count = int(lost.size());
        SliceWindows windows(2 * count + 1, set.sliceSize);
        char* input = windows.Buffer(2 * count);
        WindowFiles files;
        const auto recoveryWindow = [&](int j) { return windows.Buffer(j); };
        const auto lostWindow = [&](int k) { return windows.Buffer(count + k); };
        std::vector<std::unique_ptr<Md5Digest>> digests;
        for (std::size_t copy : chosen)
            digests.push_back(StartPacketDigest(set.recoverySlices[copy]));
        std::vector<std::unique_ptr<RebuiltSlice>> rebuilt;
        for (const Slice& slice : lost)
            rebuilt.push_back(std::make_unique<RebuiltSlice>(slice));
        // Each whole slice's share of each chosen recovery slice: its constant to the exponent,
        // the same in every window.
        std::vector<std::vector<GaloisField::Word>> factors(sources.size());
        for (std::size_t whole = 0; whole < sources.size(); ++whole)
            for (std::size_t copy : chosen)
                factors[whole].push_back(
                    field.Power(sources[whole].constant, set.recoverySlices[copy].exponent));
        for (qint64 at = 0; at < set.sliceSize; at += windows.WindowSize()) {
            const qint64 length = windows.LengthAt(at, set.sliceSize);
            for (int j = 0; j < count; ++j) {
                ReadRecoveryWindow(files, set.recoverySlices[chosen[j]], at, recoveryWindow(j),
                                   length);
                Md5Add(*digests[j], recoveryWindow(j), std::size_t(length));
            }
            for (std::size_t whole = 0; whole < sources.size(); ++whole) {
                const Slice& source = sources[whole];
                StopIfCancelled(cancel);
                const InputFile& file = set.files[source.file];
                const qint64 start = qint64(source.index) * set.sliceSize;
                const qint64 bytes = BytesInWindow(file.description.size, start, at, length);
                files.ReadWindow(file.path, check.pieces[source.file].foundSize, start + at, bytes,
                                 input, length);
                for (int j = 0; bytes > 0 && j < count; ++j)
                    field.MultiplyAdd(input, recoveryWindow(j), factors[whole][std::size_t(j)],
                                      int(length));
                Report(length);
            }
            for (int k = 0; k < count; ++k) {
                char* out = lostWindow(k);
                std::memset(out, 0, std::size_t(length));
                for (int j = 0; j < count; ++j)
                    field.MultiplyAdd(recoveryWindow(j), out,
                                      inverse[std::size_t(k)][std::size_t(j)], int(length));
                RebuiltSlice& slice = *rebuilt[std::size_t(k)];
                const InputFile& file = set.files[slice.slice.file];
                const qint64 start = qint64(slice.slice.index) * set.sliceSize;
                const qint64 bytes = BytesInWindow(file.description.size, start, at, length);
                if (bytes > 0)
                    outputs[slice.slice.file]->File().WriteAt(out, bytes, start + at);
                slice.hasher.Add(out, std::size_t(length));
                Report(length);
            }
        }
        bool intact = true;
        for (std::size_t j = 0; j < chosen.size(); ++j)
            if (Md5Finish(*digests[j]) != set.recoverySlices[chosen[j]].hash) {
                damaged.insert(chosen[j]);
                intact = false;
            }
        if (!intact)
            return false;
        for (const auto& slice : rebuilt)
            CheckRebuilt(slice->slice, slice->hasher.Finish());
        return true;
    }

    // A recovery slice packet's MD5 counts from the set's ID on; its data is added as it is read.
    std::unique_ptr<Md5Digest> StartPacketDigest(const RecoverySliceCopy& copy) const {
        auto digest = std::make_unique<Md5Digest>();
        Md5Start(*digest);
        QByteArray counted(qsizetype(Par2::HeaderSize + Par2::ExponentSize - Par2::SetIdAt), '\0');
        const CheckedFile file = CheckedFile::OpenForReading(copy.file);
        file.ReadAt(counted.data(), counted.size(), copy.offset + Par2::SetIdAt);
        Md5Add(*digest, counted.constData(), std::size_t(counted.size()));
        return digest;
    }

    // A recovery file that changed meanwhile shows as a damaged packet.
    static void ReadRecoveryWindow(WindowFiles& files, const RecoverySliceCopy& copy, qint64 at,
                                   char* window, qint64 length) {
        const CheckedFile& file = files.Open(copy.file);
        const qint64 got =
            file.ReadAt(window, length, copy.offset + Par2::HeaderSize + Par2::ExponentSize + at);
        std::memset(window + got, 0, std::size_t(length - got));
    }

    void CheckRebuilt(const Slice& slice, const SliceChecksum& checksum) const {
        const SliceChecksum& wanted = set.files[slice.file].slices[slice.index];
        if (checksum != wanted)
            throw FileIoError(FileFault::Compared(
                FileStep::Write, set.files[slice.file].path, FaultReason::DigestDiffers,
                DigestHex(checksum.md5), DigestHex(wanted.md5), set.indexPath));
    }

    qint64 WholeSliceBytes() const {
        qint64 bytes = 0;
        for (const Slice& source : sources)
            if (outputs[source.file])
                bytes += std::min(set.sliceSize, set.files[source.file].description.size -
                                                     qint64(source.index) * set.sliceSize);
        return bytes;
    }

    // The slices still whole in a damaged piece go into its new file as they are, checked again
    // on the way.
    void CopyWholeSlices() {
        std::vector<char> block = SliceReadBlock();
        for (const Slice& source : sources) {
            if (!outputs[source.file])
                continue;
            const InputFile& file = set.files[source.file];
            const CheckedFile old = CheckedFile::OpenForReading(file.path);
            const qint64 start = qint64(source.index) * set.sliceSize;
            const qint64 bytes = std::min(set.sliceSize, file.description.size - start);
            qint64 at = start;
            const SliceChecksum checksum = ReadSlice(
                old, start, bytes, set.sliceSize, block, cancel, [&](const char* read, qint64 got) {
                    outputs[source.file]->File().WriteAt(read, got, at);
                    at += got;
                    Report(got);
                });
            if (checksum != file.slices[source.index])
                throw FileIoError(
                    FileFault::Own(FileStep::Read, file.path, FaultReason::PieceChanged));
        }
    }

    // Every new piece takes its place once all are complete.
    void Finish() {
        std::optional<CheckedFile> wholePiece;
        for (const CheckedPiece& piece : check.pieces)
            if (piece.state == PieceState::Whole && !wholePiece)
                wholePiece = CheckedFile::OpenIfExists(piece.path);
        for (std::size_t f = 0; f < outputs.size(); ++f) {
            if (!outputs[f])
                continue;
            const QByteArray& path = set.files[f].path;
            const std::optional<CheckedFile> old = CheckedFile::OpenIfExists(path);
            if (old || wholePiece)
                outputs[f]->File().TakeLooksOf(old ? *old : *wholePiece);
            outputs[f]->File().Sync();
        }
        for (std::size_t f = 0; f < outputs.size(); ++f)
            if (outputs[f])
                outputs[f]->Replace(set.files[f].path);
    }

    // Tells the caller of `read` bytes more, and heeds a cancel then.
    void Report(qint64 read) {
        done += read;
        if (progress)
            progress(std::min(done, total), total);
        StopIfCancelled(cancel);
    }

    const SetCheck& check;
    const RecoverySet& set;
    const std::atomic<bool>& cancel;
    const RecoveryProgress& progress;
    GaloisField field;
    std::vector<Slice> sources;                  // the whole slices, in the set's order
    std::vector<Slice> lost;                     // those to rebuild
    std::set<std::size_t> damaged;               // recovery slice copies whose packet is damaged
    std::vector<std::optional<NewFile>> outputs; // by file: the new one of each piece rewritten
    qint64 done = 0;
    qint64 total = 0;
};

} // namespace

RecoveryOutcome RepairSet(const SetCheck& check, const std::atomic<bool>& cancel,
                          const RecoveryProgress& progress) {
    if (check.outcome.end != RecoveryEnd::Done)
        return check.outcome;
    RecoveryOutcome repaired;
    const RecoveryOutcome outcome =
        Guarded([&] { repaired = Repairer(check, cancel, progress).Repair(); });
    return outcome.end == RecoveryEnd::Done ? repaired : outcome;
}
