#pragma once

#include "platform/base/Value.h"

// The sender's metadata keys ("title", "artist", "album" …) under the names the box's data items
// and the XML assets use. Keys the sender did not send are left out.
class KRXOlventUtilities {
public:
    static pf::Value dataPropertiesForMetaData(const pf::Value& metadata);
    static pf::Value xmlPropertiesForMetaData(const pf::Value& metadata);
};
