// SPDX-License-Identifier: MIT
// SHA-256 in plain C++ (FIPS 180-4): a few hundred bytes of code, where a cryptography
// library would be loaded by every program that might hash, most of which never do.
#include "sha256.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace Platform {

namespace {

// Computes SHA-256 over input that arrives in pieces of any size. Update passes whole 64-byte
// blocks to Compress, which folds each into State, and keeps the remainder in Block for the next
// call. HexDigest pads that remainder, compresses it and prints State, which uses the object up:
// later calls throw std::logic_error.
constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98,
    0x71374491,
    0xb5c0fbcf,
    0xe9b5dba5,
    0x3956c25b,
    0x59f111f1,
    0x923f82a4,
    0xab1c5ed5,
    0xd807aa98,
    0x12835b01,
    0x243185be,
    0x550c7dc3,
    0x72be5d74,
    0x80deb1fe,
    0x9bdc06a7,
    0xc19bf174,
    0xe49b69c1,
    0xefbe4786,
    0x0fc19dc6,
    0x240ca1cc,
    0x2de92c6f,
    0x4a7484aa,
    0x5cb0a9dc,
    0x76f988da,
    0x983e5152,
    0xa831c66d,
    0xb00327c8,
    0xbf597fc7,
    0xc6e00bf3,
    0xd5a79147,
    0x06ca6351,
    0x14292967,
    0x27b70a85,
    0x2e1b2138,
    0x4d2c6dfc,
    0x53380d13,
    0x650a7354,
    0x766a0abb,
    0x81c2c92e,
    0x92722c85,
    0xa2bfe8a1,
    0xa81a664b,
    0xc24b8b70,
    0xc76c51a3,
    0xd192e819,
    0xd6990624,
    0xf40e3585,
    0x106aa070,
    0x19a4c116,
    0x1e376c08,
    0x2748774c,
    0x34b0bcb5,
    0x391c0cb3,
    0x4ed8aa4a,
    0x5b9cca4f,
    0x682e6ff3,
    0x748f82ee,
    0x78a5636f,
    0x84c87814,
    0x8cc70208,
    0x90befffa,
    0xa4506ceb,
    0xbef9a3f7,
    0xc67178f2,
};

// n must lie in 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
constexpr std::uint32_t Rotr(std::uint32_t x, unsigned n)
{
    return (x >> n) | (x << (32 - n));
}

// Reads exactly 64 bytes from block. Words are put together byte by byte, highest first, so the
// result doesn't depend on the host's byte order and block needs no alignment; Update can
// therefore pass the caller's memory directly.
void Compress(std::array<std::uint32_t, 8>& state, const unsigned char* block)
{
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        w[i] = std::uint32_t { block[4 * i] } << 24 | std::uint32_t { block[4 * i + 1] } << 16
            | std::uint32_t { block[4 * i + 2] } << 8 | std::uint32_t { block[4 * i + 3] };
    }
    // Each further word depends on words 2, 7, 15 and 16 places back, so they must be filled in
    // rising order.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1
            = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The shift runs from h down to a so that each variable takes its neighbour's value from
        // before this round; e and a come from t1 and t2, computed before anything moved.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Added to the old state, not assigned, so each block's result carries on from all the blocks
    // before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

} // namespace

struct TSha256::TImpl {
    std::array<std::uint32_t, 8> State = {
        0x6a09e667,
        0xbb67ae85,
        0x3c6ef372,
        0xa54ff53a,
        0x510e527f,
        0x9b05688c,
        0x1f83d9ab,
        0x5be0cd19,
    };
    unsigned char Block[64] = {};
    // Below 64 between calls, since a full Block is compressed at once; HexDigest relies on this
    // to have room for the padding byte.
    std::size_t Filled = 0; // bytes waiting in Block
    std::uint64_t Total = 0; // bytes hashed
    bool Finished = false;
};

TSha256::TSha256()
    : impl_(std::make_unique<TImpl>())
{
}

TSha256::~TSha256() = default;

void TSha256::Update(std::string_view bytes)
{
    TImpl& s = *impl_;
    if (s.Finished)
        throw std::logic_error("SHA-256 updated after its digest was taken");
    s.Total += bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    // Earlier leftovers go first to keep the byte order. With 60 bytes waiting and 10 arriving, 4
    // complete the block, it is compressed, and the other 6 end up at the start of Block.
    if (s.Filled > 0) {
        const std::size_t take = std::min(left, sizeof s.Block - s.Filled);
        std::memcpy(s.Block + s.Filled, data, take);
        s.Filled += take;
        data += take;
        left -= take;
        if (s.Filled < sizeof s.Block)
            return;
        Compress(s.State, s.Block);
        s.Filled = 0;
    }
    for (; left >= sizeof s.Block; data += sizeof s.Block, left -= sizeof s.Block)
        Compress(s.State, data);
    std::memcpy(s.Block, data, left);
    s.Filled = left;
}

std::string TSha256::HexDigest()
{
    TImpl& s = *impl_;
    if (s.Finished)
        throw std::logic_error("SHA-256 digest taken twice");
    // The padding below overwrites Block and changes State, so a second pass would give a
    // different digest.
    s.Finished = true;
    // The padding: a 1 bit, zeros up to 8 bytes short of a block's end, the length in bits.
    const std::uint64_t bits = s.Total * 8;
    s.Block[s.Filled++] = 0x80;
    // The length needs the last 8 bytes. With 55 bytes waiting, the 0x80 makes 56 and the length
    // still fits; with 56 it makes 57, so this block is filled with zeros and the length goes into
    // another.
    if (s.Filled > sizeof s.Block - 8) {
        std::memset(s.Block + s.Filled, 0, sizeof s.Block - s.Filled);
        Compress(s.State, s.Block);
        s.Filled = 0;
    }
    std::memset(s.Block + s.Filled, 0, sizeof s.Block - 8 - s.Filled);
    // Written backwards from the block's last byte, which gives big-endian order: a 3-byte message
    // has 24 bits, so byte 63 is 0x18 and the seven before it are 0.
    for (int i = 0; i < 8; ++i)
        s.Block[sizeof s.Block - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    Compress(s.State, s.Block);

    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (const std::uint32_t word : s.State) {
        // Highest four bits first, so leading zeros are kept and each word gives exactly eight
        // digits.
        for (int shift = 28; shift >= 0; shift -= 4)
            hex += kDigits[(word >> shift) & 0x0f];
    }
    return hex;
}

std::string Sha256Hex(std::string_view bytes)
{
    TSha256 sha;
    sha.Update(bytes);
    return sha.HexDigest();
}

} // namespace Platform
