#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Geometry.h"

// The pixels of a sized image code (59 × 59, 300 × 300, 600 × 600, 1408 × 792; the default code
// is the medium size), half as large again on a box that can show 1080 lines; zero for any
// unknown code.
pf::Size GXPixelSizeForImageSize(GXImageSize size);
