/*
 * Writes PAR2 recovery data for a set of pieces: an index file that describes the set, and volume
 * files that hold recovery slices as well. MakeRecoveryFiles checks the counts, then runs a Maker
 * once. The Maker describes and orders the pieces, which fixes the set ID and each piece's
 * constant, opens the new files, streams the pieces window by window into sums and digests, and
 * last writes the headers, which need the finished digests. The steps share the Maker's fields and
 * rely on that order. The files take their final names only once the content of all is written.
 */
#include "recovery/MakeRecoveryFiles.h"

#include "base/AppInfo.h"
#include "base/CheckedFile.h"
#include "base/NewFile.h"
#include "base/PathParts.h"
#include "recovery/GaloisField.h"
#include "recovery/Par2Packets.h"
#include "recovery/RecoveryFileNames.h"
#include "recovery/RecoveryGuard.h"
#include "recovery/SliceReader.h"
#include "recovery/SliceWindows.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A piece as the recovery files describe it, and the digests that its bytes feed.
struct ProtectedPiece {
    QByteArray path;
    // Complete but for its whole-file MD5, which is set only after all windows are read.
    Par2::FileDescription description;
    // Stays 0 for an empty piece, which has no slice and so no part in the sums.
    GaloisField::Word constant = 0;
    // Its MD5 as whoever wrote it computed it, when given.
    std::optional<Md5Hash> givenMd5;
    // Optional because it can be built only when the slice size is known, after every piece has
    // been described.
    std::optional<SliceHasher> slice;
    // The whole file's own MD5 where it differs from its slice's and is not given: a piece
    // shorter than the slice, whose slice is padded with zeros.
    std::unique_ptr<Md5Digest> file;
    SliceChecksum checksum;
};

// A new recovery file, and the recovery slices it holds, each digested as its data is made.
struct RecoveryFile {
    QByteArray path;
    NewFile file;
    std::vector<std::unique_ptr<Md5Digest>> slices;
    // The slice at index k of this file has the exponent firstExponent + k.
    quint32 firstExponent = 0;
};

// Describes a piece from its size, name and first bytes alone; the MD5 of the whole file is left
// for ComputeRecoverySlices, so that the piece need not be read in full twice.
Par2::FileDescription Described(const QByteArray& path) {
    const CheckedFile file = CheckedFile::OpenForReading(path);
    Par2::FileDescription description;
    description.size = file.Size();
    description.name = FileNamePart(path);
    QByteArray start(qsizetype(std::min(description.size, Par2::BytesFor16kHash)), '\0');
    // The size was taken from the same open file, so fewer bytes than asked for mean that the
    // piece changed in between.
    if (file.ReadAt(start.data(), start.size(), 0) != start.size())
        throw FileIoError(FileFault::Own(FileStep::Read, path, FaultReason::PieceChanged));
    description.md5Of16k = Md5Of(start);
    description.id = Par2::FileId(description.md5Of16k, description.size, description.name);
    return description;
}

QByteArray Creator() {
    return Par2::EncodeCreator(AppTitle.toLatin1() + " " + AppVersion.toLatin1());
}

// The main packet, then each piece's description and slice checksums, in the main packet's
// order: what every recovery file repeats, as the format advises.
QByteArray SetDescription(const Md5Hash& setId, const QByteArray& mainBody,
                          const std::vector<std::unique_ptr<ProtectedPiece>>& pieces) {
    QByteArray packets = Par2::Packet(setId, Par2::MainType, mainBody);
    for (const auto& piece : pieces) {
        packets += Par2::Packet(setId, Par2::FileDescriptionType,
                                Par2::EncodeFileDescription(piece->description));
        Par2::SliceChecksums checksums{piece->description.id, {}};
        // An empty piece has no slice, so its checksum packet carries the ID with an empty list.
        if (piece->description.size > 0)
            checksums.slices.push_back(piece->checksum);
        packets +=
            Par2::Packet(setId, Par2::SliceChecksumType, Par2::EncodeSliceChecksums(checksums));
    }
    return packets + Par2::Packet(setId, Par2::CreatorType, Creator());
}

