/*
 * Builds and parses packets as byte strings. The Encode functions make bodies and Packet puts a
 * header with the body's MD5 in front of one, while Header alone serves a body whose MD5 is
 * already known. The Decode functions check a body's size before they read fields at fixed
 * offsets, and return nothing when the shape does not fit. They check no MD5: ScanPackets does
 * that before it hands a body on.
 */
#include "recovery/Par2Packets.h"

#include <algorithm>
#include <cstring>

namespace Par2 {

namespace {

constexpr qint64 HashSize = 16;
constexpr qint64 SliceChecksumSize = HashSize + 4;

Md5Hash HashIn(const char* at) {
    Md5Hash hash;
    std::memcpy(hash.data(), at, hash.size());
    return hash;
}

void AppendHash(QByteArray& to, const Md5Hash& hash) {
    to.append(reinterpret_cast<const char*>(hash.data()), qsizetype(hash.size()));
}

// Zero bytes up to the next multiple of 4.
void Pad(QByteArray& to) {
    to.append(qsizetype(Aligned(to.size()) - to.size()), '\0');
}

} // namespace

quint64 ReadNumber(const char* at, int bytes) {
    quint64 value = 0;
    // Goes from the last byte, the most significant, down: 34 12 00 00 reads as 0x1234. The cast
    // to quint8 keeps a byte of 0x80 or more from being sign-extended over the higher bits.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(at[i]);
    return value;
}

// Bits that do not fit in `bytes` bytes are dropped.
void AppendNumber(QByteArray& to, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i, value >>= 8)
        to.append(char(value & 0xFF));
}

qint64 Aligned(qint64 size) {
    // The division drops the remainder: 5 gives 8 / 4 * 4 = 8, and 8 gives 11 / 4 * 4 = 8.
    return (size + 3) / 4 * 4;
}

Md5Hash FileId(const Md5Hash& md5Of16k, qint64 size, const QByteArray& name) {
    QByteArray fields;
    AppendHash(fields, md5Of16k);
    AppendNumber(fields, quint64(size), 8);
    // The name goes in without its padding; zeros added here would give another ID.
    fields.append(name);
    return Md5Of(fields);
}

QByteArray Header(const Md5Hash& setId, const QByteArray& type, qint64 bodySize,
                  const Md5Hash& hash) {
    QByteArray header = Magic;
    AppendNumber(header, quint64(HeaderSize + bodySize), 8);
    AppendHash(header, hash);
    AppendHash(header, setId);
    header.append(type);
    return header;
}

QByteArray Packet(const Md5Hash& setId, const QByteArray& type, QByteArrayView body) {
    // The MD5 covers the set's ID, the type and the body, the same span that PacketIsWhole
    // digests.
    QByteArray counted;
    AppendHash(counted, setId);
    counted.append(type);
    counted.append(body.data(), body.size());
    return Header(setId, type, body.size(), Md5Of(counted)) + body.toByteArray();
}

bool IdBefore(const Md5Hash& a, const Md5Hash& b) {
    // The last byte is the most significant, so an ID ending in 01 comes before one ending in 02,
    // whatever their first bytes are.
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

QByteArray EncodeMain(qint64 sliceSize, std::vector<Md5Hash> fileIds) {
    std::sort(fileIds.begin(), fileIds.end(), IdBefore);
    QByteArray body;
    AppendNumber(body, quint64(sliceSize), 8);
    AppendNumber(body, fileIds.size(), 4);
    for (const Md5Hash& id : fileIds)
        AppendHash(body, id);
    return body;
}

QByteArray EncodeFileDescription(const FileDescription& file) {
    QByteArray body;
    AppendHash(body, file.id);
    AppendHash(body, file.md5);
    AppendHash(body, file.md5Of16k);
    AppendNumber(body, quint64(file.size), 8);
    body.append(file.name);
    // The fields before the name take 56 bytes: a name of 5 makes 61, and 3 zeros follow.
    Pad(body);
    return body;
}

QByteArray EncodeSliceChecksums(const SliceChecksums& checksums) {
    QByteArray body;
    AppendHash(body, checksums.fileId);
    for (const SliceChecksum& slice : checksums.slices) {
        AppendHash(body, slice.md5);
        AppendNumber(body, slice.crc, 4);
    }
    return body;
}

QByteArray EncodeCreator(const QByteArray& text) {
    QByteArray body = text;
    Pad(body);
    return body;
}

QByteArray EncodeExponent(quint32 exponent) {
    QByteArray body;
    AppendNumber(body, exponent, 4);
    return body;
}

std::optional<MainBody> DecodeMain(QByteArrayView body) {
    if (body.size() < 12)
        return std::nullopt;
    MainBody main;
    // A value of 2^63 or more turns negative and is refused below, as is zero, by which
    // ReadRecoverySet would otherwise divide.
    main.sliceSize = qint64(ReadNumber(body.data(), 8));
    // The count is held against the room left before any ID is read: a body of 60 bytes has room
    // for (60 - 12) / 16 = 3.
    const quint64 count = ReadNumber(body.data() + 8, 4);
    // The non-recovery set's IDs may follow; nothing of the program's asks for them.
    if (main.sliceSize <= 0 || main.sliceSize % 4 != 0 ||
        count > quint64(body.size() - 12) / HashSize)
        return std::nullopt;
    for (quint64 i = 0; i < count; ++i)
        main.fileIds.push_back(HashIn(body.data() + 12 + i * HashSize));
    return main;
}

std::optional<FileDescription> DecodeFileDescription(QByteArrayView body) {
    if (body.size() < 3 * HashSize + 8)
        return std::nullopt;
    FileDescription file;
    file.id = HashIn(body.data());
    file.md5 = HashIn(body.data() + HashSize);
    file.md5Of16k = HashIn(body.data() + 2 * HashSize);
    file.size = qint64(ReadNumber(body.data() + 3 * HashSize, 8));
    // The name's padding, and a name's end in a longer field, are zero bytes.
    const QByteArrayView name = body.sliced(3 * HashSize + 8);
    file.name = name.first(qsizetype(std::find(name.begin(), name.end(), '\0') - name.begin()))
                    .toByteArray();
    if (file.size < 0)
        return std::nullopt;
    return file;
}

std::optional<SliceChecksums> DecodeSliceChecksums(QByteArrayView body) {
    // A body of 16 bytes is valid and lists no slices, as for an empty file; one of 56 lists (56 -
    // 16) / 20 = 2.
    if (body.size() < HashSize || (body.size() - HashSize) % SliceChecksumSize != 0)
        return std::nullopt;
    SliceChecksums checksums;
    checksums.fileId = HashIn(body.data());
    for (qint64 at = HashSize; at < body.size(); at += SliceChecksumSize)
        checksums.slices.push_back(
            {HashIn(body.data() + at), quint32(ReadNumber(body.data() + at + HashSize, 4))});
    return checksums;
}

} // namespace Par2
