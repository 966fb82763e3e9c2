/*
 * Adapts the music lists' player interface to the singletons that do the work: playback calls go
 * to the player manager, the repeat mode to the settings, and context menus to the menu utility.
 * The adapter keeps no state of its own. It can be reached just through the pointer that
 * GXMusicPlayersServiceInstall registers.
 */
#include "media/player/GXMusicPlayersService.h"

#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "platform/services/KRXDataItem.h"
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
    pf::IRef<GXProvider> contextMenuProviderForItem(const pf::Ref<KRXDataObject>& item, bool melviraSettingsEnabled,
                                                    std::function<void(const pf::Value&)> selection) override {
        auto utility = GXMusicContextMenuUtility::utility();
        if (!utility) return nullptr;
        // The flag goes onto the utility first, so that it is in place when the provider is
        // requested on the next line.
        utility->setMelviraSettingsEnabled(melviraSettingsEnabled);
        return utility->contextMenuProviderForObject(pf::Value(item), std::move(selection));
    }
    void handleContextMenuSelection(const pf::Ref<KRXDataObject>& item, const pf::Value& sender,
                                    const pf::Value& context) override {
        // Without a utility the selection is dropped silently, just as the provider method answers
        // null.
        if (auto utility = GXMusicContextMenuUtility::utility())
            utility->handleSelectionForObjectSenderContext(pf::Value(item), sender.objectValue(), context);
    }
};

}  // namespace

void GXMusicPlayersServiceInstall() {
    // A function-local static is built on the first call and lives until exit, so the raw pointer
    // stays valid; a second call registers the same object again.
    static MusicPlayers players;
    MusicPlayersInterface::setShared(&players);
}
