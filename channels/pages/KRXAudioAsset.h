#pragma once

#include "channels/pages/KRXFeedAudioAssetElement.h"
#include "media/model/GXImplementationClassSlot.h"
#include "media/model/GXXMLMediaAsset.h"
#include "platform/base/Date.h"

#include <functional>
#include <optional>

class GXMerchant;
class KRXFeedDocument;

// The playable asset of an audio item of a channel page: an audio file, or an audio stream over
// HTTP Live Streaming (a live one answers its start date). Everything the player reads is in the
// media-asset dictionary, written at creation from the page element; the media URL is the one
// the channel's own request for the element's URL goes to. The asset keeps the page document
// alive. The channel runtime installs the maker through which the script player gets it.
class KRXAudioAsset : public GXXMLMediaAsset {
public:
    using Maker = std::function<pf::Ref<KRXAudioAsset>(const pf::Ref<KRXFeedAudioAssetElement>& element)>;

    static void setMaker(Maker maker) { GXImplementationClassSlot<KRXAudioAsset, Maker>::shared().set(std::move(maker)); }
    // Null without a maker, or when the maker refuses the element.
    static pf::Ref<KRXAudioAsset> assetWithFeedElement(const pf::Ref<KRXFeedAudioAssetElement>& element) {
        Maker maker = GXImplementationClassSlot<KRXAudioAsset, Maker>::shared().get();
        return maker && element ? maker(element) : nullptr;
    }
    // Null without an element.
    static pf::Ref<KRXAudioAsset> initWithFeedElement(const pf::Ref<KRXFeedAudioAssetElement>& element);
    static void installMaker();

    explicit KRXAudioAsset(pf::Ref<KRXFeedAudioAssetElement> element);

    const pf::Ref<KRXFeedAudioAssetElement>& feedElement() const { return _feedElement; }
    // The channel that owns the page ("merchant" of the dictionary).
    const pf::Ref<GXMerchant>& channelMerchant() const { return _merchant; }
    const std::optional<pf::Date>& eventStart() const { return _eventStart; }
    bool startFromStartDate() const { return _startFromStartDate; }
    void setShouldShowTrackPopup(bool show) { _shouldShowTrackPopup = show; }

    std::optional<pf::Date> startDate() const override { return _eventStart; }
    pf::Value rating() const override;
    bool isScrubbable() const override { return true; }
    std::optional<bool> shouldShowTrackPopup() const override { return _shouldShowTrackPopup; }

protected:
    ~KRXAudioAsset() override;

private:
    pf::Ref<GXMerchant> _merchant;
    std::optional<pf::Date> _eventStart;
    pf::Ref<KRXFeedDocument> _feedDocument;
    bool _startFromStartDate = false;
    bool _shouldShowTrackPopup = false;
    const pf::Ref<KRXFeedAudioAssetElement> _feedElement;
};
