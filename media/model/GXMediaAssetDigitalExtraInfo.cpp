/*
 * Passes digital-extra lookups on to a function kept in a shared slot, and answers with a null
 * value while the slot is empty.
 */
#include "media/model/GXMediaAssetDigitalExtraInfo.h"

#include "media/model/GXImplementationClassSlot.h"

namespace {

using Slot = GXImplementationClassSlot<GXMediaAssetDigitalExtraInfo,
                                 GXMediaAssetDigitalExtraInfo::ImplementationClass>;

}  // namespace

void GXMediaAssetDigitalExtraInfo::setImplementationClass(ImplementationClass implementation) {
    Slot::shared().set(std::move(implementation));
}

pf::Value GXMediaAssetDigitalExtraInfo::digitalExtraForObject(const pf::Value& object) {
    // A local copy, so the test and the call below use the same function.
    ImplementationClass implementation = Slot::shared().get();
    return implementation ? implementation(object) : pf::Value();
}
