/*
 * Stacks an icon, a text and a translucent box that takes the focus, and presents them as one
 * button. A new text, a new image or a change of focus runs through one refresh, which picks the
 * icon and text strength for the present focus and asks for layout. Measuring and layout use the
 * same scaled margins and the same test for an icon, so they must be changed together. An adapter
 * offers the button to markup documents once the install function has registered it.
 */
#include "photos/GXPhotoBrowserBannerButton.h"

#include "channels/markupapps/KRXAppButtonMakerInterface.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cmath>

namespace {

// Design lengths: the margin above and below the text, the gap between icon and text, the
// margin at either end and the narrowest button.
constexpr float kVerticalMargin = 3;
constexpr float kIconGap = 10;
constexpr float kSideMargin = 20;
constexpr float kMinimumWidth = 60;
// How much of the text shows while the button is not focused.
constexpr double kUnfocusedTextAlpha = 0.5;

// Takes plain controls, so it checks the type each time: a control of another class is reported as
// no button, and a text meant for it is dropped.
class BannerButtonMaker final : public KRXAppButtonMakerInterface {
public:
    pf::Ref<GXControl> makeButton() override { return GXPhotoBrowserBannerButton::button(); }
    bool isButton(const GXControl& control) const override {
        return dynamic_cast<const GXPhotoBrowserBannerButton*>(&control) != nullptr;
    }
    pf::Value defaultTextAttributes() const override { return GXPhotoBrowserBannerButton::defaultTextAttributes(); }
    void setAttributedText(GXControl& button, pf::Ref<pf::AttributedString> text) override {
        if (auto* banner = dynamic_cast<GXPhotoBrowserBannerButton*>(&button)) banner->setAttributedText(std::move(text));
    }
};

}  // namespace

GXPhotoBrowserBannerButton::GXPhotoBrowserBannerButton()
    : _focusControl(GXControl::control()),
      _imageControl(GXImageControl::imageControl()),
      _textControl(GXTextControl::textControl()) {
    addSubview(_imageControl);
    addSubview(_textControl);
    // Last, so that the faint box lies over the text and icon.
    _focusControl->setAcceptsFocus(true);
    _focusControl->setBackgroundColor(PFColor::colorWithRGBA(0.68, 0.68, 0.68, 0.145));
    addSubview(_focusControl);
    setDefaultFocus(_focusControl.get());
    setAcceptsFocus(true);
    // Neither image is set yet, so this leaves the icon empty and gives the text its first alpha.
    _updateContents();
}

GXPhotoBrowserBannerButton::~GXPhotoBrowserBannerButton() = default;

// Built on the first call and then kept, so later calls return the same attributes without asking
// the theme again.
pf::Value GXPhotoBrowserBannerButton::defaultTextAttributes() {
    static const pf::Value attributes = GXTextAttributesForFontStyle(18, 1, nullptr, 0, 3);
    return attributes;
}

pf::Ref<GXPhotoBrowserBannerButton> GXPhotoBrowserBannerButton::button() {
    return pf::make<GXPhotoBrowserBannerButton>();
}

pf::Ref<GXPhotoBrowserBannerButton> GXPhotoBrowserBannerButton::_buttonWithTextKey(const std::string& key) {
    auto made = button();
    made->setText(GXLocalizedString(key));
    return made;
}

pf::Ref<GXPhotoBrowserBannerButton> GXPhotoBrowserBannerButton::slideshowButton() {
    return _buttonWithTextKey("Slideshow");
}

pf::Ref<GXPhotoBrowserBannerButton> GXPhotoBrowserBannerButton::saveSearchButton() {
    return _buttonWithTextKey("SaveSearch");
}

pf::Ref<GXPhotoBrowserBannerButton> GXPhotoBrowserBannerButton::removeSavedSearchButton() {
    return _buttonWithTextKey("RemoveSearch");
}

void GXPhotoBrowserBannerButton::setText(const std::string& text) {
    _textControl->setTextWithAttributes(text, defaultTextAttributes());
    _updateContents();
}

