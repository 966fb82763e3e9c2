/*
 * Makes HNAVPlayer known to the shared player manager through a factory, and gives the play queue
 * an adapter that looks up the active player on each call. The adapter keeps no player of its own,
 * so it follows the manager when the active player changes.
 */
#include "media/player/HNAVPlayerRegistration.h"

#include "media/player/GXMediaPlayerManager.h"
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "music/KRXPlayQueuePlayersInterface.h"
#include "platform/foundation/Timer.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <typeinfo>

namespace {

// The play queue's view of the players: only the system player itself (no subclass of it) has a
// queue.
class PlayQueuePlayers final : public KRXPlayQueuePlayersInterface {
public:
    pf::IRef<KRXPlayQueueTrackList> activeTrackList() override {
        pf::Ref<HNAVPlayer> player = systemPlayer();
        pf::Ref<HNAVPlaylist> playlist = player ? player->_playlist() : nullptr;
        if (!playlist) return nullptr;
        // The returned reference pairs the playlist as owner with its track-list interface, so the
        // caller holds the playlist itself.
        return pf::IRef<KRXPlayQueueTrackList>(pf::Ref<pf::Object>(playlist), playlist.get());
    }
    void playAssets(const KRXPlayQueueTrackList::MediaList& assets) override {
        GXMediaPlayerManager::sharedInstance()->presentMediaAssetAtIndexInTrackList(0, assets);
    }
    void refreshLookaheadItem() override {
        if (auto player = systemPlayer()) player->refreshLookaheadItem();
    }
    void nextMedia() override {
        if (auto player = GXMediaPlayerManager::sharedInstance()->activePlayer()) player->nextMedia();
    }

private:
    static pf::Ref<HNAVPlayer> systemPlayer() {
        pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activePlayer();
        // An exact type comparison: a dynamic cast alone would also accept subclasses.
        if (!player || typeid(*player) != typeid(HNAVPlayer)) return nullptr;
        return pf::dynamicCast<HNAVPlayer>(player);
    }
};

}  // namespace

void HNAVPlayerRegisterWithPlayerManager() {
    GXMediaPlayerManager::sharedInstance()->registerPlayerClass<HNAVPlayer>(
        [] { return pf::Ref<GXMediaPlayer>(HNAVPlayer::make<HNAVPlayer>()); });
    // Static because setShared() receives a bare pointer, which has to stay valid after this
    // function returns.
    static PlayQueuePlayers players;
    KRXPlayQueuePlayersInterface::setShared(&players);
}
