#pragma once

#include "checksum/Md5Digest.h"

#include <cstdint>
#include <optional>

// A slice's checksums as the recovery files keep them: the MD5 and the CRC-32 of its bytes,
// padded with zeros to the slice size.
struct SliceChecksum {
    Md5Hash md5{};
    std::uint32_t crc = 0;
    bool operator==(const SliceChecksum&) const = default;
};

// Digests a slice as its bytes come, MD5 and CRC-32 alike. Throws FileIoError (DigestFailed)
// when OpenSSL fails.
class SliceHasher {
public:
    // `knownMd5`: the MD5 of the first slice, already computed by whoever wrote its bytes; only
    // its CRC-32 is computed then.
    explicit SliceHasher(std::optional<Md5Hash> knownMd5 = std::nullopt);
    void Add(const void* bytes, std::size_t count);
    // Adds `count` zero bytes: the padding of a slice beyond its file's end.
    void AddZeros(std::size_t count);
    // The checksums of everything added; the hasher then starts again.
    SliceChecksum Finish();

private:
    std::optional<Md5Hash> knownMd5;
    Md5Digest md5;
    unsigned long crc = 0;
};
