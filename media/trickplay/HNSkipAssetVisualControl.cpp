/*
 * Shows one trick-play picture in a centred image control. A new picture is cross-faded over the
 * theme's duration, while layout changes apply at once. The picture's frame is a fixed share of
 * the control unless a debug preference lets it fill the whole area.
 */
#include "media/trickplay/HNSkipAssetVisualControl.h"

#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "platform/graphics/Transaction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

namespace {
constexpr int kContentModeScaleAspectFit = 1;
}

HNSkipAssetVisualControl::HNSkipAssetVisualControl() : _imageControl(GXImageControl::imageControl()) {
    _imageControl->setContentMode(kContentModeScaleAspectFit);
    addSubview(_imageControl);
}

KRXImage* HNSkipAssetVisualControl::image() const { return _imageControl->image(); }

void HNSkipAssetVisualControl::setImage(pf::Ref<KRXImage> image) {
    // Compared by identity: setting the same object again starts no new fade.
    if (image.get() == _imageControl->image()) return;
    auto fade = pf::TransitionAnimation::animation();
    fade->setType("fade");
    fade->setDuration(GXThemeInfo::sharedTheme()->trickPlayFrameTransitionDuration());
    _imageControl->layer()->addAnimationForKey(fade, "contents");
    _imageControl->setImage(std::move(image));
}

void HNSkipAssetVisualControl::layoutSubcontrols() {
    pf::Transaction::begin();
    // Without this the frame change could animate by itself and the picture would drift into
    // place.
    pf::Transaction::setDisableActions(true);
    pf::Rect area = bounds();
    if (!sharedDorvanePreferences()->boolForKeyDefaultValue("DEBUGTrickPlayFrameSizeIsFullScreen", false)) {
        // Rounded down to whole units: a 1920 by 1080 area at the origin gives a 1115 by 627
        // picture at (402, 226).
        double width = std::floor(area.size.width * kFrameScale), height = std::floor(area.size.height * kFrameScale);
        area = pf::Rect{{std::floor(area.origin.x + (area.size.width - width) / 2),
                         std::floor(area.origin.y + (area.size.height - height) / 2)},
                        {width, height}};
    }
    _imageControl->setFrame(area);
    pf::Transaction::commit();
}
