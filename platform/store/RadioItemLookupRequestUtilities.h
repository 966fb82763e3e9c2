#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// Helpers over the artwork lists of store lookup items.
class RadioItemLookupRequestUtilities {
public:
    // The "url" of the entry ({"height", "url"}) whose height is closest to `height`; the first of
    // equally close ones; none for an empty list. Entries without a numeric height or a URL are
    // passed over.
    static std::optional<std::string> findArtworkWithClosestHeight(const pf::Value& artwork, int64_t height);
};
