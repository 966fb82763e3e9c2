#pragma once

#include "channels/pages/KRXFeedAudioAssetElement.h"
#include "media/model/GXImplementationClassSlot.h"
#include "media/model/GXXMLMediaAsset.h"

#include <functional>

// The asset of an audio file a channel page offers. The channel's audio screens install the maker
// that builds it; until one is installed an audio element makes no asset.
class KRXAudioAsset : public GXXMLMediaAsset {
public:
    using Maker = std::function<pf::Ref<KRXAudioAsset>(const pf::Ref<KRXFeedAudioAssetElement>& element)>;

    static void setMaker(Maker maker) { GXImplementationClassSlot<KRXAudioAsset, Maker>::shared().set(std::move(maker)); }
    // Null without a maker, or when the maker refuses the element.
    static pf::Ref<KRXAudioAsset> assetWithFeedElement(const pf::Ref<KRXFeedAudioAssetElement>& element) {
        Maker maker = GXImplementationClassSlot<KRXAudioAsset, Maker>::shared().get();
        return maker && element ? maker(element) : nullptr;
    }

    const pf::Ref<KRXFeedAudioAssetElement>& feedElement() const { return _feedElement; }

protected:
    explicit KRXAudioAsset(pf::Ref<KRXFeedAudioAssetElement> element) : _feedElement(std::move(element)) {}
    ~KRXAudioAsset() override = default;

private:
    const pf::Ref<KRXFeedAudioAssetElement> _feedElement;
};
