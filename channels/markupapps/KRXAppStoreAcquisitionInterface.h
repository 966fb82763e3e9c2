#pragma once

#include "channels/pages/KRXCatalogSeams.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>

class GXController;
class KRXDataItem;

// Told by the store's acquisition screen just before it presents the player for what it
// acquired, so that whoever asked for the item can follow its playback.
class KRXMusicStoreAcquisitionControllerDelegate {
public:
    virtual ~KRXMusicStoreAcquisitionControllerDelegate() = default;
    // The options the player is presented with: `options` as the delegate wants them.
    virtual pf::Value acquisitionControllerWillPresentPlayerWithItemPlayerOptions(GXController& acquisitionController,
                                                                                 const pf::Ref<KRXDataItem>& item,
                                                                                 const pf::Value& options) = 0;
};

// The store's acquisition screen (buy, rent or download again, with its own wait prompt) for a
// store item of a markup application. The store's screens live above this library and would
// install it (not owned; may be none); while none is installed a store item cannot be acquired here.
// Left empty on the box: the box's store screens show store pages and play previews only; there
// is no buy, rent or download-again screen to make.
class KRXAppStoreAcquisitionInterface : public KRXInstalledSeam<KRXAppStoreAcquisitionInterface> {
public:
    virtual ~KRXAppStoreAcquisitionInterface() = default;

    // A new acquisition screen for the offer, for the caller to push; with `initiatePlayback` it
    // presents the player once the item is acquired, asking `delegate` first. `freed` runs once,
    // when the screen is freed, whether it presented the player or not; the screen holds neither
    // the delegate nor the caller strongly. Null when no screen can be made for the offer.
    virtual pf::Ref<GXController> acquisitionControllerForOffer(
        const pf::Value& offer, bool initiatePlayback, pf::IWeak<KRXMusicStoreAcquisitionControllerDelegate> delegate,
        std::function<void()> freed) = 0;
};