// Makes one set of recovery files. It keeps references to its arguments, which must outlive it,
// and Make() is meant for a single call, as the steps add to the fields.
class Maker {
public:
    Maker(const QByteArray& indexPath, const std::vector<QByteArray>& piecePaths,
          const std::vector<Md5Hash>& pieceMd5s, int count, const std::atomic<bool>& cancel,
          const RecoveryProgress& progress)
        : indexPath(indexPath)
        , piecePaths(piecePaths)
        , pieceMd5s(pieceMd5s)
        , count(count)
        , cancel(cancel)
        , progress(progress) {}

    std::vector<QByteArray> Make() {
        DescribePieces();
        OpenRecoveryFiles();
        ComputeRecoverySlices();
        // The last moment a cancel is heeded: from here on, the files take their places.
        StopIfCancelled(cancel);
        return WriteAndReplace();
    }

private:
    // The length of one recovery slice packet. All are equal, so packet k of a volume starts at k
    // * PacketSize().
    qint64 PacketSize() const { return Par2::HeaderSize + Par2::ExponentSize + sliceSize; }

    void DescribePieces() {
        qint64 largest = 0;
        for (std::size_t k = 0; k < piecePaths.size(); ++k) {
            StopIfCancelled(cancel);
            auto piece = std::make_unique<ProtectedPiece>();
            piece->path = piecePaths[k];
            piece->description = Described(piece->path);
            // The given MD5s go by the caller's order of pieces and may be fewer than these; they
            // are attached here, before the sort changes that order.
            if (k < pieceMd5s.size())
                piece->givenMd5 = pieceMd5s[k];
            largest = std::max(largest, piece->description.size);
            total += piece->description.size;
            pieces.push_back(std::move(piece));
        }
        // Each piece is a single slice, so the largest one sets the size. The minimum of 4 keeps
        // the slice size above zero when all pieces are empty.
        sliceSize = std::max<qint64>(Par2::Aligned(largest), 4);
        // The code numbers the slices in the main packet's order, which is the IDs' order.
        std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
            return Par2::IdBefore(a->description.id, b->description.id);
        });
        std::vector<Md5Hash> ids;
        for (const auto& piece : pieces)
            ids.push_back(piece->description.id);
        mainBody = Par2::EncodeMain(sliceSize, ids);
        // The set ID is the digest of the main packet's body, so it depends on the slice size and
        // the sorted IDs, and every packet made later carries it.
        setId = Md5Of(mainBody);
        const auto withBytes = std::count_if(pieces.begin(), pieces.end(), [](const auto& piece) {
            return piece->description.size > 0;
        });
        // Constants go in sorted order to the pieces with bytes only. With sizes 10, 0 and 7 in
        // that order, the first piece gets 2, the empty one none and the last 4, the first two
        // values of InputConstants.
        const std::vector<GaloisField::Word> constants = field.InputConstants(int(withBytes));
        auto constant = constants.begin();
        for (const auto& piece : pieces) {
            if (piece->description.size > 0)
                piece->constant = *constant++;
            // A piece that fills its slice has the slice's MD5; a shorter one's slice is padded.
            const bool fillsSlice = piece->description.size == sliceSize;
            piece->slice.emplace(fillsSlice ? piece->givenMd5 : std::nullopt);
            // With a slice size of 12, a piece of 10 bytes needs two digests: the slice's over 12
            // bytes and the file's over 10. The second is saved when the caller gave it.
            if (!fillsSlice && !piece->givenMd5) {
                piece->file = std::make_unique<Md5Digest>();
                Md5Start(*piece->file);
            }
        }
    }

    void OpenRecoveryFiles() {
        index.emplace(NewFile::CreateBeside(indexPath));
        for (const VolumeFile& volume : VolumeFiles(indexPath, count)) {
            RecoveryFile file{
                volume.path, NewFile::CreateBeside(volume.path), {}, volume.firstExponent};
            for (int i = 0; i < volume.count; ++i) {
                auto digest = std::make_unique<Md5Digest>();
                Md5Start(*digest);
                // The packet's digest covers the set ID, the type and the exponent ahead of the
                // data, so these are fed first; the data follows window by window.
                const QByteArray counted = QByteArray(reinterpret_cast<const char*>(setId.data()),
                                                      qsizetype(setId.size())) +
                                           Par2::RecoverySliceType +
                                           Par2::EncodeExponent(volume.firstExponent + i);
                Md5Add(*digest, counted.constData(), std::size_t(counted.size()));
                file.slices.push_back(std::move(digest));
            }
            volumes.push_back(std::move(file));
        }
    }

    // Each recovery slice is the sum over the input slices of slice × constant^exponent; it is
    // summed a window at a time, the same range of every piece, into a window per recovery slice.
    void ComputeRecoverySlices() {
        // One window for each recovery slice, numbered from 0, and a last one, at index `count`,
        // for the input.
        SliceWindows windows(count + 1, sliceSize);
        char* input = windows.Buffer(count);
        WindowFiles files;
        qint64 done = 0;
        for (qint64 at = 0; at < sliceSize; at += windows.WindowSize()) {
            const qint64 length = windows.LengthAt(at, sliceSize);
            // The windows are used again for each range, so the sums must start from zero.
            for (int j = 0; j < count; ++j)
                std::memset(windows.Buffer(j), 0, std::size_t(length));
            for (const auto& piece : pieces) {
                StopIfCancelled(cancel);
                // How many of the piece's own bytes fall in this range; 0 once a shorter piece has
                // ended.
                const qint64 got = BytesInWindow(piece->description.size, 0, at, length);
                files.ReadWindow(piece->path, piece->description.size, at, got, input, length);
                // The slice digest takes the whole window with its padding, the file digest below
                // only the piece's own bytes.
                piece->slice->Add(input, std::size_t(length));
                if (piece->file)
                    Md5Add(*piece->file, input, std::size_t(got));
                GaloisField::Word factor = 1; // constant^0, the first exponent's
                // Recovery slice j has the exponent j, so the factor grows by one multiplication
                // per slice: for the constant 4 it runs 1, 4, 16. A range without bytes of the
                // piece is skipped, as zeros add nothing to a sum.
                for (int j = 0; got > 0 && j < count; ++j) {
                    field.MultiplyAdd(input, windows.Buffer(j), factor, int(length));
                    factor = field.Multiply(factor, piece->constant);
                }
                done += got;
                if (progress)
                    progress(done, total);
            }
            // Here j runs on across the volumes while k starts anew in each, so the volumes must
            // come in the order of their exponents, without gaps, to match the sums above.
            int j = 0;
            for (RecoveryFile& volume : volumes)
                for (qsizetype k = 0; k < qsizetype(volume.slices.size()); ++k, ++j) {
                    // Data goes to its final place at once, leaving room for the header and
                    // exponent in front, which WriteAndReplace fills in. For k = 1 it starts one
                    // whole packet further on.
                    volume.file.File().WriteAt(windows.Buffer(j), length,
                                               k * PacketSize() + Par2::HeaderSize +
                                                   Par2::ExponentSize + at);
                    Md5Add(*volume.slices[k], windows.Buffer(j), std::size_t(length));
                }
        }
        for (const auto& piece : pieces) {
            piece->checksum = piece->slice->Finish();
            // The given MD5 comes first, then the file's own digest. With neither, the piece fills
            // its slice, and the slice's MD5 is the file's.
            piece->description.md5 = piece->givenMd5 ? *piece->givenMd5
                                     : piece->file   ? Md5Finish(*piece->file)
                                                     : piece->checksum.md5;
        }
    }

    std::vector<QByteArray> WriteAndReplace() {
        // Can be put together only now, as it holds the MD5s and checksums that the windows have
        // just completed.
        const QByteArray description = SetDescription(setId, mainBody, pieces);
        index->File().WriteAt(description.constData(), description.size(), 0);
        for (RecoveryFile& volume : volumes) {
            for (qsizetype k = 0; k < qsizetype(volume.slices.size()); ++k) {
                // The header carries the packet's MD5, which is known only after the last window,
                // so it is written after its data.
                const QByteArray header =
                    Par2::Header(setId, Par2::RecoverySliceType, Par2::ExponentSize + sliceSize,
                                 Md5Finish(*volume.slices[k])) +
                    Par2::EncodeExponent(volume.firstExponent + quint32(k));
                volume.file.File().WriteAt(header.constData(), header.size(), k * PacketSize());
            }
            // The set's description follows the last recovery packet: after two slices it starts
            // at 2 * PacketSize().
            volume.file.File().WriteAt(description.constData(), description.size(),
                                       qint64(volume.slices.size()) * PacketSize());
        }
        std::optional<CheckedFile> looks;
        // The first piece in the caller's order, not in the sorted one, is the model for the new
        // files' looks.
        if (!piecePaths.empty())
            looks.emplace(CheckedFile::OpenForReading(piecePaths.front()));
        // Once every file is complete, all take their places, whatever is asked meanwhile.
        const auto finish = [&](NewFile& file, const QByteArray& path) {
            if (looks)
                file.File().TakeLooksOf(*looks);
            // Synced before it gets its name, so the content comes ahead of the rename.
            file.File().Sync();
            file.Replace(path);
        };
        std::vector<QByteArray> written{indexPath};
        for (RecoveryFile& volume : volumes) {
            finish(volume.file, volume.path);
            written.push_back(volume.path);
        }
        // The index heads the returned list but takes its place last: if a volume fails to, the
        // exception leaves the index name untouched.
        finish(*index, indexPath);
        return written;
    }

    const QByteArray& indexPath;
    const std::vector<QByteArray>& piecePaths;
    const std::vector<Md5Hash>& pieceMd5s;
    const int count;
    const std::atomic<bool>& cancel;
    const RecoveryProgress& progress;

    GaloisField field;
    std::vector<std::unique_ptr<ProtectedPiece>> pieces; // in the main packet's order
    qint64 sliceSize = 0;
    // The sum of the pieces' sizes without padding, the end that the progress counts towards.
    qint64 total = 0;
    QByteArray mainBody;
    Md5Hash setId{};
    // Empty until OpenRecoveryFiles, so nothing is created on disk while the pieces are still
    // being described.
    std::optional<NewFile> index;
    std::vector<RecoveryFile> volumes;
};

} // namespace

