#include "channels/script/KRXJSImageView.h"

#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"

pf::Ref<GXControl> KRXJSImageView::makeControl() {
    auto control = pf::make<GXAsyncImageControl>();
    control->setLoadImageOnActivation(true);
    return control;
}
