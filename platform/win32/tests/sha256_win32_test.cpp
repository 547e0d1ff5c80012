// SPDX-License-Identifier: MIT
// The BCrypt back end against the published SHA-256 test vectors.
#include "sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Hashes each known message twice, once whole with Sha256Hex and once piece by piece with TSha256,
// and expects the same digest both ways. A second test checks that a TSha256 object is used up
// once its digest has been taken.
struct TVector {
    const char* Name;
    std::string Message;
    const char* Digest;
};

// The 56 bytes of TwoBlocks fit into one block, but not with the padding and length. BytesWithNul
// needs its length given, or it would end after the a.
const TVector kVectors[] = {
    { "Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
    { "Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    { "TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
    { "MillionA", std::string(1'000'000, 'a'),
        "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    { "BytesWithNul", std::string("a\0b", 3),
        "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138" },
};

TEST(Sha256Win32, KnownVectorsWholeAndInPieces)
{
    for (const auto& v : kVectors) {
        EXPECT_EQ(Platform::Sha256Hex(v.Message), v.Digest) << v.Name;
        // Pieces that straddle the 64-byte blocks.
        Platform::TSha256 hash;
        // Since 64 is no multiple of 7, the tenth piece covers bytes 63 to 69 and crosses the
        // first block boundary. The empty message gets no Update at all.
        for (std::size_t at = 0; at < v.Message.size(); at += 7)
            hash.Update(std::string_view(v.Message).substr(at, 7));
        EXPECT_EQ(hash.HexDigest(), v.Digest) << v.Name;
    }
}

TEST(Sha256Win32, DigestOnlyOnce)
{
    Platform::TSha256 hash;
    hash.Update("abc");
    EXPECT_EQ(hash.HexDigest().size(), 64u);
    // The first HexDigest finishes the hash, so asking again or adding data throws.
    EXPECT_THROW(hash.HexDigest(), std::logic_error);
    EXPECT_THROW(hash.Update("x"), std::logic_error);
}

} // namespace
