/*
 * Draws one menu row from a text control, three icon slots, an optional spinner and a volume
 * slider made of two clipped images between two arrows. Setters only record values and ask for
 * layout; layoutSubcontrols() then places everything from right to left and gives the label what
 * is left. Left and Right keys and the volume manager both end in setSliderValue(), which tells
 * the owner's block. Which accessories a row has is not kept in fields but read back from the
 * identifiers of the icon controls, so image and identifier have to be set and cleared together.
 */
#include "receiver/KRXSliderMenuItemView.h"

#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFLayer.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXAutoScrollingTextControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXResourceImageProxy.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/core/theme/GXColors.h"

#include <algorithm>
#include <cmath>

namespace {

// Lengths of the 1280 x 720 design space.
constexpr float kRowHeight = 52;
// Left edges of the fixed columns. They do not move when an icon is missing, so the labels of all
// rows line up.
constexpr float kKindIconX = 6;
constexpr float kCheckMarkX = 37;
constexpr float kLabelX = 65;
constexpr float kRightMargin = 5;
constexpr float kSliderGap = 2;
constexpr float kLockInset = 15;
constexpr float kSpinnerSize = 39;

pf::IRef<GXImageProxy> resourceImage(const char* name) {
    auto proxy = KRXResourceImageProxy::imageProxyWithImageNameImageType(name, "png");
    proxy->setShouldCacheImage(true);
    return pf::IRef<GXImageProxy>(proxy);
}

// Only the check mark and the lock have a focused variant, which is why the focus handlers redo
// just those two. The spinner is a control of its own and gets no image name.
const char* imageNameForAccessory(int32_t type, bool focused) {
    switch (type) {
    case kKRXSliderAccessorySpeaker: return "OlventSpeaker";
    case kKRXSliderAccessoryTV: return "OlventTV";
    case kKRXSliderAccessoryCheck: return focused ? "SelectedSettingHighlighted" : "SelectedSetting";
    case kKRXSliderAccessoryLock: return focused ? "LockMenuItemIcon_ON" : "LockMenuItemIcon_OFF";
    default: return nullptr;
    }
}

}  // namespace

KRXSliderMenuItemView::KRXSliderMenuItemView() {
    setAcceptsFocus(true);
    _textControl = pf::make<GXAutoScrollingTextControl>();
    _textControl->setCrossfadeEnabled(false);
    _textControl->setAnimateOnEnter(false);
    _textControl->setAutoScrollEnabled(false);
    _leadingImageItem = GXImageControl::imageControl();
    _leftAccessory = GXImageControl::imageControl();
    _rightAccessory = GXImageControl::imageControl();
    _leftArrow = GXImageControl::imageControl();
    _leftArrow->setImageProxy(resourceImage("OlventChevronLeft"));
    _rightArrow = GXImageControl::imageControl();
    _rightArrow->setImageProxy(resourceImage("OlventChevronRight"));
    _sliderGutter = GXImageControl::imageControl();
    _sliderGutter->setImageProxy(resourceImage("OlventVolumeEmpty"));
    // The gutter's image is pinned to the right and the bar's to the left, both clipped. Layout
    // can then narrow either frame and the image is cut rather than squeezed, so the two pieces
    // join into one slider.
    _sliderGutter->layer()->setContentsGravity("right");
    _sliderGutter->layer()->setMasksToBounds(true);
    _sliderBar = GXImageControl::imageControl();
    _sliderBar->setImageProxy(resourceImage("OlventVolumeFull"));
    _sliderBar->layer()->setContentsGravity("left");
    _sliderBar->layer()->setMasksToBounds(true);
    for (auto* control : {&_leadingImageItem, &_leftAccessory, &_rightAccessory, &_leftArrow, &_rightArrow, &_sliderGutter,
                          &_sliderBar})
        addSubview(pf::Ref<GXControl>(*control));
    addSubview(pf::Ref<GXControl>(_textControl));
    // The same layout aid as the other menu rows of internal builds.
    if (GXMenuItem::showsLayoutAid()) setBackgroundColor(pf::Ref<PFColor>(GXColorBlue()));
    // Gives the text control the theme's attributes before a name arrives.
    setText(std::nullopt);
}

KRXSliderMenuItemView::~KRXSliderMenuItemView() {
    // The manager may still have this row as its slider when the row goes away. The entry is
    // cleared only if it is this row, so that another row's registration survives.
    if (auto* manager = KRXMelviraManagerInterface::shared(); manager && manager->onScreenVolumeSlider() == this)
        manager->setOnScreenVolumeSlider(nullptr);
}

void KRXSliderMenuItemView::setText(const std::optional<std::string>& text) {
    _text = text.value_or("");
    _textControl->setTextWithAttributes(_text, GXThemeInfo::sharedTheme()->menuItemTextAttributes());
    setNeedsLayout();
}

