#include "ui/textentry/GXTextFieldBackgroundLayer.h"

#include "platform/foundation/Bundle.h"
#include "ui/core/foundation/BundleGXAdditions.h"

GXTextFieldBackgroundLayer::GXTextFieldBackgroundLayer() {
    pf::Ref<pf::Bundle> bundle = primaryResourceBundle();
    setLeftFileCenterFileRightFile(pathForImageOfType(*bundle, "TextFieldBackground_Left", "png"),
                                   pathForImageOfType(*bundle, "TextFieldBackground_Center", "png"),
                                   pathForImageOfType(*bundle, "TextFieldBackground_Right", "png"));
}

GXTextFieldBackgroundLayer::~GXTextFieldBackgroundLayer() = default;
