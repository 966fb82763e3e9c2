#pragma once

#include "platform/base/Object.h"

class KRXImage;

// Where a poster's drawing children get the picture they draw.
class GXPosterImageDataSource {
public:
    virtual pf::Ref<KRXImage> posterImage() = 0;

protected:
    ~GXPosterImageDataSource() = default;
};
