#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <openssl/types.h>
#include <optional>

struct CryptoLibrary;

// Incremental MD5 over OpenSSL's EVP interface: Init, any number of Updates, Final.
class Md5Digest {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    Md5Digest();
    ~Md5Digest();
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;

    // Starts a new digest, dropping any unfinished one.
    bool Init();
    // Adds bytes to the digest started by Init; false when there is none or OpenSSL fails.
    bool Update(const void* bytes, size_t count);
    // The digest in RFC 1321 output order; afterwards the object waits for the next Init.
    std::optional<Bytes> Final();

private:
    const CryptoLibrary* crypto;
    EVP_MD_CTX* context;
    bool started = false;
};

// The digest's hex form: 32 lower-case hex digits, two for each byte, no separators, as md5sum
// and RFC 1321 show a digest.
QByteArray DigestHex(const Md5Digest::Bytes& digest);

using Md5Hash = Md5Digest::Bytes;

// Starts, adds to and finishes `digest`, throwing FileIoError (DigestFailed) when OpenSSL fails,
// for the code that treats such a failure as any other fault of its job.
void Md5Start(Md5Digest& digest);
void Md5Add(Md5Digest& digest, const void* bytes, std::size_t count);
Md5Hash Md5Finish(Md5Digest& digest);
// The MD5 of `bytes`; throws FileIoError (DigestFailed) when OpenSSL fails.
Md5Hash Md5Of(QByteArrayView bytes);
