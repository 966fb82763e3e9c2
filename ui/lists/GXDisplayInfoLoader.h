#pragma once

#include "platform/base/Object.h"

class KRXImage;

// Loads what a row shows beside its thumbnail (a photo album's key picture, for instance) while
// the row is on screen. The row starts and cancels the load; the default picture is for others.
class GXDisplayInfoLoader {
public:
    virtual void loadDisplayInfo() = 0;
    virtual void cancelLoadDisplayInfo() = 0;
    virtual pf::Ref<KRXImage> defaultImage() = 0;

protected:
    ~GXDisplayInfoLoader() = default;
};
