#pragma once

#include "media/player/GXLumoraLibraryUtilitiesAccess.h"
#include "platform/foundation/URL.h"
#include "platform/base/Object.h"

#include <optional>
#include <string>

// A library whose random index walks 0, 1, 2 … round the count it is asked for, so that a run of
// draws visits every theme that can be drawn.
class WalkingLibrary final : public pf::Object, public GXLumoraUtilities {
public:
    pf::Ref<pf::SortDescriptor> lumoraCompareAscendingWithKey(bool, const std::string&) override { return nullptr; }
    int lumoraCompareStringToString(const std::string&, const std::string&) override { return 0; }
    std::optional<std::string> sortStringForString(const std::string&) override { return std::nullopt; }
    std::optional<pf::URL> urlSuitableForPlayback(const pf::URL&) override { return std::nullopt; }
    uint32_t randomPlaylistIndex(uint32_t count) override { return count ? next++ % count : 0; }
    uint32_t next = 0;
};
