#include "ui/lists/GXMetadataTitleControl.h"

#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/accessibility/GXAXJoinLabels.h"

GXMetadataTitleControl::GXMetadataTitleControl() = default;
GXMetadataTitleControl::~GXMetadataTitleControl() = default;

void GXMetadataTitleControl::setTitleColor(pf::Ref<PFColor> color) { _titleColor = std::move(color); }
void GXMetadataTitleControl::setLeftImage(pf::Ref<KRXImage> image) { _leftImage = std::move(image); }
void GXMetadataTitleControl::setRightImage(pf::Ref<KRXImage> image) { _rightImage = std::move(image); }
void GXMetadataTitleControl::setRightImage2(pf::Ref<KRXImage> image) {
    _rightImage2 = std::move(image);
}

pf::Size GXMetadataTitleControl::sizeThatFits(pf::Size proposed) const {
    (void)proposed;
    return _renderedSize;
}

std::string GXMetadataTitleControl::accessibilityLabel() const {
    return GXAXJoinLabels(_title, _titleSubtext, _rating);
}
