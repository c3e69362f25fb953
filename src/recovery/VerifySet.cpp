#include "recovery/VerifySet.h"

#include "base/CheckedFile.h"
#include "recovery/RecoveryGuard.h"
#include "recovery/SliceReader.h"

#include <algorithm>
#include <vector>

namespace {

class Verifier {
public:
    Verifier(SetCheck& check, const std::atomic<bool>& cancel, const RecoveryProgress& progress)
        : check(check)
        , cancel(cancel)
        , progress(progress) {
        for (const InputFile& file : check.set.files)
            total += file.description.size;
    }

    void CheckPieces() {
        for (const InputFile& file : check.set.files) {
            CheckedPiece piece{file.path, file.description.size, 0, PieceState::Missing,
                               std::vector<bool>(file.slices.size(), false)};
            const qint64 before = done;
            if (const std::optional<CheckedFile> found = CheckedFile::OpenIfExists(file.path)) {
                piece.foundSize = found->Size();
                CheckSlices(*found, file, piece);
                const bool whole = piece.foundSize == piece.size &&
                                   std::all_of(piece.wholeSlices.begin(), piece.wholeSlices.end(),
                                               [](bool sliceWhole) { return sliceWhole; });
                piece.state = whole ? PieceState::Whole : PieceState::Damaged;
            }
            // A piece missing or cut short counts as read.
            done = before + piece.size;
            Report(0);
            check.slicesToRebuild +=
                int(std::count(piece.wholeSlices.begin(), piece.wholeSlices.end(), false));
            check.pieces.push_back(std::move(piece));
        }
    }

private:
    void CheckSlices(const CheckedFile& found, const InputFile& file, CheckedPiece& piece) {
        const qint64 sliceSize = check.set.sliceSize;
        for (std::size_t k = 0; k < file.slices.size(); ++k) {
            const qint64 start = qint64(k) * sliceSize;
            const qint64 bytes = std::min(sliceSize, piece.size - start);
            // A slice that the file does not hold whole is lost, whatever its part holds.
            if (piece.foundSize - start < bytes)
                break;
            const SliceChecksum checksum = ReadSlice(found, start, bytes, sliceSize, block, cancel,
                                                     [&](const char*, qint64 got) { Report(got); });
            piece.wholeSlices[k] = checksum == file.slices[k];
        }
    }

    // Counts `read` bytes more, and tells the caller.
    void Report(qint64 read) {
        done += read;
        if (progress)
            progress(done, total);
    }

    SetCheck& check;
    const std::atomic<bool>& cancel;
    const RecoveryProgress& progress;
    qint64 total = 0;
    qint64 done = 0;
    std::vector<char> block = SliceReadBlock();
};

} // namespace

bool SetCheck::Whole() const {
    return std::all_of(pieces.begin(), pieces.end(),
                       [](const CheckedPiece& piece) { return piece.state == PieceState::Whole; });
}

SetCheck VerifySet(const QByteArray& indexPath, const std::atomic<bool>& cancel,
                   const RecoveryProgress& progress) {
    SetCheck check;
    SetReading reading;
    check.outcome = Guarded([&] { reading = ReadRecoverySet(indexPath, cancel); });
    if (check.outcome.end != RecoveryEnd::Done)
        return check;
    check.outcome = reading.outcome;
    check.set = std::move(reading.set);
    if (check.outcome.end != RecoveryEnd::Done)
        return check;
    check.recoverySlices = check.set.RecoverySliceCount();
    check.outcome = Guarded([&] { Verifier(check, cancel, progress).CheckPieces(); });
    return check;
}
