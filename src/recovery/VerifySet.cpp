#include "recovery/VerifySet.h"

#include "base/CheckedFile.h"
#include "recovery/RecoveryGuard.h"
#include "recovery/SliceReader.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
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

    // Two pieces are checked at a time, each read from its start to its end on a thread of its
    // own: the digests, not the reading, set the pace, and a second processor halves them.
    void CheckPieces() {
        const std::vector<InputFile>& files = check.set.files;
        check.pieces.resize(files.size());
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        const auto checkTheRest = [&](bool reports) {
            std::vector<char> block = SliceReadBlock();
            for (std::size_t f = next++; f < files.size() && !failed; f = next++)
                check.pieces[f] = CheckPiece(files[f], block, reports);
        };
        std::exception_ptr helperFault;
        std::optional<std::thread> helper;
        try {
            helper.emplace([&] {
                try {
                    checkTheRest(false);
                } catch (...) {
                    helperFault = std::current_exception();
                    failed = true;
                }
            });
        } catch (const std::system_error&) {
            // Without a second thread this one checks every piece.
        }
        try {
            checkTheRest(true);
        } catch (...) {
            failed = true;
            if (helper)
                helper->join();
            throw;
        }
        if (helper)
            helper->join();
        if (helperFault)
            std::rethrow_exception(helperFault);
        // The other thread may have read the last pieces after a cancel this one reported on.
        StopIfCancelled(cancel);
        Report();
        for (const CheckedPiece& piece : check.pieces)
            check.slicesToRebuild +=
                int(std::count(piece.wholeSlices.begin(), piece.wholeSlices.end(), false));
    }

private:
    // `reports`: whether this thread tells the caller of the progress; only one may.
    CheckedPiece CheckPiece(const InputFile& file, std::vector<char>& block, bool reports) {
        CheckedPiece piece{file.path, file.description.size, 0, PieceState::Missing,
                           std::vector<bool>(file.slices.size(), false)};
        qint64 read = 0;
        if (const std::optional<CheckedFile> found = CheckedFile::OpenIfExists(file.path)) {
            piece.foundSize = found->Size();
            read = CheckSlices(*found, file, piece, block, reports);
            const bool whole = piece.foundSize == piece.size &&
                               std::all_of(piece.wholeSlices.begin(), piece.wholeSlices.end(),
                                           [](bool sliceWhole) { return sliceWhole; });
            piece.state = whole ? PieceState::Whole : PieceState::Damaged;
        }
        // A piece missing or cut short counts as read.
        done += piece.size - read;
        if (reports)
            Report();
        return piece;
    }

    // Gives the bytes read.
    qint64 CheckSlices(const CheckedFile& found, const InputFile& file, CheckedPiece& piece,
                       std::vector<char>& block, bool reports) {
        const qint64 sliceSize = check.set.sliceSize;
        qint64 read = 0;
        for (std::size_t k = 0; k < file.slices.size(); ++k) {
            const qint64 start = qint64(k) * sliceSize;
            const qint64 bytes = std::min(sliceSize, piece.size - start);
            // A slice that the file does not hold whole is lost, whatever its part holds.
            if (piece.foundSize - start < bytes)
                break;
            const SliceChecksum checksum = ReadSlice(found, start, bytes, sliceSize, block, cancel,
                                                     [&](const char*, qint64 got) {
                                                         read += got;
                                                         done += got;
                                                         if (reports)
                                                             Report();
                                                     });
            piece.wholeSlices[k] = checksum == file.slices[k];
        }
        return read;
    }

    void Report() {
        if (progress)
            progress(done, total);
    }

    SetCheck& check;
    const std::atomic<bool>& cancel;
    const RecoveryProgress& progress;
    qint64 total = 0;
    std::atomic<qint64> done{0}; // by both threads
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
