#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/SortDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pf {
class URL;
}

// The media library's collation and playback helpers, which the library glue implements and
// installs at start-up (GXLumoraLibraryUtilitiesAccess::setLumoraUtilitiesDelegate).
class GXLumoraUtilities {
public:
    // A descriptor ordering by `key` with the library's collation; null when the library has no
    // collation for the key.
    virtual pf::Ref<pf::SortDescriptor> lumoraCompareAscendingWithKey(bool ascending, const std::string& key) = 0;
    // -1, 0 or 1.
    virtual int lumoraCompareStringToString(const std::string& a, const std::string& b) = 0;
    virtual std::optional<std::string> sortStringForString(const std::string& string) = 0;
    virtual std::optional<pf::URL> urlSuitableForPlayback(const pf::URL& url) = 0;
    // An index below `count`.
    virtual uint32_t randomPlaylistIndex(uint32_t count) = 0;

protected:
    ~GXLumoraUtilities() = default;
};
