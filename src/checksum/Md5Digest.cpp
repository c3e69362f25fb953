/*
 * Computes MD5 through the functions that CryptoLibrary loads. Md5Digest's methods tell of failure
 * by their results, while the free functions below wrap them and throw instead. `started` links
 * the calls: a successful Init sets it, a failed Update or any Final clears it, and Update and
 * Final refuse to work without it.
 */
#include "checksum/Md5Digest.h"

#include "base/FileFault.h"
#include "checksum/CryptoLibrary.h"

Md5Digest::Md5Digest()
    : crypto(CryptoLibrary::Get())
    , context(crypto ? crypto->newContext() : nullptr) {}

Md5Digest::~Md5Digest() {
    if (context)
        crypto->freeContext(context);
}

bool Md5Digest::Init() {
    // Without the library there is no context either, so testing the context also guards the use
    // of `crypto`.
    started = context != nullptr && crypto->init(context, crypto->md5(), nullptr) == 1;
    return started;
}

bool Md5Digest::Update(const void* bytes, size_t count) {
    if (!started)
        return false;
    // A failure ends the digest, so that Final cannot give the hash of only some of the bytes.
    started = crypto->update(context, bytes, count) == 1;
    return started;
}

std::optional<Md5Digest::Bytes> Md5Digest::Final() {
    if (!started)
        return std::nullopt;
    // Cleared before the outcome is known: a second Final gives nothing, even after a failure.
    started = false;
    Bytes digest;
    unsigned int length = 0;
    const bool finished =
        crypto->finish(context, digest.data(), &length) == 1 && length == digest.size();
    crypto->resetContext(context);
    if (!finished)
        return std::nullopt;
    return digest;
}

QByteArray DigestHex(const Md5Digest::Bytes& digest) {
    return QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size()))
        .toHex();
}

namespace {

[[noreturn]] void DigestFailed() {
    throw FileIoError(FileFault::Own(FileStep::None, {}, FaultReason::DigestFailed));
}

} // namespace

void Md5Start(Md5Digest& digest) {
    if (!digest.Init())
        DigestFailed();
}

void Md5Add(Md5Digest& digest, const void* bytes, std::size_t count) {
    if (!digest.Update(bytes, count))
        DigestFailed();
}

Md5Hash Md5Finish(Md5Digest& digest) {
    const std::optional<Md5Hash> hash = digest.Final();
    if (!hash)
        DigestFailed();
    return *hash;
}

Md5Hash Md5Of(QByteArrayView bytes) {
    Md5Digest digest;
    Md5Start(digest);
    Md5Add(digest, bytes.data(), std::size_t(bytes.size()));
    return Md5Finish(digest);
}
