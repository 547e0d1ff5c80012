// SPDX-License-Identifier: MIT
#pragma once

// The caption collator as a module of its own (zorvik-collation.so, linked to QtCore):
// the command line loads it only when it sorts. A plain C interface, so that nothing of
// C++'s crosses the module's edge but the callback's return.

#include <cstddef>
#include <cstdint>

extern "C" {

// The i-th text of a sort (CP1252 bytes): its size into *size.
using TZorvikTextAt = const char* (*)(void* context, std::size_t i, std::size_t* size);

struct TZorvikCollationModule {
    std::uint32_t Version; // kZorvikCollationVersion
    // language: 0 German, 1 English. Null when the collator cannot be made.
    void* (*Create)(int language);
    void (*Destroy)(void* collator);
    int (*Compare)(const void* collator, const char* a, std::size_t aSize, const char* b, std::size_t bSize);
    // order[0..count) gets TCaptionCollator::StableOrder's indices; 0, or -1 when there is
    // no room for the sort.
    int (*StableOrder)(
        const void* collator, std::size_t count, TZorvikTextAt textAt, void* context, std::uint32_t* order);
};

// The module's one exported symbol.
const TZorvikCollationModule* zorvik_collation_module();
}

inline constexpr std::uint32_t kZorvikCollationVersion = 1;
inline constexpr const char* kZorvikCollationModuleFile = "zorvik-collation.so";
inline constexpr const char* kZorvikCollationModuleSymbol = "zorvik_collation_module";
