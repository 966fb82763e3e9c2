#include "media/player/GXMusicPlayersService.h"

#include "media/player/GXMediaPlayerManager.h"
#include "music/MusicPlayersInterface.h"
#include "settings/store/KRXSettingsFacade.h"

namespace {

struct MusicPlayers final : MusicPlayersInterface {
    pf::Ref<GXMediaPlayer> playerForItems(int64_t index, const std::vector<pf::Ref<KRXDataItem>>& items,
                                          pf::Ref<pf::Error>* error) override {
        return GXMediaPlayerManager::sharedInstance()->playerForKRXMediaAssetAtIndexInTrackList(index, items, error);
    }
    void presentPlayer(const pf::Ref<GXMediaPlayer>& player) override {
        GXMediaPlayerManager::sharedInstance()->presentPlayer(player);
    }
    void setAutoPresentTimeout(double seconds) override {
        GXMediaPlayerManager::sharedInstance()->setAutoPresentTimeout(seconds);
    }
    int64_t musicRepeatMode() override { return KRXSettingsFacade::sharedInstance()->musicRepeatMode(); }
};

}  // namespace

void GXMusicPlayersServiceInstall() {
    static MusicPlayers players;
    MusicPlayersInterface::setShared(&players);
}
