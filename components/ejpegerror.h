// SPDX-License-Identifier: MIT
#pragma once

#include "einvalidgraphic.h"

namespace Components {

// JPEG data that libjpeg refuses: a broken header, corrupt or truncated entropy data.
class EJPEGError : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

} // namespace Components
