// SPDX-License-Identifier: MIT
#include "jpegerrors.h"

#include <jerror.h>

namespace Jpeg {
namespace {

extern "C" void ErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<TErrorManager*>(info->err);
    // Past max_memory_to_use libjpeg would spill to a backing store, which this build of
    // it does not have; either way the picture needs more memory than one may take.
    const int code = info->err->msg_code;
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
        std::snprintf(errors->Message, sizeof errors->Message, "picture too large");
    else
        (*info->err->format_message)(info, errors->Message);
    std::longjmp(errors->Jump, 1);
}

} // namespace

void Install(j_common_ptr info, TErrorManager& errors)
{
    info->err = jpeg_std_error(&errors.Pub);
    errors.Pub.error_exit = ErrorExit;
    errors.Message[0] = '\0';
}

void Fail(j_common_ptr info, const char* reason)
{
    auto* errors = reinterpret_cast<TErrorManager*>(info->err);
    std::snprintf(errors->Message, sizeof errors->Message, "%s", reason);
    std::longjmp(errors->Jump, 1);
}

} // namespace Jpeg
