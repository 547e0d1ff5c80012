// SPDX-License-Identifier: MIT
#include "sha256.h"

#include <gtest/gtest.h>

#include <string>

using namespace Platform;

namespace {

// Hashes the same bytes in one call and again through an object fed in pieces, and expects equal
// digests. Published digests anchor the results where one is given.
TEST(Sha256, KnownDigestsWholeAndInPieces)
{
    struct TCase {
        std::string Bytes;
        // Null where no digest is given: the case then checks only the form of the result and that
        // both ways agree.
        const char* Hex;
    };
    // The lengths sit around the 64-byte block: 55 bytes plus the marker byte and the 8-byte
    // length fill one block exactly, 56 need a second, and 64 leave nothing over.
    const TCase cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { std::string("a\0b\r\n", 5), nullptr },
        // Two blocks, the padding in the second; and 112 bytes, the length alone in a block.
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
          "mnopqrstnopqrstu",
            "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1" },
        { std::string(55, 'x'), nullptr },
        { std::string(56, 'x'), nullptr },
        { std::string(64, 'x'), nullptr },
        { std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };
    for (const TCase& c : cases) {
        const std::string whole = Sha256Hex(c.Bytes);
        ASSERT_EQ(whole.size(), 64u);
        EXPECT_EQ(whole.find_first_not_of("0123456789abcdef"), std::string::npos);
        if (c.Hex) {
            EXPECT_EQ(whole, c.Hex);
        }
        TSha256 pieces;
        // 4093 is no multiple of 64, so pieces end inside a block and the remainder must be
        // carried over. A million bytes make 245 pieces, the last of 1308; empty input makes no
        // Update call at all.
        for (std::size_t at = 0; at < c.Bytes.size(); at += 4093)
            pieces.Update(std::string_view(c.Bytes).substr(at, 4093));
        EXPECT_EQ(pieces.HexDigest(), whole);
    }
}

// Taking the digest finishes the object: afterwards both another HexDigest and an Update throw, so
// further data needs a new object.
TEST(Sha256, DigestIsTakenOnce)
{
    TSha256 sha;
    sha.Update("x");
    sha.HexDigest();
    EXPECT_THROW(sha.HexDigest(), std::logic_error);
    EXPECT_THROW(sha.Update("y"), std::logic_error);
}

} // namespace