void GXPhotoBrowserBannerButton::setAttributedText(pf::Ref<pf::AttributedString> text) {
    _textControl->setAttributedString(std::move(text));
    _updateContents();
}

std::string GXPhotoBrowserBannerButton::text() const { return _textControl->text(); }

// The two images are independent. With only one of them set, the icon comes and goes with the
// focus, and the text moves with it.
void GXPhotoBrowserBannerButton::setFocusedImage(pf::Ref<KRXImage> image) {
    _focusedImage = std::move(image);
    _updateContents();
}

void GXPhotoBrowserBannerButton::setUnFocusedImage(pf::Ref<KRXImage> image) {
    _unFocusedImage = std::move(image);
    _updateContents();
}

void GXPhotoBrowserBannerButton::controlWasFocused() {
    GXControl::controlWasFocused();
    _updateContents();
}

void GXPhotoBrowserBannerButton::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    _updateContents();
}

// A null image for the present state clears the icon, and _hasImage() then leaves its space out of
// measuring and layout. That is why each refresh has to ask for layout.
void GXPhotoBrowserBannerButton::_updateContents() {
    const bool focused = isFocused();
    _imageControl->setImage(focused ? _focusedImage : _unFocusedImage);
    _textControl->setAlpha(focused ? 1.0 : kUnfocusedTextAlpha);
    setNeedsLayout();
}

bool GXPhotoBrowserBannerButton::_hasImage() const { return _imageControl->image() != nullptr; }

// At a scale of 1, a text of 100 by 20 with an icon 24 wide gives 40 + 100 + 10 + 24 = 174 wide
// and 20 + 6 = 26 high. A text 10 wide without an icon would give 50 and is raised to 60. The
// icon's height does not count.
pf::Size GXPhotoBrowserBannerButton::sizeThatFits(pf::Size proposed) const {
    const pf::Size textSize = _textControl->sizeThatFits(proposed);
    double width = 2 * GXScaleWidthToScreen(kSideMargin) + textSize.width;
    if (_hasImage()) width += GXScaleWidthToScreen(kIconGap) + _imageControl->pixelBounds().width;
    return {std::max<double>(width, GXScaleWidthToScreen(kMinimumWidth)),
            textSize.height + 2 * GXScaleHeightToScreen(kVerticalMargin)};
}

void GXPhotoBrowserBannerButton::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0) return;
    const double side = GXScaleWidthToScreen(kSideMargin);
    const double gap = GXScaleWidthToScreen(kIconGap);
    double textRoom = size.width - 2 * side;
    double textX = 0;
    const bool image = _hasImage();
    if (image) {
        const pf::Size imageSize = _imageControl->pixelBounds();
        // Puts 0.6 of the spare height before the icon, not half: 20 spare gives 12, where
        // centring would give 10.
        _imageControl->setFrame({side, std::floor((size.height - imageSize.height) * 0.6), imageSize.width, imageSize.height});
        textRoom -= imageSize.width + gap;
        textX = side + imageSize.width + gap;
    }
    // The room is held at zero or more, so a button narrower than its margins does not ask for a
    // negative size.
    const pf::Size textSize =
        _textControl->sizeThatFits({std::max(0.0, textRoom), std::max(0.0, size.height - 2 * GXScaleHeightToScreen(kVerticalMargin))});
    // Without an icon the text is centred in the whole width; with one it keeps its place right
    // after the gap.
    if (!image) textX = std::floor((size.width - textSize.width) / 2);
    _textControl->setFrame({textX, std::floor((size.height - textSize.height) / 2), textSize.width, textSize.height});
    _focusControl->setFrame({0, 0, size.width, size.height});
}

// The maker is static because its plain address is handed over and must stay valid. Calling this
// again registers the same object.
void GXInstallPhotoBrowserBannerButtonMaker() {
    static BannerButtonMaker maker;
    KRXAppButtonMakerInterface::setShared(&maker);
}
