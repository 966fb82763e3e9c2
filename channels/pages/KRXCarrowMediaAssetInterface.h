#pragma once

#include "channels/pages/KRXFeedMediaAssetElement.h"
#include "media/model/GXImplementationClassSlot.h"
#include "media/model/GXMediaAsset.h"

#include <cctype>
#include <functional>
#include <string>

// Where channel code meets the Duzuraz channel's asset: media whose URL has the scheme "zide"
// plays through that asset, which the Duzuraz part of the shell makes once it is installed.
class KRXCarrowMediaAssetInterface {
public:
    using Maker = std::function<pf::IRef<GXMediaAsset>(const pf::Ref<KRXFeedMediaAssetElement>& element)>;

    static bool shouldUseCarrowMediaAsset(const KRXFeedMediaAssetElement& element) {
        const std::optional<std::string>& url = element.url();
        if (!url) return false;
        const size_t colon = url->find(':');
        if (colon == std::string::npos) return false;
        std::string scheme = url->substr(0, colon);
        for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
        return scheme == "zide";
    }

    static void setMaker(Maker maker) {
        GXImplementationClassSlot<KRXCarrowMediaAssetInterface, Maker>::shared().set(std::move(maker));
    }
    // Null without a maker, or when the maker refuses the element.
    static pf::IRef<GXMediaAsset> assetWithFeedElement(const pf::Ref<KRXFeedMediaAssetElement>& element) {
        Maker maker = GXImplementationClassSlot<KRXCarrowMediaAssetInterface, Maker>::shared().get();
        return maker && element ? maker(element) : nullptr;
    }

    KRXCarrowMediaAssetInterface() = delete;
};
