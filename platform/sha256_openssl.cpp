// SPDX-License-Identifier: MIT
// SHA-256 through OpenSSL's libcrypto (EVP).
#include "sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Platform {

namespace {

// Computes SHA-256 by handing the bytes to an OpenSSL digest context that the object owns from
// construction to destruction. Update may run many times before the one HexDigest call, which sets
// Finished; after that both throw std::logic_error. An OpenSSL call that fails becomes a
// std::runtime_error.
std::string Hex(const unsigned char* digest, unsigned int size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0x0f];
    }
    return hex;
}

} // namespace

struct TSha256::TImpl {
    EVP_MD_CTX* Context = nullptr;
    bool Finished = false;
};

TSha256::TSha256()
    : impl_(std::make_unique<TImpl>())
{
    impl_->Context = EVP_MD_CTX_new();
    if (!impl_->Context || EVP_DigestInit_ex(impl_->Context, EVP_sha256(), nullptr) != 1) {
        // A constructor that throws gets no destructor call, and impl_ frees only the struct, so
        // the context must be freed here. Freeing null is allowed.
        EVP_MD_CTX_free(impl_->Context);
        throw std::runtime_error("SHA-256 is not available");
    }
}

TSha256::~TSha256()
{
    EVP_MD_CTX_free(impl_->Context);
}

void TSha256::Update(std::string_view bytes)
{
    if (impl_->Finished)
        throw std::logic_error("SHA-256 updated after its digest was taken");
    if (EVP_DigestUpdate(impl_->Context, bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("SHA-256 failed");
}

std::string TSha256::HexDigest()
{
    if (impl_->Finished)
        throw std::logic_error("SHA-256 digest taken twice");
    // Set before finalizing, so a failed EVP_DigestFinal_ex also leaves the object closed to
    // further calls.
    impl_->Finished = true;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(impl_->Context, digest, &size) != 1)
        throw std::runtime_error("SHA-256 failed");
    return Hex(digest, size);
}

std::string Sha256Hex(std::string_view bytes)
{
    TSha256 sha;
    sha.Update(bytes);
    return sha.HexDigest();
}

} // namespace Platform
