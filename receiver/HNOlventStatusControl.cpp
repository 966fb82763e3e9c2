/*
 * Shows a sender's message through one info layer that fills the control. The lines, the picture
 * and the spoken label live in that layer and not here, so the getters read back what it holds.
 */
#include "receiver/HNOlventStatusControl.h"

#include "platform/services/KRXImage.h"
#include "ui/controls/GXTrackInfoLayer.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {
// Follows the control's width and height.
constexpr uint32_t kFlexibleWidthAndHeight = 18;
}  // namespace

HNOlventStatusControl::HNOlventStatusControl() : _infoLayer(pf::make<GXTrackInfoLayer>()) {
    _infoLayer->setAutoresizingMask(kFlexibleWidthAndHeight);
    addSubview(_infoLayer);
}

HNOlventStatusControl::~HNOlventStatusControl() = default;

void HNOlventStatusControl::setLinesWithImage(const std::vector<std::string>& lines, pf::Ref<KRXImage> image) {
    // The picture is chosen before the hand-over, so the layer is given the receiver's icon in
    // place of a null image.
    if (!image) image = imageFromPrimaryBundle("OlventIcon", "png");
    _infoLayer->setLinesWithImage(lines, std::move(image));
}

const std::vector<std::string>& HNOlventStatusControl::lines() const { return _infoLayer->lines(); }

KRXImage* HNOlventStatusControl::image() const { return _infoLayer->image(); }

std::string HNOlventStatusControl::accessibilityLabel() const { return _infoLayer->accessibilityLabel(); }
