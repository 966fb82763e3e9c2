#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <functional>
#include <vector>

class GXAppliance;
class GXControl;
class GXController;
class GXMediaType;
class GXProvider;
class GXTitleProvider;

// What the Music top shelf takes from the libraries above the music library: the players' "now
// playing" provider, the store's top music and its catalog handler, presenting the audio player,
// and the shell's privacy welcome. The program installs it with setShared() at start-up; while
// none is installed the shelf shows no now-playing or store section, and its Select and Play
// there do nothing. Main thread.
class MusicTopShelfServicesInterface {
public:
    virtual ~MusicTopShelfServicesInterface() = default;

    // What plays now among those media types; its notices say when that changes.
    virtual pf::IRef<GXProvider> nowPlayingProviderForTypes(const std::vector<pf::Ref<GXMediaType>>& types) = 0;
    // The store's top music: a titled provider of store items whose controls the catalog handler
    // takes; it posts GXProviderDataSetChangedNotification when a reload brings other items.
    virtual pf::IRef<GXTitleProvider> newTopMusicProvider() = 0;
    // Asks the store again for the provider's items (one made by newTopMusicProvider).
    virtual void reloadTopMusic(GXTitleProvider& provider) = 0;
    // The store's catalog handler on a control of the top music.
    virtual bool selectStoreControl(GXControl& control) = 0;
    virtual bool playStoreControl(GXControl& control) = 0;
    // Presents the active audio player, full screen for a radio stream when asked.
    virtual void presentActiveAudioPlayer(bool nonWindowedForRadio) = 0;
    // The appliance's privacy welcome when its notice is not acknowledged yet, else null; the
    // dismissal is called with the user's answer.
    virtual pf::Ref<GXController> privacyWelcomeControllerForAppliance(GXAppliance& appliance,
                                                                      std::function<void(bool acknowledged)> dismissal) = 0;

    // Not owned.
    static MusicTopShelfServicesInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(MusicTopShelfServicesInterface* services) {
        sharedSlot().store(services, std::memory_order_release);
    }

private:
    static std::atomic<MusicTopShelfServicesInterface*>& sharedSlot() {
        static std::atomic<MusicTopShelfServicesInterface*> slot{nullptr};
        return slot;
    }
};