RecoveryOutcome MakeRecoveryFiles(const QByteArray& indexPath,
                                  const std::vector<QByteArray>& pieces, int recoverySlices,
                                  const std::atomic<bool>& cancel, const RecoveryProgress& progress,
                                  const std::vector<Md5Hash>& pieceMd5s) {
    RecoveryOutcome outcome;
    // Each piece with bytes needs a constant of its own. Empty pieces count here too, so
    // InputConstants is never asked for more than the limit.
    if (qint64(pieces.size()) > GaloisField::ConstantCount) {
        outcome.end = RecoveryEnd::TooManySlices;
        outcome.found = qint64(pieces.size());
        outcome.limit = GaloisField::ConstantCount;
        return outcome;
    }
    // Each recovery slice needs an exponent of its own, and the field offers only this many.
    if (recoverySlices > GaloisField::ExponentCount) {
        outcome.end = RecoveryEnd::TooManyRecoverySlices;
        outcome.found = recoverySlices;
        outcome.limit = GaloisField::ExponentCount;
        return outcome;
    }
    std::vector<QByteArray> written;
    outcome = Guarded([&] {
        // A negative number of slices is taken as 0, since Maker sizes its windows by the count.
        // If Make() throws, `written` stays empty.
        written = Maker(indexPath, pieces, pieceMd5s, std::max(recoverySlices, 0), cancel, progress)
                      .Make();
    });
    // Set after the call, because the result of Guarded replaces the whole outcome.
    outcome.files = std::move(written);
    return outcome;
}
