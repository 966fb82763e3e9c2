/*
 * Holds no state and hands each request to one of two other factories, chosen by the dynamic type
 * of the requester. Control and height are chosen by the same tests, which must stay in step, or a
 * row would be given the height of a different control.
 */
#include "ui/lists/GXMediaObjectControlFactory.h"

#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediaListControl.h"
#include "ui/lists/GXMetadataPreviewControlFactory.h"
#include "ui/lists/GXTextMenuItemControlFactory.h"

pf::Ref<GXMediaObjectControlFactory> GXMediaObjectControlFactory::factory() {
    return pf::make<GXMediaObjectControlFactory>();
}

pf::Ref<GXControl> GXMediaObjectControlFactory::controlForData(const pf::Value& datum, GXControl* currentControl,
                                                               GXControl* requester) {
    // A null requester fails both casts and so ends at the placeholder. The current control is
    // passed along for the chosen factory to reuse.
    if (dynamic_cast<GXListControl*>(requester))
        return GXTextMenuItemControlFactory::factory()->controlForData(datum, currentControl, requester);
    if (dynamic_cast<GXMediaListControl*>(requester))
        return GXMetadataPreviewControlFactory::factory()->controlForData(datum, currentControl, requester);
    return placeholderControl();
}

float GXMediaObjectControlFactory::heightForControlForData(const pf::Value& datum, GXControl* requester) {
    if (dynamic_cast<GXListControl*>(requester))
        return GXTextMenuItemControlFactory::factory()->heightForControlForData(datum, requester);
    if (dynamic_cast<GXMediaListControl*>(requester))
        return GXMetadataPreviewControlFactory::factory()->heightForControlForData(datum, requester);
    return 0;
}
