#pragma once

#include "platform/base/Object.h"
#include "radio/KRXScreenSaverInterstitials.h"

#include <atomic>

class GXControl;
class GXMediaPlayer;

// Answers the screen saver for one radio player: whether an audio advertisement plays now, and
// the view that shows it over the saver. The screen saver reaches it through initWithPlayer();
// the radio installs the maker (installMaker()) when its client is made, and a test may install
// another. Without one, a radio player has no interstitials. Main thread.
class KRXRadioScreenSaverInterstitials final : public pf::Object, public KRXScreenSaverInterstitials {
public:
    using Maker = pf::IRef<KRXScreenSaverInterstitials> (*)(const pf::Ref<GXMediaPlayer>& player);

    static pf::IRef<KRXScreenSaverInterstitials> initWithPlayer(const pf::Ref<GXMediaPlayer>& player) {
        Maker maker = makerSlot().load(std::memory_order_acquire);
        return maker ? maker(player) : nullptr;
    }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }  // Left empty on the box: a test's maker stands in here; the radio's data client installs its own with installMaker().
    // Installs the radio's own maker unless one is installed already.
    static void installMaker();

    explicit KRXRadioScreenSaverInterstitials(pf::Ref<GXMediaPlayer> player);

    const pf::Ref<GXMediaPlayer>& player() const { return _player; }
    // Yes while the player's current asset is an audio advertisement of the radio.
    bool isPlayingInterstitial() const override;
    // A new now-playing ad view for the player on each call while one plays; null otherwise.
    pf::Ref<GXControl> makeVisuals() override;

private:
    ~KRXRadioScreenSaverInterstitials() override;

    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }

    const pf::Ref<GXMediaPlayer> _player;
};
