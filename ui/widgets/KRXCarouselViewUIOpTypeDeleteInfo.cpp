/*
 * Keeps the removed control referenced for as long as the record of its removal holds it.
 */
#include "ui/widgets/KRXCarouselViewUIOpTypeDeleteInfo.h"

#include "ui/core/controls/GXControl.h"

KRXCarouselViewUIOpTypeDeleteInfo::KRXCarouselViewUIOpTypeDeleteInfo() = default;

KRXCarouselViewUIOpTypeDeleteInfo::~KRXCarouselViewUIOpTypeDeleteInfo() = default;

void KRXCarouselViewUIOpTypeDeleteInfo::setDeletedItem(pf::Ref<GXControl> item) {
    _deletedItem = std::move(item);
}
