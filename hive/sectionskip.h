// SPDX-License-Identifier: MIT
#pragma once

// The fast key lookup: past the section lines of other keys without decoding them. Most
// of a hive is other keys; a section line whose path bytes leave the plain form of every
// key looked for names none of them, which a comparison of bytes tells, 32 or 64 bytes at
// a time where the processor has AVX2.

#include "hivechars.h"
#include "hivelines.h"
#include "keyvalues.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace Hive {

// The target as a section line writes it plainly: its units as ASCII bytes, each separator
// as the two bytes "\\", up to its first unit that plain text cannot stand for (one that
// is no printable ASCII). A section line whose path bytes leave this form at a plain
// character names another key, which a byte comparison tells without decoding the path.
class TPlainTarget final {
public:
    // Usable only for a valid, non-empty target (an empty one is the parent of every key).
    TPlainTarget(const std::u16string& target, bool valid)
    {
        if (!valid || target.empty())
            return;
        usable_ = true;
        for (const char16_t unit : target) {
            if (unit == u'\\') {
                bytes_ += "\\\\";
                continue;
            }
            if (unit < 0x20 || unit >= 0x7F || unit == u']')
                break;
            bytes_ += static_cast<char>(unit);
        }
        size_ = bytes_.size();
        bytes_.append(kRoom, '\0');
    }

    // What JudgeWide makes of a section line's path.
    enum class TVerdict {
        Other, // it leaves the form at a plain character: another key, if a key at all
        May, // it may name the target
        Unsure, // it follows the form for 32 bytes: only SkipOtherKey tells
    };

#if defined(__x86_64__)
    // SkipOtherKey's first judgement, from the path's first 32 bytes (path[0..32) must be
    // readable), without looking for the line's end.
    __attribute__((target("avx2"))) TVerdict JudgeWide(const char* path) const;
#endif

    // For the '[' at file[at]: the offset just past the ']' that ends its line's path
    // when the path surely names another key than the target and Wine takes it as a key
    // (the bytes up to there hold no NUL); npos when only decoding the path can tell (a
    // match, an escape where the form goes on, no ']' on the line, a NUL).
    std::size_t SkipOtherKey(std::string_view file, std::size_t at) const;

private:
    // Zero bytes kept past the form, for comparisons that load more than is left of it.
    static constexpr std::size_t kRoom = 32;

    // Whether form byte k is a separator's second byte. Separators are single (the target
    // has no runs of them), so that is a '\\' after a '\\'.
    bool PairEnd(std::size_t k) const
    {
        return k > 0 && bytes_[k] == '\\' && bytes_[k - 1] == '\\';
    }

    // The bytes after which only decoding tells: an escape, a non-ASCII byte, the path's
    // or the line's end, a NUL.
    static constexpr std::array<bool, 256> kUndecided = NonAsciiAnd({ '\\', ']', '\n', '\0' });

    bool usable_ = false;
    std::string bytes_;
    std::size_t size_ = 0; // of the form, without the room past it
};

// One key a lookup looks for, and what it found of it.
struct TTarget {
    TTarget(std::u16string_view keyPath, TKeyValues& values, bool compareBytes)
        : Valid(CanonicalPath(keyPath, Path))
        , Plain(Path, Valid && compareBytes)
        , Values(&values)
    {
    }

    std::u16string Path; // canonical
    bool Valid; // a path a key can have: only such a path matches a section
    TPlainTarget Plain;
    TKeyValues* Values;
    bool Found = false;
    // An earlier target that names the same key: this one takes a copy of what it found.
    std::size_t SameAs = std::string_view::npos;

    // Whether section lines are held to this target's path: one a key can have, and not
    // an earlier target's.
    bool Compared() const { return Valid && SameAs == std::string_view::npos; }
};

// From pos on, past every section line that surely names none of the targets: the offset
// of the first section line's '[' that may name one of them, or of the first NUL; npos
// when the view ends first. The bytes passed over hold no NUL.
std::size_t PassOtherKeys(std::span<const TTarget> targets, std::string_view file, std::size_t pos);

} // namespace Hive
