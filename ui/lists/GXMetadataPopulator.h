#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>

class GXMetadataControl;
class GXMetadataLongDescriptionControl;

// Fills a metadata display from one media asset or collection (the datum of a list: a value
// holding the object). Populators keep no state; the factory shares one of each class.
class GXMetadataPopulator {
public:
    virtual void populateLayerFromAsset(GXMetadataControl& layer, const pf::Value& asset) const = 0;
    virtual void populateLongDescriptionLayerFromAsset(GXMetadataLongDescriptionControl& layer,
                                                       const pf::Value& asset) const = 0;
    // What the screen reader says of the object's rows; none when no row has a value.
    virtual std::optional<std::string> axMetadataFromAsset(const pf::Value& asset) const = 0;

protected:
    ~GXMetadataPopulator() = default;
};
