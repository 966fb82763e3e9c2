/*
 * Places a title and a picture in a focusable tile and sizes both from the tile's bounds at layout
 * time. The setters pass their value to the matching child and ask for layout, since the layout
 * pass reads the title to decide whether the tile shows anything.
 */
#include "ui/controls/GXImageWithHeaderControl.h"

#include "platform/services/KRXImage.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

GXImageWithHeaderControl::GXImageWithHeaderControl()
    : _header(pf::make<GXHeaderControl>()), _image(GXImageControl::imageControl()) {
    setAcceptsFocus(true);
    addSubview(_header);
    _image->setContentMode(1);
    addSubview(_image);
}

GXImageWithHeaderControl::~GXImageWithHeaderControl() = default;

pf::Ref<GXImageWithHeaderControl> GXImageWithHeaderControl::controlWithTitleAndImage(
    const std::string& title, pf::Ref<KRXImage> image) {
    auto control = pf::make<GXImageWithHeaderControl>();
    control->setTitle(title);
    control->setImage(std::move(image));
    return control;
}

void GXImageWithHeaderControl::setTitle(const std::string& title) {
    pf::Value attributes = GXThemeInfo::sharedTheme()->menuTitleTextAttributes();
    _header->setTitleWithAttributes(&title, &attributes);
    setNeedsLayout();
}

void GXImageWithHeaderControl::setImage(pf::Ref<KRXImage> image) {
    _image->setImage(std::move(image));
    setNeedsLayout();
}

void GXImageWithHeaderControl::layoutSubcontrols() {
    // Without a title both parts get an empty frame, so a picture given first stays out of sight
    // until a title is set.
    if (_header->title().empty()) {
        _header->setFrame({});
        _image->setFrame({});
        return;
    }
    // With y growing upwards, a 400 by 300 tile puts the header at {20, 255, 360, 30} and the
    // image at {30, 27, 340, 213}; the image ends at 240, 15 below the header.
    const double W = bounds().size.width, H = bounds().size.height;
    double h = std::ceil(0.1 * H), w = std::ceil(0.9 * W);
    _header->setFrame({std::ceil((W - w) * 0.5), std::ceil(0.9 * H - h * 0.5), w, h});
    w = std::ceil(0.85 * W);
    h = std::ceil(0.71 * H);
    _image->setFrame({std::ceil((W - w) * 0.5), std::ceil(0.8 * H - h), w, h});
}

std::string GXImageWithHeaderControl::accessibilityLabel() const {
    return _header->accessibilityLabel();
}

std::string GXImageWithHeaderControl::accessibilityScreenContent() const {
    return _image->accessibilityLabel();
}
