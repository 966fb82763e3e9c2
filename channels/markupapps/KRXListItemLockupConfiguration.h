#pragma once

#include "channels/markupapps/KRXImageConfiguration.h"
#include "platform/services/KRXNormalization.h"

// The row of a list-item lockup: its height, the height of its content and its image. Heights
// are kept normalised and read in screen points.
class KRXListItemLockupConfiguration final : public pf::Object {
public:
    double boundingBoxHeight() const { return KRXNormToHeight(_boundingBoxHeight); }
    void setBoundingBoxHeight(double normalized) { _boundingBoxHeight = float(normalized); }
    double contentHeight() const { return KRXNormToHeight(_contentHeight); }
    void setContentHeight(double normalized) { _contentHeight = float(normalized); }
    const pf::Ref<KRXImageConfiguration>& imageConfiguration() const { return _imageConfiguration; }

private:
    ~KRXListItemLockupConfiguration() override = default;

    float _boundingBoxHeight = 0;
    float _contentHeight = 0;
    const pf::Ref<KRXImageConfiguration> _imageConfiguration = pf::make<KRXImageConfiguration>();
};
