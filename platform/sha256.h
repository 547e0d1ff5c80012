// SPDX-License-Identifier: MIT
#pragma once

// SHA-256 of bytes, as restore bundles record the files they keep (BCrypt on Windows, a
// self-contained implementation elsewhere).

#include <memory>
#include <string>
#include <string_view>

namespace Platform {

// Lower-case hex SHA-256 of bytes: 64 characters.
std::string Sha256Hex(std::string_view bytes);

// Incremental form for large files.
class TSha256 final {
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;

    void Update(std::string_view bytes);
    // Once; lower-case hex.
    std::string HexDigest();

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

} // namespace Platform
