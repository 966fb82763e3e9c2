/*
 * Turns an audio page into a playing media player: on activation the page's audio elements become
 * a track list, and the player made for it is presented. The screen is only a stepping stone and
 * leaves the stack when it is deactivated, or at once if a player is already showing.
 */
#include "channels/screens/KRXFeedAudioController.h"

#include "channels/pages/KRXAudioAsset.h"
#include "channels/pages/KRXFeedAudioPlayerElement.h"
#include "media/player/GXMediaPlayerManager.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"

KRXFeedAudioController::KRXFeedAudioController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedController(element) {}

KRXFeedAudioController::~KRXFeedAudioController() = default;

void KRXFeedAudioController::removeFromStack() {
    // Set before the removal, so an activation that arrives during or after it starts no player.
    _leaving = true;
    if (GXControllerStack* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
}

void KRXFeedAudioController::wasPushed() {
    // A player on screen already: this page would only start a second one behind it.
    if (GXMediaPlayerManager::sharedInstance()->playerBeingPresented()) removeFromStack();
}

void KRXFeedAudioController::controlWasActivated() {
    // Keeps the controller alive to the end of the method, even if a call below drops the stack's
    // reference to it.
    pf::Ref<KRXFeedAudioController> keep(this);
    KRXFeedController::controlWasActivated();
    if (_leaving) return;
    // Holds the element while the plain pointer taken from it is in use.
    pf::Ref<KRXFeedRootElement> root = feedElement();
    auto* page = dynamic_cast<KRXFeedAudioPlayerElement*>(root.get());
    if (!page) return;
    GXMediaPlayer::AssetList tracks;
    // Audio elements that give no asset are left out of the list.
    for (const pf::Ref<KRXFeedAudioAssetElement>& audio : page->audioElements())
        if (pf::Ref<KRXAudioAsset> asset = KRXAudioAsset::initWithFeedElement(audio)) tracks.push_back(asset);
    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    pf::Ref<pf::Error> error;
    pf::Ref<GXMediaPlayer> player = manager->playerForMediaAssetAtIndexInTrackList(page->startPlaybackAtIndex(), tracks, &error);
    if (!player) return;
    // The user's repeat setting is applied before the player appears.
    player->setRepeatMode(int32_t(KRXSettingsFacade::sharedInstance()->musicRepeatMode()));
    manager->presentPlayer(player);
}

void KRXFeedAudioController::controlWasDeactivated() {
    pf::Ref<KRXFeedAudioController> keep(this);
    KRXFeedController::controlWasDeactivated();
    // The player screen covering this one ends it.
    removeFromStack();
}
