#include "ui/lists/GXMetadataPreviewControl.h"

GXMetadataPreviewControl::GXMetadataPreviewControl() = default;

GXMetadataPreviewControl::~GXMetadataPreviewControl() = default;

void GXMetadataPreviewControl::setAsset(const pf::Value& asset) {
    if (asset.objectValue() == _asset.objectValue() && asset.isNull() == _asset.isNull()) return;
    _asset = asset;
    setNeedsLayout();
}

void GXMetadataPreviewControl::setShowsMetadataImmediately(bool immediately) {
    if (immediately == _showsMetadataImmediately) return;
    _showsMetadataImmediately = immediately;
    setNeedsLayout();
}
