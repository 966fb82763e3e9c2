#pragma once

#include "platform/base/Object.h"

#include <atomic>

class GXMediaPlayer;
class KRXScreenSaverInterstitials;

// The interstitials of a radio player (its advertisements' visuals), made by the radio layer's
// KRXRadioScreenSaverInterstitials, which installs its maker with setMaker(); until then a radio
// player has none.
class KRXRadioScreenSaverInterstitials {
public:
    using Maker = pf::IRef<KRXScreenSaverInterstitials> (*)(const pf::Ref<GXMediaPlayer>& player);

    static pf::IRef<KRXScreenSaverInterstitials> initWithPlayer(const pf::Ref<GXMediaPlayer>& player) {
        Maker maker = makerSlot().load(std::memory_order_acquire);
        return maker ? maker(player) : nullptr;
    }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
