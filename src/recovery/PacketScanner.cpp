/*
 * Walks a recovery file from header to header by the lengths they give and passes the packets it
 * can use to a callback. Where a header has the wrong shape or an MD5 does not match, NextMagic
 * searches on from the next byte, so that packets after the damage are still found. Small
 * descriptive packets are read and checked in memory. For the rest, the file's end or a magic
 * sequence where the next packet should start vouches for the length, and PacketIsWhole digests
 * the packet only when neither is there.
 */
#include "recovery/PacketScanner.h"

#include "recovery/Par2Packets.h"
#include "recovery/RecoveryGuard.h"

#include <QByteArrayView>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 ReadBlock = 1024 * 1024;
// Main, file description and slice checksum packets of a set of 32768 slices fit well within.
constexpr qint64 LargestReadWhole = 4 * 1024 * 1024;

bool ReadWhole(const QByteArray& type) {
    return type == Par2::MainType || type == Par2::FileDescriptionType ||
           type == Par2::SliceChecksumType;
}

Md5Hash HashIn(const QByteArray& bytes, qint64 at) {
    Md5Hash hash;
    std::memcpy(hash.data(), bytes.constData() + at, hash.size());
    return hash;
}

// Where the next magic sequence starts at or after `from`; the file's size when none does.
qint64 NextMagic(const CheckedFile& file, qint64 from, qint64 size, std::vector<char>& block,
                 const std::atomic<bool>& cancel) {
    // Blocks overlap by 7 bytes, one less than the magic sequence: after a full block of 1,048,576
    // bytes `at` moves on by 1,048,569.
    for (qint64 at = from; at + Par2::Magic.size() <= size;) {
        StopIfCancelled(cancel);
        const qint64 got = file.ReadAt(block.data(), std::min(qint64(block.size()), size - at), at);
        const qsizetype found =
            QByteArrayView(block.data(), qsizetype(got)).indexOf(QByteArrayView(Par2::Magic));
        if (found >= 0)
            return at + found;
        // This also keeps the step below above zero: 8 bytes read move `at` by 1, but 7 would move
        // it by 0 and the loop would not end.
        if (got < Par2::Magic.size())
            break;
        // A magic sequence may straddle two blocks.
        at += got - (Par2::Magic.size() - 1);
    }
    return size;
}

bool MagicAt(const CheckedFile& file, qint64 at, qint64 size) {
    if (at + Par2::Magic.size() > size)
        return false;
    std::array<char, 8> bytes{};
    return file.ReadAt(bytes.data(), qint64(bytes.size()), at) == Par2::Magic.size() &&
           QByteArrayView(bytes.data(), Par2::Magic.size()) == Par2::Magic;
}

} // namespace

bool PacketIsWhole(const CheckedFile& file, qint64 offset, qint64 length, const Md5Hash& hash,
                   std::vector<char>& block, const std::atomic<bool>& cancel) {
    Md5Digest digest;
    Md5Start(digest);
    // The MD5 counts from the set's ID at byte 32, so it does not cover the magic, the length or
    // itself.
    for (qint64 at = offset + Par2::SetIdAt; at < offset + length;) {
        StopIfCancelled(cancel);
        const qint64 got =
            file.ReadAt(block.data(), std::min(qint64(block.size()), offset + length - at), at);
        if (got == 0)
            return false;
        Md5Add(digest, block.data(), std::size_t(got));
        at += got;
    }
    return Md5Finish(digest) == hash;
}

void ScanPackets(const CheckedFile& file, const std::atomic<bool>& cancel,
                 const std::function<void(ScannedPacket)>& found) {
    const qint64 size = file.Size();
    QByteArray header(Par2::HeaderSize + Par2::ExponentSize, '\0');
    // One block for every resync and every packet checked whole, however many the file holds.
    std::vector<char> block(static_cast<std::size_t>(ReadBlock));
    for (qint64 at = 0; at + Par2::HeaderSize <= size;) {
        StopIfCancelled(cancel);
        // The 4 bytes past the header bring a recovery slice's exponent along in the same read; a
        // 64-byte packet at the file's end yields the header alone.
        const qint64 got = file.ReadAt(header.data(), header.size(), at);
        ScannedPacket packet;
        packet.offset = at;
        packet.length = qint64(Par2::ReadNumber(header.constData() + Par2::LengthAt, 8));
        // A length of 2^63 or more turns negative in the cast and fails the lower bound. Comparing
        // with `size - at`, instead of adding the length to `at`, keeps a huge one from
        // overflowing.
        const bool shaped = got >= Par2::HeaderSize && header.startsWith(Par2::Magic) &&
                            packet.length >= Par2::HeaderSize && packet.length % 4 == 0 &&
                            packet.length <= size - at;
        if (!shaped) {
            // The search resumes at the next byte, not past the claimed length, which may itself
            // be damaged and span good packets.
            at = NextMagic(file, at + 1, size, block, cancel);
            continue;
        }
        packet.hash = HashIn(header, Par2::HashAt);
        packet.setId = HashIn(header, Par2::SetIdAt);
        packet.type = header.mid(Par2::TypeAt, 16);
        const qint64 next = at + packet.length;
        if (ReadWhole(packet.type) && packet.length <= LargestReadWhole) {
            QByteArray whole(qsizetype(packet.length), '\0');
            const bool intact = file.ReadAt(whole.data(), whole.size(), at) == whole.size() &&
                                Md5Of(QByteArrayView(whole).sliced(Par2::SetIdAt)) == packet.hash;
            if (!intact) {
                at = NextMagic(file, at + 1, size, block, cancel);
                continue;
            }
            packet.body = whole.sliced(Par2::HeaderSize);
            found(std::move(packet));
            at = next;
            continue;
        }
        // A long packet is passed over unread while the next one starts where its length says;
        // otherwise that length may be damaged, and only its MD5 tells.
        const bool followed = next == size || MagicAt(file, next, size);
        if (!followed && !PacketIsWhole(file, at, packet.length, packet.hash, block, cancel)) {
            at = NextMagic(file, at + 1, size, block, cancel);
            continue;
        }
        // Only recovery slices are handed on from here. Other types, and descriptive packets above
        // 4 MiB, are passed over.
        if (packet.type == Par2::RecoverySliceType && packet.length >= Par2::HeaderSize + 4) {
            packet.exponent = quint32(Par2::ReadNumber(header.constData() + Par2::HeaderSize, 4));
            found(std::move(packet));
        }
        at = next;
    }
}
