#include "fileerror.h"

#include "textutil.h"

namespace Platform {

EFileError::EFileError(std::string file, std::string reason)
    : std::runtime_error(Cp1252ToUtf8(file) + ": " + reason)
    , file_(std::move(file))
    , reason_(std::move(reason))
{
}

} // namespace Platform