void KRXSliderMenuItemView::setShowSlider(bool show) {
    _showSlider = show;
    setNeedsLayout();
}

// The value is a fraction of the bar, 0 to 1, and is stored as given; the key handler clamps
// before it calls. The block also runs for values that come in through setValue(), not just for
// key presses.
void KRXSliderMenuItemView::setSliderValue(float value) {
    _sliderValue = value;
    if (_sliderValueChangedBlock) _sliderValueChangedBlock(value);
    setNeedsLayout();
}

// Dimming also takes the row out of the focus order, so both have to change together.
void KRXSliderMenuItemView::setDimmed(bool dimmed) {
    if (dimmed == _dimmed) return;
    _dimmed = dimmed;
    GXSetLayerDimmed(*layer(), dimmed);
    setAcceptsFocus(!dimmed);
}

// MARK: - Accessories

GXImageControl* KRXSliderMenuItemView::destinationForAccessoryType(int32_t type) const {
    // Speaker and TV share one slot, so adding the one replaces the other. The spinner has no slot
    // and yields null.
    switch (type) {
    case kKRXSliderAccessorySpeaker:
    case kKRXSliderAccessoryTV: return _leadingImageItem.get();
    case kKRXSliderAccessoryCheck: return _leftAccessory.get();
    case kKRXSliderAccessoryLock: return _rightAccessory.get();
    default: return nullptr;
    }
}

// The identifier of a slot is the type's number as text. After a TV icon was added the leading
// slot reads "1", so asking for the speaker, 0, gives false although the slot is filled.
bool KRXSliderMenuItemView::hasAccessoryOfType(int32_t type) const {
    if (type == kKRXSliderAccessorySpinner) return _spinner != nullptr;
    GXImageControl* destination = destinationForAccessoryType(type);
    return destination && destination->identifier() == std::to_string(type);
}

void KRXSliderMenuItemView::addAccessoryOfType(int32_t type) {
    if (hasAccessoryOfType(type)) return;
    if (type == kKRXSliderAccessorySpinner) {
        _spinner = pf::make<GXWaitSpinnerControl>();
        _spinner->setSpins(true);
        addSubview(pf::Ref<GXControl>(_spinner));
    } else if (GXImageControl* destination = destinationForAccessoryType(type)) {
        destination->setIdentifier(std::to_string(type));
        showAccessoryImage(type);
    }
    setNeedsLayout();
}

void KRXSliderMenuItemView::showAccessoryImage(int32_t type) {
    // The types with an image name are exactly those with a slot, so the name test also keeps the
    // slot from being null.
    if (const char* name = imageNameForAccessory(type, isFocused()))
        destinationForAccessoryType(type)->setImageProxy(resourceImage(name));
}

void KRXSliderMenuItemView::prepareForReuse() {
    if (_spinner) {
        _spinner->removeFromSuperview();
        _spinner = nullptr;
    }
    // The identifiers have to go with the images. With an old identifier left behind,
    // addAccessoryOfType() would take the accessory as present and return early, leaving the slot
    // empty.
    for (GXImageControl* accessory : {_leadingImageItem.get(), _leftAccessory.get(), _rightAccessory.get()}) {
        accessory->setImageProxy(nullptr);
        accessory->setIdentifier("");
    }
    setShowSlider(false);
    setText(std::nullopt);
}

// MARK: - Keys and focus

bool KRXSliderMenuItemView::gxEventAction(GXEvent& event) {
    if (GXControl::gxEventAction(event)) return true;
    int32_t action = event.remoteAction();
    // Without a slider, Left and Right are reported as unhandled.
    if (!_showSlider || (action != kGXRemoteRightButton && action != kGXRemoteLeftButton)) return false;
    // Other phases of the key, such as its release, are consumed without moving the volume;
    // otherwise one press could count twice. Holding the key goes on stepping through the repeats.
    if (event.value() != kGXEventValueButtonDown && event.value() != kGXEventValueRepeat) return true;
    float step = action == kGXRemoteRightButton ? kKRXSliderStep : -kKRXSliderStep;
    // From 0.97 a press of Right would give 1.0325, which is cut to 1. Sixteen presses lead from
    // silence to full volume.
    setSliderValue(std::clamp(_sliderValue + step, 0.0f, 1.0f));
    if (GXAXIsScreenReaderEnabled())
        if (GXSayline* sayline = GXSayline::shared()) sayline->speakString(sliderAccessibilityLabel());
    return true;
}

void KRXSliderMenuItemView::controlWasFocused() {
    // The test keeps an icon from appearing in a slot nobody filled; the slots that are filled get
    // the image for the new focus state.
    for (int32_t type : {kKRXSliderAccessoryCheck, kKRXSliderAccessoryLock})
        if (hasAccessoryOfType(type)) showAccessoryImage(type);
    _textControl->setAutoScrollEnabled(true);
}

