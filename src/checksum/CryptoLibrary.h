#pragma once

#include <openssl/evp.h>

// OpenSSL's digest calls, from libcrypto loaded at the first digest rather than at the program's
// start: its loading alone costs a terminal command about 3 ms, which --help, a usage error or a
// join without a list never need.
struct CryptoLibrary {
    decltype(&EVP_MD_CTX_new) newContext;
    decltype(&EVP_MD_CTX_free) freeContext;
    decltype(&EVP_MD_CTX_reset) resetContext;
    decltype(&EVP_md5) md5;
    decltype(&EVP_DigestInit_ex) init;
    decltype(&EVP_DigestUpdate) update;
    decltype(&EVP_DigestFinal_ex) finish;

    // The calls, loaded once for the whole program; null when libcrypto or one of them is missing.
    static const CryptoLibrary* Get();
};
