#include "ui/controls/GXTrackInfoLayer.h"

#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFirstLinePointSize = 24;
constexpr float kLinePointSize = 18;
constexpr double kMargin = 0.06;  // of the height, around the picture and between it and the text

}  // namespace

GXTrackInfoLayer::GXTrackInfoLayer() : _imageControl(pf::make<GXImageControl>()) {
    _imageControl->setName("TrackInfoImage");
    addSubview(_imageControl);
}

GXTrackInfoLayer::~GXTrackInfoLayer() = default;

void GXTrackInfoLayer::setLinesWithImage(const std::vector<std::string>& lines, pf::Ref<KRXImage> image) {
    _lines.assign(lines.begin(), lines.begin() + std::min(lines.size(), kMaximumLines));
    for (const pf::Ref<GXTextControl>& control : _lineControls) control->removeFromSuperview();
    _lineControls.clear();
    for (size_t i = 0; i < _lines.size(); ++i) {
        auto text = pf::make<GXTextControl>();
        const float size = i == 0 ? kFirstLinePointSize : kLinePointSize;
        text->setTextWithAttributes(_lines[i], GXTextAttributesForFontStyle(size, i == 0 ? 1 : 0, nullptr, 0, 3));
        addSubview(text);
        _lineControls.push_back(text);
    }
    setImage(std::move(image));
    setNeedsLayout();
}

void GXTrackInfoLayer::setImage(pf::Ref<KRXImage> image) {
    _imageControl->setImage(std::move(image));
    setNeedsLayout();
}

KRXImage* GXTrackInfoLayer::image() const { return _imageControl->image(); }

void GXTrackInfoLayer::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    const double margin = std::floor(size.height * kMargin);
    const double side = std::max(0.0, size.height - 2 * margin);
    _imageControl->setFrame({margin, margin, side, side});
    const double textX = margin + side + margin;
    const double textWidth = std::max(0.0, size.width - textX - margin);
    // Lines from the top down (y grows upwards).
    double top = size.height - margin;
    for (const pf::Ref<GXTextControl>& text : _lineControls) {
        pf::Size fitted = text->renderedSizeWithMaxSize({textWidth, size.height});
        top -= fitted.height;
        text->setFrame({textX, std::floor(top), std::min(fitted.width, textWidth), fitted.height});
    }
}

std::string GXTrackInfoLayer::accessibilityLabel() const { return GXAXJoinLabels(_lines); }
