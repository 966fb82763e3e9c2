#pragma once

#include "platform/base/Object.h"

class KRXDataItem;

// Adopted by assets that wrap a data-server item.
class GXKRXMediaItem {
public:
    virtual pf::Ref<KRXDataItem> mediaItemRef() const = 0;

protected:
    ~GXKRXMediaItem() = default;
};
