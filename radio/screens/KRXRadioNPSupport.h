#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXNormalization.h"
#include "ui/widgets/KRXCarouselView.h"

class GXMediaPlayer;
class KRXDataItem;
class KRXDataObject;
class PFBasicAnimation;

// Lengths of the now-playing views' designs, brought to the screen: the 1920 x 1080 design
// (horizontal and vertical apart) and the 1280 x 720 one.
inline double KRXRadioNPWidth(double width) {
    return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution1080));
}
inline double KRXRadioNPHeight(double height) {
    return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080));
}
inline double KRXRadioNPWidth720(double width) {
    return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution720));
}
inline double KRXRadioNPHeight720(double height) {
    return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution720));
}

// Every radio poster carries a reflection of this part of its full height.
inline constexpr double kKRXRadioNPReflection = 0.26;
inline constexpr double kKRXRadioNPReflectionGradient = 0.43;

// The data item of the asset the player is on; null for another kind of asset or none.
pf::Ref<KRXDataItem> KRXRadioNPCurrentItem(const GXMediaPlayer* player);
// Whether a property holds a true number; a missing value counts as false.
bool KRXRadioNPFlag(const KRXDataObject* object, const char* property);

// A basic animation of a key path between two values, easing in and out.
pf::Ref<PFBasicAnimation> KRXRadioNPAnimation(const char* keyPath, pf::Value from, pf::Value to);

// A row of posters that moves only when told: no automatic advance, no cycling, no focus.
pf::Ref<KRXCarouselView> KRXRadioNPMakeCarousel();

// Such a row fed and laid out by `owner`, its selection bound both ways to the owner's
// "selectedIndex".
template <typename Owner> pf::Ref<KRXCarouselView> KRXRadioNPMakeHistoryCarousel(Owner& owner) {
    pf::Ref<KRXCarouselView> carousel = KRXRadioNPMakeCarousel();
    carousel->setDataSource(pf::IWeak<KRXCarouselViewDataSource>(&owner));
    carousel->setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate>(&owner));
    carousel->bindSelectedIndexBindingToObjectWithKeyPathOptions(owner, "selectedIndex", pf::Value());
    return carousel;
}
