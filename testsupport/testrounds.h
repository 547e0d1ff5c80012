// SPDX-License-Identifier: MIT
#pragma once

// How many generated rounds a test runs: `make test` runs a sample of about a second a
// case under the sanitizers, a build with ZORVIK_LONG_TESTS=ON the full number. The fuzzers
// search the same inputs for longer still.

namespace TestSupport {

#if defined(ZORVIK_LONG_TESTS) && ZORVIK_LONG_TESTS
inline constexpr bool kLongTests = true;
#else
inline constexpr bool kLongTests = false;
#endif

constexpr int Rounds(int sample, int full)
{
    return kLongTests ? full : sample;
}

} // namespace TestSupport
