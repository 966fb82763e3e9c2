#pragma once

#include "ui/core/controls/GXControl.h"

#include <atomic>

class GXMediaPlayer;

// The now-playing view of a radio advertisement: its pictures while it plays. Made with make():
// the now-playing views install their full view with setMaker(); until then this plain view,
// which only holds its player, stands in.
class KRXRadioNPAdView : public GXControl {
public:
    using Maker = pf::Ref<KRXRadioNPAdView> (*)();

    static pf::Ref<KRXRadioNPAdView> make();
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

    KRXRadioNPAdView();

    const pf::Ref<GXMediaPlayer>& player() const { return _player; }
    virtual void setPlayer(const pf::Ref<GXMediaPlayer>& player);

protected:
    ~KRXRadioNPAdView() override;

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }

    pf::Ref<GXMediaPlayer> _player;
};
