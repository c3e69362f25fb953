#include "checksum/ComputeFileMD5.h"

#include "checksum/Md5Digest.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

namespace {

constexpr qint64 ReadBlockSize = 1024 * 1024;
constexpr qint64 MinimumBlock = 4096;

thread_local ReadBlockHook readBlockHook = nullptr;

FileDigest Failure(FileFault fault) {
    return {std::nullopt, 0, std::move(fault)};
}
FileDigest Failure(FileStep step, FaultReason reason) {
    return Failure(FileFault::Own(step, {}, reason));
}

FileDigest Digested(Md5Digest& digest, qint64 size) {
    const std::optional<Md5Digest::Bytes> bytes = digest.Final();
    return bytes ? FileDigest{bytes, size, {}} : Failure(FileStep::Read, FaultReason::DigestFailed);
}

// Reads a pipe or a device from where it stands to its end.
FileDigest DigestStream(const CheckedFile& file, Md5Digest& digest, const std::atomic<bool>& stop) {
    std::vector<char> buffer(static_cast<size_t>(ReadBlockSize));
    qint64 size = 0;
    for (;;) {
        if (stop.load())
            return Failure(FileStep::Read, FaultReason::Stopped);
        const qint64 got = file.Read(buffer.data(), ReadBlockSize);
        if (got == 0)
            return Digested(digest, size);
        if (!digest.Update(buffer.data(), size_t(got)))
            return Failure(FileStep::Read, FaultReason::DigestFailed);
        size += got;
    }
}

// Reads a regular file to its end. Its size is only a hint: /proc and /sys files report none, or
// a page, whatever they hold. Ending before that size means it shrank only when it says so too.
FileDigest DigestRegularFile(const CheckedFile& file, Md5Digest& digest,
                             const std::atomic<bool>& stop) {
    const qint64 sizeHint = file.Size();
    // One block of the file at a time, read into a buffer rather than mapped: measured here,
    // hashing from fresh mappings cost a third more processor time than reading the same bytes. A
    // block one byte longer than the file finds its end in one read.
    std::vector<char> block(size_t(std::clamp<qint64>(sizeHint + 1, MinimumBlock, ReadBlockSize)));
    qint64 offset = 0;
    for (;;) {
        if (stop.load())
            return Failure(FileStep::Read, FaultReason::Stopped);
        if (readBlockHook != nullptr)
            readBlockHook(offset);
        const qint64 got = file.ReadAt(block.data(), qint64(block.size()), offset);
        if (!digest.Update(block.data(), size_t(got)))
            return Failure(FileStep::Read, FaultReason::DigestFailed);
        offset += got;
        if (got < qint64(block.size()))
            break;
    }
    if (offset < sizeHint && file.Size() < sizeHint)
        return Failure(FileStep::Read, FaultReason::FileShrank);
    return Digested(digest, offset);
}

// Runs `digesting` on a fresh digest; its file's faults and a lack of memory become the reason
// why there is no digest.
template <typename Digesting> FileDigest Guarded(Digesting digesting) {
    try {
        Md5Digest digest;
        if (!digest.Init())
            return Failure(FileStep::Read, FaultReason::DigestFailed);
        return digesting(digest);
    } catch (const FileIoError& error) {
        return Failure(error.Fault());
    } catch (const std::bad_alloc&) {
        return Failure(FileFault::System(FileStep::Read, {}, ENOMEM));
    }
}

} // namespace

FileDigest DigestWholeFile(const QByteArray& path, Streams streams, ReadLock lock,
                           const std::atomic<bool>& stop) {
    if (stop.load())
        return Failure(FileFault::Own(FileStep::Open, path, FaultReason::Stopped));
    FileDigest result = Guarded([&](Md5Digest& digest) {
        const CheckedFile file = CheckedFile::OpenShared(path, streams, lock);
        return file.IsRegular() ? DigestRegularFile(file, digest, stop)
                                : DigestStream(file, digest, stop);
    });
    if (!result.digest)
        result.fault.path = path;
    return result;
}

FileDigest DigestStandardInput(const std::atomic<bool>& stop) {
    // Always as a stream: a file given as standard input is read on from where it stands.
    return Guarded(
        [&](Md5Digest& digest) { return DigestStream(CheckedFile::StandardInput(), digest, stop); });
}

QString ComputeFileMD5(const QByteArray& path, const std::atomic<bool>& stop) {
    const FileDigest result = DigestWholeFile(path, Streams::Refused, ReadLock::Shared, stop);
    return result.digest ? QString::fromLatin1(DigestHex(*result.digest).toUpper()) : QString();
}

void SetReadBlockHookForTesting(ReadBlockHook hook) {
    readBlockHook = hook;
}
