/*
 * Runs a slice's bytes through MD5 and CRC-32 side by side, however they are split among calls;
 * Finish gives both and readies the hasher for the next slice.
 */
#include "recovery/SliceHasher.h"

#include <algorithm>
#include <array>
#include <zlib.h>

SliceHasher::SliceHasher(std::optional<Md5Hash> knownMd5)
    : knownMd5(knownMd5)
    , crc(::crc32(0, nullptr, 0)) {
    Md5Start(md5);
}

void SliceHasher::Add(const void* bytes, std::size_t count) {
    if (!knownMd5)
        Md5Add(md5, bytes, count);
    // zlib takes at most 4 GiB - 1 at a time.
    const auto* at = static_cast<const Bytef*>(bytes);
    for (std::size_t left = count; left > 0;) {
        const auto part = uInt(std::min<std::size_t>(left, 1u << 30));
        crc = ::crc32(crc, at, part);
        at += part;
        left -= part;
    }
}

void SliceHasher::AddZeros(std::size_t count) {
    static const std::array<char, 65536> zeros{};
    for (std::size_t left = count; left > 0;) {
        // 70,000 zeros go in as 65,536 and then 4,464.
        const std::size_t part = std::min(left, zeros.size());
        Add(zeros.data(), part);
        left -= part;
    }
}

SliceChecksum SliceHasher::Finish() {
    const SliceChecksum checksum{knownMd5 ? *knownMd5 : Md5Finish(md5), std::uint32_t(crc)};
    // An MD5 handed in stands for one slice only; once dropped here, the next slice's is computed
    // from its bytes.
    knownMd5.reset();
    crc = ::crc32(0, nullptr, 0);
    Md5Start(md5);
    return checksum;
}
