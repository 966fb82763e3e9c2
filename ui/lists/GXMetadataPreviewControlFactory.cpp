/*
 * Supplies the metadata preview for a datum, handing the current preview a new asset where it can;
 * a datum without a shown asset gets no control.
 */
#include "ui/lists/GXMetadataPreviewControlFactory.h"

#include "media/model/GXMediaAsset.h"
#include "ui/lists/GXControlFactoryHelpers.h"
#include "ui/lists/GXMetadataPreviewControl.h"

pf::Ref<GXMetadataPreviewControlFactory> GXMetadataPreviewControlFactory::factory() {
    return pf::make<GXMetadataPreviewControlFactory>();
}

pf::Ref<GXControl> GXMetadataPreviewControlFactory::controlForData(const pf::Value& datum,
                                                                   GXControl* currentControl, GXControl*) {
    pf::IRef<GXMediaAsset> asset = shownAssetOfDatum(datum);
    if (!asset) return nullptr;
    // The cast gives null for a missing control or one of another class, and a new preview is made
    // then.
    pf::Ref<GXMetadataPreviewControl> preview(dynamic_cast<GXMetadataPreviewControl*>(currentControl));
    if (!preview) preview = pf::make<GXMetadataPreviewControl>();
    preview->setAsset(asset.object());
    return preview;
}
