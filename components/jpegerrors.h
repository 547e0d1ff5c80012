// SPDX-License-Identifier: MIT
#pragma once

// libjpeg's fatal errors, for the decoder and the encoder alike.
//
// libjpeg reports a fatal error through error_exit, which must not return. This one jumps
// back to the setjmp in Guarded; the frames in between are libjpeg's and small lambdas that
// hold nothing with a destructor, so the jump skips no cleanup. Throwing through libjpeg's
// C frames instead would not be safe.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace Jpeg {

struct TErrorManager {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// Makes errors the error manager of a compressor or decompressor that is not created yet.
// A fatal error leaves libjpeg's message in errors.Message ("picture too large" when the
// work needs more memory than libjpeg may take).
void Install(j_common_ptr info, TErrorManager& errors);

// Ends the current libjpeg call with reason as the message, as a fatal error would.
[[noreturn]] void Fail(j_common_ptr info, const char* reason);

// Runs calls; false when libjpeg reported a fatal error during them.
template <class F> bool Guarded(TErrorManager& errors, F& calls)
{
    if (setjmp(errors.Jump) != 0)
        return false;
    calls();
    return true;
}

} // namespace Jpeg
