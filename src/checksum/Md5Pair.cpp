#include "checksum/Md5Pair.h"

#include <QtGlobal>
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

using Word = std::uint32_t;
using State = std::array<Word, 4>;
constexpr std::size_t BlockSize = 64;

// RFC 1321, 3.4: the integer part of 4294967296 times abs(sin(i)), for i = 1 … 64.
constexpr std::array<Word, 64> Sines = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Each round's four rotations, used in turn.
constexpr std::array<std::array<int, 4>, 4> Rotations = {
    {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}}};

// Which word of the block a step adds.
constexpr int WordOf(int step) {
    switch (step / 16) {
    case 0:
        return step;
    case 1:
        return (1 + 5 * step) % 16;
    case 2:
        return (5 + 3 * step) % 16;
    default:
        return 7 * step % 16;
    }
}

// The rounds' functions F, G, H and I; G's two halves never share a bit, so they may be added,
// which lets the processor start one before the other is done.
template <int Step> Word Mix(Word b, Word c, Word d) {
    if constexpr (Step < 16)
        return d ^ (b & (c ^ d));
    else if constexpr (Step < 32)
        return (b & d) + (c & ~d);
    else if constexpr (Step < 48)
        return b ^ c ^ d;
    else
        return c ^ (b | ~d);
}

// The RFC's words are little-endian whatever the processor.
Word WordAt(const unsigned char* block, int index) {
    const unsigned char* at = block + 4 * index;
    return Word(at[0]) | Word(at[1]) << 8 | Word(at[2]) << 16 | Word(at[3]) << 24;
}

// The registers a, b, c and d of one block's steps.
struct Registers {
    Word a, b, c, d;
};

template <int Step>
[[gnu::always_inline]] inline void Advance(Registers& r, const unsigned char* block) {
    // The sum that does not wait for the step before comes first.
    const Word sum = r.a + WordAt(block, WordOf(Step)) + Sines[Step] + Mix<Step>(r.b, r.c, r.d);
    r = {r.d, r.b + std::rotl(sum, Rotations[Step / 16][Step % 4]), r.b, r.c};
}

template <std::size_t... Steps>
[[gnu::always_inline]] inline void AllSteps(Registers& r, const unsigned char* block,
                                            std::index_sequence<Steps...>) {
    (Advance<int(Steps)>(r, block), ...);
}

// Each step of one block beside the same step of the other, so that neither waits idle.
template <std::size_t... Steps>
[[gnu::always_inline]] inline void AllStepsOfTwo(Registers& r, const unsigned char* block,
                                                 Registers& s, const unsigned char* other,
                                                 std::index_sequence<Steps...>) {
    ((Advance<int(Steps)>(r, block), Advance<int(Steps)>(s, other)), ...);
}

Registers Load(const State& state) {
    return {state[0], state[1], state[2], state[3]};
}

void Accumulate(State& state, const Registers& r) {
    state[0] += r.a;
    state[1] += r.b;
    state[2] += r.c;
    state[3] += r.d;
}

void Digest(State& state, const unsigned char* block) {
    Registers r = Load(state);
    AllSteps(r, block, std::make_index_sequence<64>());
    Accumulate(state, r);
}

void DigestTwo(State& state, const unsigned char* block, State& other, const unsigned char* its) {
    Registers r = Load(state);
    Registers s = Load(other);
    AllStepsOfTwo(r, block, s, its, std::make_index_sequence<64>());
    Accumulate(state, r);
    Accumulate(other, s);
}

} // namespace

std::size_t Md5Pair::Lane::TopUp(const unsigned char* bytes, std::size_t count) {
    const std::size_t held = std::size_t(length % BlockSize);
    if (held == 0)
        return 0;
    const std::size_t taken = std::min(BlockSize - held, count);
    std::memcpy(pending.data() + held, bytes, taken);
    length += taken;
    if (held + taken == BlockSize)
        Digest(state, pending.data());
    return taken;
}

void Md5Pair::Lane::TakeRest(const unsigned char* bytes, std::size_t count) {
    const std::size_t blocks = count / BlockSize;
    for (std::size_t block = 0; block < blocks; ++block)
        Digest(state, bytes + block * BlockSize);
    std::memcpy(pending.data(), bytes + blocks * BlockSize, count % BlockSize);
    length += count;
}

void Md5Pair::Lane::Add(const unsigned char* bytes, std::size_t count) {
    const std::size_t taken = TopUp(bytes, count);
    TakeRest(bytes + taken, count - taken);
}

Md5Hash Md5Pair::Lane::Final() {
    // A 1 bit, zeros up to 56 bytes into a block, then the message's length in bits.
    const std::uint64_t bits = length * 8;
    const std::size_t held = std::size_t(length % BlockSize);
    std::array<unsigned char, BlockSize + 8> padding{0x80};
    Add(padding.data(), (held < 56 ? 56 : 56 + BlockSize) - held);
    std::array<unsigned char, 8> lengthBytes;
    for (std::size_t at = 0; at < lengthBytes.size(); ++at)
        lengthBytes[at] = static_cast<unsigned char>(bits >> (8 * at));
    Add(lengthBytes.data(), lengthBytes.size());

    Md5Hash digest;
    for (std::size_t at = 0; at < digest.size(); ++at)
        digest[at] = static_cast<std::uint8_t>(state[at / 4] >> (8 * (at % 4)));
    *this = Lane();
    return digest;
}

Md5Pair::Md5Pair(bool keepWhole) {
    if (keepWhole)
        whole.emplace();
}

void Md5Pair::StartPart() {
    part.emplace();
}

void Md5Pair::Add(const void* bytes, std::size_t count) {
    const auto* from = static_cast<const unsigned char*>(bytes);
    if (!whole || !part) {
        if (whole)
            whole->Add(from, count);
        if (part)
            part->Add(from, count);
        return;
    }
    // Each completes the block it holds; from there both digest whole blocks of the rest side by
    // side, each at its own offset, and the one left with more blocks digests those alone.
    const std::size_t wholeFrom = whole->TopUp(from, count);
    const std::size_t partFrom = part->TopUp(from, count);
    const std::size_t paired = std::min(count - wholeFrom, count - partFrom) / BlockSize;
    for (std::size_t block = 0; block < paired; ++block)
        DigestTwo(whole->state, from + wholeFrom + block * BlockSize, part->state,
                  from + partFrom + block * BlockSize);
    whole->length += paired * BlockSize;
    part->length += paired * BlockSize;
    const std::size_t pairedEnd = paired * BlockSize;
    whole->TakeRest(from + wholeFrom + pairedEnd, count - wholeFrom - pairedEnd);
    part->TakeRest(from + partFrom + pairedEnd, count - partFrom - pairedEnd);
}

Md5Hash Md5Pair::PartFinal() {
    Q_ASSERT(part);
    const Md5Hash digest = part->Final();
    part.reset();
    return digest;
}

Md5Hash Md5Pair::WholeFinal() {
    Q_ASSERT(whole);
    return whole->Final();
}
