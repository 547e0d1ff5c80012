// SPDX-License-Identifier: MIT
// SHA-256 through the system's cryptography primitives (BCrypt).
#include "sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace Platform {

namespace {

[[noreturn]] void Fail(const char* call, NTSTATUS status)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(status));
    throw std::runtime_error(std::string("SHA-256: ") + call + " failed (" + code + ")");
}

void Check(const char* call, NTSTATUS status)
{
    if (!BCRYPT_SUCCESS(status))
        Fail(call, status);
}

constexpr ULONG kDigestBytes = 32;

} // namespace

struct TSha256::TImpl {
    BCRYPT_ALG_HANDLE Algorithm = nullptr;
    BCRYPT_HASH_HANDLE Hash = nullptr;
    bool Finished = false;

    TImpl()
    {
        Check("BCryptOpenAlgorithmProvider",
            BCryptOpenAlgorithmProvider(&Algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
        // The hash object's memory is the provider's to manage (Windows 7 and later).
        const NTSTATUS status = BCryptCreateHash(Algorithm, &Hash, nullptr, 0, nullptr, 0, 0);
        if (!BCRYPT_SUCCESS(status)) {
            BCryptCloseAlgorithmProvider(Algorithm, 0);
            Fail("BCryptCreateHash", status);
        }
    }
    ~TImpl()
    {
        BCryptDestroyHash(Hash);
        BCryptCloseAlgorithmProvider(Algorithm, 0);
    }
    TImpl(const TImpl&) = delete;
    TImpl& operator=(const TImpl&) = delete;
};

TSha256::TSha256()
    : impl_(std::make_unique<TImpl>())
{
}

TSha256::~TSha256() = default;

void TSha256::Update(std::string_view bytes)
{
    if (impl_->Finished)
        throw std::logic_error("SHA-256: data after the digest");
    // BCryptHashData takes a 32-bit length.
    constexpr std::size_t kPiece = std::numeric_limits<ULONG>::max() / 2;
    while (!bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), kPiece);
        Check("BCryptHashData",
            BCryptHashData(impl_->Hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                static_cast<ULONG>(piece), 0));
        bytes.remove_prefix(piece);
    }
}

std::string TSha256::HexDigest()
{
    if (impl_->Finished)
        throw std::logic_error("SHA-256: the digest was taken already");
    unsigned char digest[kDigestBytes];
    Check("BCryptFinishHash", BCryptFinishHash(impl_->Hash, digest, kDigestBytes, 0));
    impl_->Finished = true;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(2 * kDigestBytes, '\0');
    for (ULONG i = 0; i < kDigestBytes; ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 0xF];
    }
    return hex;
}

} // namespace Platform
