#pragma once

#include "platform/base/Object.h"

class GXImageProxy;

// The conference-room display's settings screen, as the cloud photo screens reach it: the photo
// chosen in the single-photo mode becomes its background picture. That screen sits above the
// photos library and implements this beside its controller base.
class KRXBackgroundPhotoReceiver {
public:
    static constexpr const char* kControllerLabel = "CRDModeController";
    virtual void selectedBackgroundImageProxy(pf::IRef<GXImageProxy> imageProxy) = 0;

protected:
    ~KRXBackgroundPhotoReceiver() = default;
};