void KRXSliderMenuItemView::controlWasUnfocused() {
    for (int32_t type : {kKRXSliderAccessoryCheck, kKRXSliderAccessoryLock})
        if (hasAccessoryOfType(type)) showAccessoryImage(type);
    _textControl->setAutoScrollEnabled(false);
    // A row without focus gives up its place as the on-screen slider, but leaves the entry alone
    // if another row has taken it already.
    if (auto* manager = KRXMelviraManagerInterface::shared(); manager && manager->onScreenVolumeSlider() == this)
        manager->setOnScreenVolumeSlider(nullptr);
}

// MARK: - Accessibility

std::string KRXSliderMenuItemView::sliderAccessibilityLabel() const {
    if (!_showSlider) return "";
    // Rounded to whole percent: one step, 0.0625, is spoken as 6 and fifteen steps, 0.9375, as 94.
    return pf::format(GXLocalizedString("volumeSliderLevel"), int(std::lround(_sliderValue * 100)));
}

std::string KRXSliderMenuItemView::accessibilityLabel() const {
    return GXAXJoinLabels(_leadingImageItem->accessibilityLabel(), _text, sliderAccessibilityLabel());
}

std::vector<std::string> KRXSliderMenuItemView::accessibilityTraitsList() const {
    std::vector<std::string> traits{"Button"};
    if (hasAccessoryOfType(kKRXSliderAccessoryCheck)) traits.push_back("Selected");
    if (_showSlider) traits.push_back("Adjustable");
    return traits;
}

// MARK: - Layout

pf::Size KRXSliderMenuItemView::sizeThatFits(pf::Size proposed) const {
    return {proposed.width, std::round(GXScaleHeightToScreen(kRowHeight))};
}

void KRXSliderMenuItemView::layoutSubcontrols() {
    const pf::Rect bounds = this->bounds();
    const double height = bounds.size.height;
    // Puts an image at its own pixel size, centred vertically, with the top edge on a whole pixel.
    auto place = [&](GXImageControl& image, double x) {
        pf::Size size = image.pixelBounds();
        image.setFrame({x, std::round((height - size.height) / 2), size.width, size.height});
        return size.width;
    };
    place(*_leadingImageItem, GXScaleWidthToScreen(kKindIconX));
    place(*_leftAccessory, GXScaleWidthToScreen(kCheckMarkX));
    const double labelX = GXScaleWidthToScreen(kLabelX);
    double right = bounds.size.width - GXScaleWidthToScreen(kRightMargin);
    double labelEnd = right;
    // The variable "right" is a cursor that moves leftwards past the right arrow, the bar and the
    // left arrow. Each part is placed after its own width was subtracted, so the order of these
    // steps is the order on screen.
    if (_showSlider) {
        const double gap = GXScaleWidthToScreen(kSliderGap);
        pf::Size arrow = _rightArrow->pixelBounds();
        right -= arrow.width;
        place(*_rightArrow, right);
        pf::Size bar = _sliderGutter->pixelBounds();
        right -= gap + bar.width;
        // With a bar 200 wide and a value of 0.25, the filled part takes 50 and the gutter starts
        // 50 further right with the remaining 150. The rounding is done once and used for both, so
        // no gap opens between them.
        const double filled = std::round(_sliderValue * bar.width);
        const double barY = std::round((height - bar.height) / 2);
        _sliderBar->setFrame({right, barY, filled, bar.height});
        _sliderGutter->setFrame({right + filled, barY, bar.width - filled, bar.height});
        right -= gap + _leftArrow->pixelBounds().width;
        place(*_leftArrow, right);
        _rightAccessory->setHidden(true);
        labelEnd = right - gap;
    } else {
        // Empty frames make the slider parts vanish while they stay subviews, ready for the next
        // setShowSlider(true).
        for (GXImageControl* part : {_leftArrow.get(), _rightArrow.get(), _sliderBar.get(), _sliderGutter.get()})
            part->setFrame({});
        _rightAccessory->setHidden(false);
        const double inset = GXScaleWidthToScreen(kLockInset);
        // Spinner and lock use the same inset from the right edge, so only one of them is placed,
        // and the spinner comes first.
        if (_spinner) {
            const double side = GXScaleWidthToScreen(kSpinnerSize);
            const double x = right - inset - side;
            _spinner->setFrame({x, std::round((height - side) / 2), side, side});
            labelEnd = x;
        } else if (hasAccessoryOfType(kKRXSliderAccessoryLock)) {
            const double width = _rightAccessory->pixelBounds().width;
            place(*_rightAccessory, right - inset - width);
            labelEnd = right - inset - width;
        }
    }
    // Measured at the width left over, then centred. The frame's width is kept from going below
    // zero when the row is too narrow for its right-hand parts.
    const double textHeight = _textControl->sizeThatFits({labelEnd - labelX, height}).height;
    _textControl->setFrame({labelX, std::round((height - textHeight) / 2), std::max(0.0, labelEnd - labelX), textHeight});
}
