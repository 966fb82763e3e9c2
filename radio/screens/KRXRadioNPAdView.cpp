#include "radio/screens/KRXRadioNPAdView.h"

#include "media/model/GXMediaPlayer.h"

pf::Ref<KRXRadioNPAdView> KRXRadioNPAdView::make() {
    if (Maker maker = makerSlot().load(std::memory_order_acquire)) return maker();
    return pf::make<KRXRadioNPAdView>();
}

KRXRadioNPAdView::KRXRadioNPAdView() = default;
KRXRadioNPAdView::~KRXRadioNPAdView() = default;

void KRXRadioNPAdView::setPlayer(const pf::Ref<GXMediaPlayer>& player) { _player = player; }
