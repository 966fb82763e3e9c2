#include "ui/lists/GXMetadataPreviewControl.h"

GXMetadataPreviewControl::GXMetadataPreviewControl() = default;

GXMetadataPreviewControl::~GXMetadataPreviewControl() = default;

void GXMetadataPreviewControl::setAsset(pf::Ref<pf::Object> asset) {
    if (asset == _asset) return;
    _asset = std::move(asset);
    setNeedsLayout();
}

void GXMetadataPreviewControl::setShowsMetadataImmediately(bool immediately) {
    if (immediately == _showsMetadataImmediately) return;
    _showsMetadataImmediately = immediately;
    setNeedsLayout();
}
