#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>

class GXImageProxy;
class PFMetadataItem;

// The image proxy of a picture the media itself carries (chapter artwork in a metadata item).
// The trick-play item makes it; until it is installed there is no such picture.
class HNVideoImageProxy {
public:
    using Maker = std::function<pf::IRef<GXImageProxy>(const std::string& identifier,
                                                        const pf::Ref<PFMetadataItem>& metadataItem)>;

    static pf::IRef<GXImageProxy> imageProxyWithIdentifierMetadataItem(const std::string& identifier,
                                                                       const pf::Ref<PFMetadataItem>& metadataItem) {
        const Maker& make = maker();
        return make ? make(identifier, metadataItem) : nullptr;
    }
    // Installed at start-up, replaced by tests; empty removes it. Main thread.
    static void setMaker(Maker make) { maker() = std::move(make); }

private:
    static Maker& maker() {
        static Maker installed;
        return installed;
    }
};
