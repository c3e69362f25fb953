#pragma once

#include "recovery/SliceHasher.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

// The packets of PAR 2.0 recovery files, written and read byte for byte as the format lays them
// out: a 64-byte header (magic, length, the packet's MD5, the recovery set's ID, the type), then
// a body whose length is a multiple of 4. Integers are little-endian.
namespace Par2 {

inline constexpr qint64 HeaderSize = 64;
// Where a header's fields start, and where the packet's MD5 starts counting.
inline constexpr qint64 LengthAt = 8;
inline constexpr qint64 HashAt = 16;
inline constexpr qint64 SetIdAt = 32;
inline constexpr qint64 TypeAt = 48;
inline const QByteArray Magic("PAR2\0PKT", 8);

inline const QByteArray MainType("PAR 2.0\0Main\0\0\0\0", 16);
inline const QByteArray FileDescriptionType("PAR 2.0\0FileDesc", 16);
inline const QByteArray SliceChecksumType("PAR 2.0\0IFSC\0\0\0\0", 16);
inline const QByteArray RecoverySliceType("PAR 2.0\0RecvSlic", 16);
inline const QByteArray CreatorType("PAR 2.0\0Creator\0", 16);

// A recovery slice packet's body: the exponent, then the slice's recovery data.
inline constexpr qint64 ExponentSize = 4;

// What a file description packet says of one input file.
struct FileDescription {
    Md5Hash id{};
    Md5Hash md5{};      // of the whole file
    Md5Hash md5Of16k{}; // of its first 16 KiB
    qint64 size = 0;
    QByteArray name; // as the format stores it, without padding
    bool operator==(const FileDescription&) const = default;
};
inline constexpr qint64 BytesFor16kHash = 16 * 1024;

struct MainBody {
    qint64 sliceSize = 0;
    std::vector<Md5Hash> fileIds; // the recovery set's, in the format's order
};

struct SliceChecksums {
    Md5Hash fileId{};
    std::vector<SliceChecksum> slices;
};

// The file ID that the format gives a file of this first 16 KiB's MD5, size and name.
Md5Hash FileId(const Md5Hash& md5Of16k, qint64 size, const QByteArray& name);

// A whole packet of `type` with `body` (a multiple of 4 bytes) for the set `setId`.
QByteArray Packet(const Md5Hash& setId, const QByteArray& type, QByteArrayView body);
// The header of a packet whose body, `bodySize` bytes, has the MD5 `hash` counted from the
// set's ID on: for a recovery slice packet whose data is digested as it is made.
QByteArray Header(const Md5Hash& setId, const QByteArray& type, qint64 bodySize,
                  const Md5Hash& hash);

// Whether file ID `a` comes before `b` in a main packet: the format sorts them as 16-byte
// unsigned integers, and its integers are little-endian.
bool IdBefore(const Md5Hash& a, const Md5Hash& b);

// The main packet's body; `fileIds` are sorted here as the format orders them.
QByteArray EncodeMain(qint64 sliceSize, std::vector<Md5Hash> fileIds);
QByteArray EncodeFileDescription(const FileDescription& file);
QByteArray EncodeSliceChecksums(const SliceChecksums& checksums);
QByteArray EncodeCreator(const QByteArray& text);
// A recovery slice packet's body up to its data.
QByteArray EncodeExponent(quint32 exponent);

// A body's fields, or nothing when the body is not one of that type's shape.
std::optional<MainBody> DecodeMain(QByteArrayView body);
std::optional<FileDescription> DecodeFileDescription(QByteArrayView body);
std::optional<SliceChecksums> DecodeSliceChecksums(QByteArrayView body);

// Little-endian integers of the format.
quint64 ReadNumber(const char* at, int bytes);
void AppendNumber(QByteArray& to, quint64 value, int bytes);
// `size` rounded up to a multiple of 4, as every field of the format is aligned.
qint64 Aligned(qint64 size);

} // namespace Par2
