/*
 * Tells the screen saver whether the media player is on an audio radio ad, and builds the view
 * that presents it. A maker function placed in a shared slot creates these objects, each bound to
 * one media player. Nothing is cached: makeVisuals() repeats the check against the current media
 * before it builds a view.
 */
#include "radio/KRXRadioScreenSaverInterstitials.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "radio/screens/KRXRadioNPAdView.h"

namespace {

pf::IRef<KRXScreenSaverInterstitials> makeRadioInterstitials(const pf::Ref<GXMediaPlayer>& player) {
    return pf::IRef<KRXScreenSaverInterstitials>(pf::make<KRXRadioScreenSaverInterstitials>(player));
}

}  // namespace

void KRXRadioScreenSaverInterstitials::installMaker() {
    // The exchange succeeds only while the slot is empty, so a repeated call, or a maker installed
    // earlier, leaves the slot as it was.
    Maker none = nullptr;
    makerSlot().compare_exchange_strong(none, &makeRadioInterstitials, std::memory_order_acq_rel);
}

KRXRadioScreenSaverInterstitials::KRXRadioScreenSaverInterstitials(pf::Ref<GXMediaPlayer> player)
    : _player(std::move(player)) {}

KRXRadioScreenSaverInterstitials::~KRXRadioScreenSaverInterstitials() = default;

bool KRXRadioScreenSaverInterstitials::isPlayingInterstitial() const {
    if (!_player) return false;
    // Only an asset of a data-server item can be a radio ad; any other kind plays no interstitial.
    auto asset = pf::dynamicCast<GXStreamingMediaAsset>(_player->media().object());
    pf::Ref<KRXDataItem> item = asset ? asset->mediaItemRef() : nullptr;
    if (!item) return false;
    pf::Value isAd = item->valueForProperty(kKRXDataPropertyRadioAssetIsAd);
    if (!isAd.isNumber() || !isAd.boolValue()) return false;
    // Video ads show themselves; only an audio ad needs the saver's help.
    pf::Value type = item->valueForProperty(kKRXDataPropertyMediaType);
    // Compared by identity with the shared song type object; a value that holds no object gives
    // false.
    pf::Ref<pf::Object> kind = type.objectValue();
    return kind && kind.get() == kKRXDataTypeSong.get();
}

pf::Ref<GXControl> KRXRadioScreenSaverInterstitials::makeVisuals() {
    if (!isPlayingInterstitial()) return nullptr;
    pf::Ref<KRXRadioNPAdView> view = KRXRadioNPAdView::make();
    if (view) view->setPlayer(_player);
    return view;
}
