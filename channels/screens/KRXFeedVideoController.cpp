#include "channels/screens/KRXFeedVideoController.h"

#include "channels/pages/KRXFeedVideoAssetElement.h"
#include "channels/pages/KRXFeedVideoPlayerElement.h"
#include "channels/pages/KRXCarrowMediaAssetInterface.h"
#include "channels/pages/KRXVideoAsset.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedRelatedPlaybackViewController.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

KRXFeedVideoController::KRXFeedVideoController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedController(element) {}

KRXFeedVideoController::~KRXFeedVideoController() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void KRXFeedVideoController::removeFromStack() {
    _leaving = true;
    if (GXControllerStack* stack = this->stack()) stack->removeController(pf::Ref<GXController>(this));
}

void KRXFeedVideoController::wasPushed() {
    KRXFeedController::wasPushed();
    // A player is on screen already: this page would only start a second one behind it.
    if (GXMediaPlayerManager::sharedInstance()->playerBeingPresented()) removeFromStack();
}

void KRXFeedVideoController::controlWasActivated() {
    KRXFeedController::controlWasActivated();
    if (_leaving) return;
    pf::Ref<KRXFeedRootElement> root = feedElement();
    auto* page = dynamic_cast<KRXFeedVideoPlayerElement*>(root.get());
    pf::Ref<KRXFeedVideoAssetElement> video = page ? page->video() : nullptr;
    pf::IRef<GXMediaAsset> asset;
    if (video && KRXCarrowMediaAssetInterface::shouldUseCarrowMediaAsset(*video))
        asset = KRXCarrowMediaAssetInterface::assetWithFeedElement(video);
    else if (video)
        asset = pf::make<KRXVideoAsset>(video);

    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    pf::Ref<pf::Error> error;
    pf::Ref<GXMediaPlayer> player = manager->playerForMediaAsset(asset, &error);
    if (!player) {
        // A player that refused the item without saying why is told as no player for it.
        if (!error) error = errorWithGXError(100);
        setView(GXAlertController::alertForError(*error));
        return;
    }
    // The channel's script offers what to watch next near the video's end.
    auto related = pf::make<KRXFeedRelatedPlaybackViewController>(player, video);
    manager->presentPlayer(player, pf::Value::dictionary({{"relatedPlaybackViewController", pf::Value(related)}}));
}

void KRXFeedVideoController::controlWasDeactivated() {
    KRXFeedController::controlWasDeactivated();
    removeFromStack();
}

// The factory's maker for the page root "videoPlayer"; any other root of that name has nothing to play.
pf::Ref<GXControl> KRXFeedControlFactory::_videoPlayer(KRXFeedElement& element) {
    auto* page = dynamic_cast<KRXFeedVideoPlayerElement*>(&element);
    if (!page) return nullptr;
    return pf::make<KRXFeedVideoController>(pf::Ref<KRXFeedRootElement>(page));
}
