#pragma once

#include "channels/pages/KRXAudioAsset.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedElement.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSPlayer.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXXMLMediaAsset.h"
#include "media/player/HNTessivarDataRetrieval.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <memory>
#include <string>

namespace vtest {

// The channel's video player as the manager hands it out for movies: one instance, a list the
// test sets, and the list operations the script's playlist uses recorded.
class ChannelVideoPlayer final : public ScriptedPlayer, public HNTessivarDataRetrieval {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::movie()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return true; }

    int64_t mediaIndex() const override { return index; }
    bool nextMedia() override {
        ++nextItems;
        if (index + 1 >= int64_t(list.size())) return false;
        ++index;
        item = list[size_t(index)];
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, this);
        return true;
    }
    void appendMediaList(const AssetList& more) override {
        list.insert(list.end(), more.begin(), more.end());
        ++appends;
    }
    void setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList& more) override {
        list.resize(size_t(index + 1));
        list.insert(list.end(), more.begin(), more.end());
    }
    int32_t playlistEndAction() const override { return endAction; }
    void setPlaylistEndAction(int32_t action) override { endAction = action; }
    bool isPlaylistDynamic() const override { return dynamic; }
    void setIsPlaylistDynamic(bool value) override { dynamic = value; }
    void setSubtitleOptionFilter(SubtitleOptionFilter filter) override {
        subtitleFilter = std::move(filter);
        ++filterSets;
    }
    pf::Value timedMetadata() const override { return metadata; }

    // Moves to the item and says so, as the player does when an item ends.
    void moveTo(int64_t to) {
        index = to;
        item = list[size_t(to)];
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, this);
    }

    int64_t index = 0;
    int32_t endAction = 0;
    bool dynamic = false;
    int appends = 0, filterSets = 0;
    SubtitleOptionFilter subtitleFilter;
    pf::Value metadata = pf::Value::array();
};

// A channel's audio asset over a page element.
class ChannelAudioAsset final : public KRXAudioAsset {
public:
    ChannelAudioAsset(pf::Ref<KRXFeedAudioAssetElement> element, const pf::Ref<pf::Object>& merchant)
        : KRXAudioAsset(std::move(element)) {
        setObjectForKey(pf::Value(merchant), "merchant");
    }
};

// A page element built from markup for the merchant; `document` keeps its XML.
inline pf::Ref<KRXFeedElement> pageElement(const std::string& markup, const pf::Ref<KRXFeedMerchant>& merchant,
                                           pf::Ref<KRXXMLDocument>& document) {
    document = KRXXMLDocument::initWithDataError(markup, nullptr);
    if (!document || !document->rootElement()) return nullptr;
    return KRXFeedElementFactory::elementWithXMLElementMerchantParent(*document->rootElement(), merchant, nullptr);
}

// The native player object behind `krx.player` of an application context.
inline pf::Ref<KRXJSPlayer> nativePlayer(const pf::Ref<KRXJSContext>& context) {
    auto found = std::make_shared<pf::Ref<KRXJSPlayer>>();
    pf::Ref<KRXJSContext> held = context;
    (void)context->evaluateSynchronously([found, held](JSContextRef js) {
        JSObjectRef object = KRXObjectRefForPath(js, "krx.player");
        if (object) *found = pf::Ref<KRXJSPlayer>(KRXJSObjectGetPrivate<KRXJSPlayer>(js, object, held->classForName("KRXPlayer")));
    });
    return *found;
}

// The message of the exception the statement raises in the context, as JSON, or "\"none\"".
inline std::string raisedBy(const pf::Ref<KRXJSContext>& context, const std::string& statement) {
    return scriptJSON(context, "(function(){ try { " + statement + "; return 'none'; } catch (e) { return e.message; } })()");
}

}  // namespace vtest
