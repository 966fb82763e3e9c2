/*
 * Creates mix information through a factory kept in a shared slot, and supplies the base class's
 * picture methods, which store nothing.
 */
#include "media/model/GXMediaCollectionMerrowMixInfo.h"

#include "media/model/GXImplementationClassSlot.h"
#include "media/model/GXMediaCollection.h"
#include "platform/services/KRXImage.h"

namespace {

using Slot = GXImplementationClassSlot<GXMediaCollectionMerrowMixInfo,
                                       GXMediaCollectionMerrowMixInfo::ImplementationClass>;

}  // namespace

void GXMediaCollectionMerrowMixInfo::setImplementationClass(ImplementationClass implementation) {
    Slot::shared().set(std::move(implementation));
}

pf::Ref<GXMediaCollectionMerrowMixInfo> GXMediaCollectionMerrowMixInfo::merrowMixInfoForMerrowMix(
    pf::IRef<GXMediaCollection> mix) {
    // Copied out of the slot, so the factory that is tested is also the one that runs.
    ImplementationClass implementation = Slot::shared().get();
    return implementation ? implementation(std::move(mix)) : nullptr;
}

GXMediaCollectionMerrowMixInfo::~GXMediaCollectionMerrowMixInfo() = default;

pf::Ref<KRXImage> GXMediaCollectionMerrowMixInfo::generatedImage() const { return nullptr; }

// Drops the picture, so generatedImage() still answers null afterwards; a subclass that keeps
// pictures has to override both.
void GXMediaCollectionMerrowMixInfo::setGeneratedImage(pf::Ref<KRXImage>) {}
