/*
 * Turns the remote's Play and Play/Pause into playback of the offer held as the button's object.
 * gxEventAction() routes two episode types to the selection handler and store movies to
 * playStoreOffer(). When the chosen route answers false, the event goes on to the base button.
 */
#include "channels/pages/KRXPlayButtonEnabledButtonControl.h"

#include "channels/pages/KRXStoreOfferPlaybackInterface.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"

namespace {

constexpr int32_t kRefusalSound = 17;

}  // namespace

// Types 0 and 1 need a preview URL and present an asset obtained from the store; type 4 leaves
// playback to the store. Without a numeric type or a store nothing plays.
bool KRXPlayButtonEnabledButtonControl::playStoreOffer(const pf::Value& offer) {
    const pf::Value& actionType = offer["KRXMusicStoreItemActionType"];
    if (!actionType.isNumber()) return false;
    auto* store = KRXStoreOfferPlaybackInterface::shared();
    switch (actionType.intValue()) {
        case 0:
        case 1: {
            if (offer["preview-url"].isNull() || !store) return false;
            auto asset = store->mediaAssetForStoreOffer(offer);
            auto* players = GXMediaPlayerManagerInterface::shared();
            if (!asset || !players) return false;
            players->presentMediaAsset(asset, pf::Value());
            return true;
        }
        case 4: return store && store->handleStoreOfferItemPlay(offer);
        default: return false;
    }
}

bool KRXPlayButtonEnabledButtonControl::gxEventAction(GXEvent& event) {
    // Comes before the base class, so offline even an ordinary select goes unanswered here.
    if (!pf::NetworkUtilities::isInternetAvailable()) return false;
    const int32_t action = event.remoteAction();
    const pf::Value offer = object();
    if ((action == kGXRemotePlayPauseButton || action == kGXRemotePlay) && !offer.isNull()) {
        // The key's presence decides, not its value; the event counts as handled, so the base
        // button never sees it.
        if (!offer["ignorePlayEvents"].isNull()) {
            GXSoundHandler::playSound(kRefusalSound);
            return true;
        }
        bool handled = false;
        const std::string mediaType = offer["mediaType"].stringValue();
        if (mediaType == "podcast-episode" || mediaType == "tv-episode") {
            auto handler = selectionHandler();
            handled = handler && handler->handleSelectionForControl(*this);
        } else if (offer["type"].stringValue() == "dorvane-item-store-offer" && mediaType == "movie") {
            handled = playStoreOffer(offer);
        }
        if (handled) return true;
    }
    return GXButtonControl::gxEventAction(event);
}
