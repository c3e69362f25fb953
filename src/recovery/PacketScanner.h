#pragma once

#include "base/CheckedFile.h"
#include "checksum/Md5Digest.h"

#include <QByteArray>
#include <atomic>
#include <functional>
#include <vector>

// A packet found in a recovery file.
struct ScannedPacket {
    qint64 offset = 0; // of its header in the file
    qint64 length = 0; // of the whole packet
    Md5Hash hash{};    // the packet's MD5, as its header gives it
    Md5Hash setId{};
    QByteArray type;
    // Main, file description and slice checksum packets: the body, checked against the hash.
    QByteArray body;
    // Recovery slice packets: the exponent. Their data, which can be gigabytes, is read only
    // when a repair needs it, and checked against the hash then.
    quint32 exponent = 0;
};

// Reads the packets of one recovery file, in the order they lie in it, and hands each to
// `found`: main, file description and slice checksum packets whole, once checked against their
// MD5, and recovery slice packets by their header. Other packets are passed over. A damaged
// packet is skipped as the format asks, and the next one is looked for by its magic sequence.
// Throws FileIoError when the file cannot be read, RecoveryCancelled when `cancel` is set.
void ScanPackets(const CheckedFile& file, const std::atomic<bool>& cancel,
                 const std::function<void(ScannedPacket)>& found);

// Whether the packet at `offset`, of `length` bytes, matches the MD5 `hash` in its header; read
// a `block`'s size at a time.
bool PacketIsWhole(const CheckedFile& file, qint64 offset, qint64 length, const Md5Hash& hash,
                   std::vector<char>& block, const std::atomic<bool>& cancel);
