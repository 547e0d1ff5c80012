// SPDX-License-Identifier: MIT
// The one-call SHA-256 over each system's incremental one (sha256_portable.cpp,
// win32/sha256_win32.cpp).
#include "sha256.h"

namespace Platform {

std::string Sha256Hex(std::string_view bytes)
{
    TSha256 sha;
    sha.Update(bytes);
    return sha.HexDigest();
}

} // namespace Platform
