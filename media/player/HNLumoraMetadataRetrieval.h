#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>

class GXImageProxy;

// A player that reads the title, artist and cover art embedded in the item it plays, for assets
// that know no better themselves (a video sent by URL). Each is none while the item has none.
class HNLumoraMetadataRetrieval {
public:
    virtual std::optional<std::string> lumoraMetadataTitle() const = 0;
    virtual std::optional<std::string> lumoraMetadataArtist() const = 0;
    virtual pf::IRef<GXImageProxy> lumoraMetadataCoverArtImageProxy() const = 0;

protected:
    ~HNLumoraMetadataRetrieval() = default;
};
