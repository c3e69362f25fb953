#pragma once

#include "checksum/Md5Digest.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Two MD5s of one stream of bytes made in one pass: the whole stream's, and that of its current
// part (the bytes since StartPart). Each step of MD5 waits for the one before, which leaves most of
// a processor idle; the two digests' steps run interleaved, block beside block, so that both take
// about as long as one. Written from RFC 1321, as OpenSSL offers no digest of two streams at once.
class Md5Pair {
public:
    // Without `keepWhole` only the parts are digested.
    explicit Md5Pair(bool keepWhole);

    // Begins the part's digest anew, dropping any unfinished one.
    void StartPart();
    // Adds bytes to the whole stream and to the part, if one is started.
    void Add(const void* bytes, std::size_t count);
    // The digest of the part started last; afterwards no part is started until the next
    // StartPart. Only while a part is started.
    Md5Hash PartFinal();
    // The digest of the whole stream; afterwards it begins anew. Only when the whole is kept.
    Md5Hash WholeFinal();

private:
    // One digest: the RFC's four words, the bytes taken, and those not yet in a whole block.
    struct Lane {
        std::array<std::uint32_t, 4> state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
        std::uint64_t length = 0;
        std::array<unsigned char, 64> pending{};

        // Takes bytes into the block held, and digests it once whole; gives how many it took.
        std::size_t TopUp(const unsigned char* bytes, std::size_t count);
        // Digests the whole blocks of `bytes` and holds the rest; no block may be held.
        void TakeRest(const unsigned char* bytes, std::size_t count);
        void Add(const unsigned char* bytes, std::size_t count);
        // Pads the message as the RFC says, gives the digest and begins anew.
        Md5Hash Final();
    };

    std::optional<Lane> whole;
    std::optional<Lane> part;
};
