/*
 * Binds the program to OpenSSL's digest functions at run time. The first call of Get runs Load,
 * which fills a table of function pointers through Resolve and gives it out only when it is
 * complete; later calls get the same result.
 */
#include "checksum/CryptoLibrary.h"

#include <QByteArray>
#include <dlfcn.h>
#include <openssl/opensslv.h>

namespace {

template <typename Call> bool Resolve(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(::dlsym(library, name));
    return call != nullptr;
}

// The library whose interface the program was built against: its major version names its ABI.
const CryptoLibrary* Load() {
    // Built against major version 3, for example, this asks for libcrypto.so.3.
    static const QByteArray soname = "libcrypto.so." + QByteArray::number(OPENSSL_VERSION_MAJOR);
    void* library = ::dlopen(soname.constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    // The library stays open, as these pointers lead into it.
    static CryptoLibrary calls;
    const bool complete = Resolve(library, "EVP_MD_CTX_new", calls.newContext) &&
                          Resolve(library, "EVP_MD_CTX_free", calls.freeContext) &&
                          Resolve(library, "EVP_MD_CTX_reset", calls.resetContext) &&
                          Resolve(library, "EVP_md5", calls.md5) &&
                          Resolve(library, "EVP_DigestInit_ex", calls.init) &&
                          Resolve(library, "EVP_DigestUpdate", calls.update) &&
                          Resolve(library, "EVP_DigestFinal_ex", calls.finish);
    return complete ? &calls : nullptr;
}

} // namespace

const CryptoLibrary* CryptoLibrary::Get() {
    // Initialised once even when threads race here; a null result is kept too, so a failed load is
    // not tried again.
    static const CryptoLibrary* const loaded = Load();
    return loaded;
}
