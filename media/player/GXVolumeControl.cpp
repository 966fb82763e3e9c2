/*
 * Shows a volume as a percentage bar over a speaker picture. The bar's percentage is the one place
 * the volume is kept: setVolume compares the old percentage with the new volume to decide on a
 * picture swap, then overwrites it, and volume() reads it back.
 */
#include "media/player/GXVolumeControl.h"

#include "platform/foundation/Bundle.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPercentageIndicatorLayer.h"
#include "ui/core/foundation/BundleGXAdditions.h"

#include <cmath>

namespace {

constexpr int kSegments = 16;

std::string picture(const char* name) { return pathForImageOfType(*primaryResourceBundle(), name, "png"); }

pf::Ref<GXImageControl> speaker(const char* name, const char* image) {
    auto control = pf::make<GXImageControl>();
    control->setName(name);
    control->setImage(KRXImage::imageWithPath(picture(image)));
    return control;
}

}  // namespace

GXVolumeControl::GXVolumeControl()
    : _percentageIndicatorLayer(pf::make<GXPercentageIndicatorLayer>(
          picture("VolumeON"), picture("VolumeOFF"), picture("VolumeON"), picture("VolumeOFF"), picture("VolumeON"),
          picture("VolumeOFF"))),
      _speakerOnLayer(speaker("speaker_ON", "VolumeBackgroundON")),
      _speakerOffLayer(speaker("speaker_OFF", "VolumeBackgroundOFF")) {
    _percentageIndicatorLayer->setName("volume_percentage");
    _percentageIndicatorLayer->setNumSegments(kSegments);
    // The picture goes in before the bar so that it lies underneath; setVolume inserts its
    // replacement at index 0 for the same reason.
    addSubview(_speakerOffLayer);
    addSubview(_percentageIndicatorLayer);
}

GXVolumeControl::~GXVolumeControl() = default;

void GXVolumeControl::layoutSubcontrols() {
    // Single precision, as the overlay's pictures were laid out.
    const float w = float(bounds().size.width);
    const float h = float(bounds().size.height);
    // For bounds of 205 by 205 the bar is ceil(117.26) = 118 wide, starts at x = ceil(43.5) = 44
    // and y = ceil(34.85) = 35, and is ceil(20.5) = 21 high. Its height derives from the width of
    // the bounds.
    const float width = std::ceil(0.572f * w);
    _percentageIndicatorLayer->setFrame(
        {std::ceil((w - width) * 0.5f), std::ceil(0.17f * h), width, std::ceil(0.1f * w)});
    // Both pictures get a frame although one of them is outside the view tree, so a swap needs no
    // new layout.
    _speakerOnLayer->setFrame({0, 0, w, h});
    _speakerOffLayer->setFrame({0, 0, w, h});
}

void GXVolumeControl::setVolume(float volume) {
    // Has to be read before the bar is updated, or the crossing of 0 could not be seen. Going from
    // 0 to 0.5 swaps in the "on" picture; 0.5 to 0.25 swaps nothing.
    const float shown = _percentageIndicatorLayer->percentage();
    if (shown == 0 && volume > 0) {
        _speakerOffLayer->removeFromSuperview();
        insertSubviewAtIndex(_speakerOnLayer, 0);
    } else if (shown > 0 && volume == 0) {
        _speakerOnLayer->removeFromSuperview();
        insertSubviewAtIndex(_speakerOffLayer, 0);
    }
    _percentageIndicatorLayer->setPercentage(volume * 100.0f);
}

float GXVolumeControl::volume() const { return _percentageIndicatorLayer->percentage() / 100.0f; }
