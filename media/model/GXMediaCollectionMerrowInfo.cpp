/*
 * Connects callers to a registered pair of functions, one that makes the playlist information and
 * one that reports whether the database is available.
 */
#include "media/model/GXMediaCollectionMerrowInfo.h"

#include "media/model/GXImplementationClassSlot.h"
#include "media/model/GXMediaCollection.h"

namespace {

using Slot = GXImplementationClassSlot<GXMediaCollectionMerrowInfo,
                                       GXMediaCollectionMerrowInfo::ImplementationClass>;

}  // namespace

void GXMediaCollectionMerrowInfo::setImplementationClass(ImplementationClass implementation) {
    Slot::shared().set(std::move(implementation));
}

pf::Ref<GXMediaCollectionMerrowInfo> GXMediaCollectionMerrowInfo::merrowInfoForMerrowPlaylist(
    pf::IRef<GXMediaCollection> playlist) {
    ImplementationClass implementation = Slot::shared().get();
    // The two functions are tested separately, since a registration may fill in just one of them.
    return implementation.make ? implementation.make(std::move(playlist)) : nullptr;
}

bool GXMediaCollectionMerrowInfo::isMerrowDBAvailable() {
    ImplementationClass implementation = Slot::shared().get();
    // The left operand guards the call: invoking an empty std::function throws
    // std::bad_function_call.
    return implementation.isMerrowDBAvailable && implementation.isMerrowDBAvailable();
}
