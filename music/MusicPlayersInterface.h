#pragma once

#include "platform/base/Object.h"

#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class GXMediaPlayer;
class GXProvider;
class KRXDataItem;
class KRXDataObject;
namespace pf {
class Error;
}

// What the music lists ask of the player manager beyond GXMediaPlayerManagerInterface: a player
// for a list of library items, presenting it, the idle time after which a playing player presents
// itself, and the user's repeat mode for music. The player layer installs it at start-up; while
// none is installed nothing plays from a music list.
class MusicPlayersInterface {
public:
    virtual ~MusicPlayersInterface() = default;
    // A player that took the items (index -1: no particular first item); null when none did.
    virtual pf::Ref<GXMediaPlayer> playerForItems(int64_t index, const std::vector<pf::Ref<KRXDataItem>>& items,
                                                  pf::Ref<pf::Error>* error) = 0;
    virtual void presentPlayer(const pf::Ref<GXMediaPlayer>& player) = 0;
    virtual void setAutoPresentTimeout(double seconds) = 0;
    virtual int64_t musicRepeatMode() = 0;
    // The context menu of a library item or collection (null for none); choosing an entry calls
    // the selection with the entry, which the screen hands back to handleContextMenuSelection.
    virtual pf::IRef<GXProvider> contextMenuProviderForItem(const pf::Ref<KRXDataObject>& item,
                                                            bool melviraSettingsEnabled,
                                                            std::function<void(const pf::Value&)> selection) {
        return nullptr;
    }
    virtual void handleContextMenuSelection(const pf::Ref<KRXDataObject>& item, const pf::Value& sender,
                                            const pf::Value& context) {}

    // Not owned.
    static MusicPlayersInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(MusicPlayersInterface* players) { sharedSlot().store(players, std::memory_order_release); }

private:
    static std::atomic<MusicPlayersInterface*>& sharedSlot() {
        static std::atomic<MusicPlayersInterface*> slot{nullptr};
        return slot;
    }
};
