/*
 * Places and paints one list row: up to three stacked text lines, a right-justified text, a
 * thumbnail or large left icon, an ordinal column and accessory images chosen by integer type.
 * Setters change fields and child controls; drawPass turns that state into geometry, once without
 * a context from layoutSubcontrols to place the children and again with one from drawRect to
 * paint. Its steps run in a fixed order, because each narrows the widths the next ones use. Image
 * and display info loads start on activation or when scrolling ends, and deactivation cancels
 * them.
 */
#include "ui/lists/GXMenuItem.h"

#include "media/images/GXImageProxy.h"
#include "media/images/KRXImageTinting.h"
#include "platform/base/Format.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "platform/services/KRXPreferences.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controls/KRXProgressBarView.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXDisplayInfoLoader.h"
#include "ui/widgets/KRXRoundProgressView.h"

#include <algorithm>
#include <cmath>

namespace {

// Candidate lists: each is searched in order for the first type present with an image.
constexpr int32_t kRightIconTypes[] = {1, 2, 3, 4, 5, 10, 9, 12, 13};
constexpr int32_t kRightIconTypesWithOrdinal[] = {1, 2, 3, 4, 5, 9, 12, 13};
constexpr int32_t kLargeLeftImageTypes[] = {24, 25, 26, 27, 28, 29, 31, 30, 32};
constexpr int32_t kOrdinalTypes[] = {15, 10, 17};
constexpr int32_t kUpperRightTypes[] = {14, 16, 15, 18};
// Leaves out 15, which kOrdinalTypes offers to the ordinal column, so the same image does not
// appear twice in one row.
constexpr int32_t kUpperRightTypesWithOrdinal[] = {14, 16, 18};
constexpr int32_t kDotTypes[] = {19, 20};
constexpr int32_t kCheckMarkTypes[] = {21, 22};

constexpr const char* kFlipAnimationKey = "transition";
constexpr const char* kFadeOutKey = "fadeOut";

// The right offset of an accessory, in design widths (0 for most).
float rightOffsetForType(int32_t type) {
    // drawPass takes the offset off the right margin, so a larger value moves the icon nearer the
    // row's edge: type 1 with the default margin of 25 ends 25 - 8 = 17 design units from it.
    switch (type) {
        case 1: return 8;
        case 2: return 7;
        case 3: return 4;
        case 4: return 7;
        case 13: return 7;
        case 14: return 1;
        default: return 0;
    }
}

pf::Ref<KRXImage> named(const char* plain, const char* highlighted, bool lit) {
    return GXMenuItem::_imageWithName(lit ? highlighted : plain);
}

// The label is stored on the image so that accessibilityLabel can read it back through
// _upperRightImages. A null image passes through unchanged.
pf::Ref<KRXImage> withSpokenLabel(pf::Ref<KRXImage> image, const char* key) {
    if (image) image->setAccessibilityLabel(GXLocalizedStringManager::accessibilityLocalizedStringForKey(key));
    return image;
}

// `lit` picks the highlighted variant where a type has two; several types ignore it. A null result
// sends _firstAccessoryFromAccessories on to its next candidate, so a type without an image does
// not block the ones after it.
pf::Ref<KRXImage> imageForType(int32_t type, bool lit) {
    auto theme = GXThemeInfo::sharedTheme();
    switch (type) {
        case 1: return lit ? theme->highlightedMenuArrowImage() : theme->menuArrowImage();
        case 2: return lit ? theme->highlightedShuffleImage() : theme->shuffleImage();
        case 3: return lit ? theme->highlightedRefreshIcon() : theme->refreshIcon();
        case 4: return lit ? theme->highlightedSyncLinkImage() : theme->syncLinkImage();
        case 5: return named("LockMenuItemIcon_OFF", "LockMenuItemIcon_ON", lit);
        case 9: return theme->downloadButtonImage();
        case 10: return lit ? theme->highlightedVideoItemImage() : theme->videoItemImage();
        case 12: return GXMenuItem::_imageWithName("MerrowIcon");
        case 13: return theme->highlightedDragBarImage();
        case 14: return withSpokenLabel(named("HDBadge_OFF", "HDBadge_ON", lit), "hdContent");
        case 15: return lit ? theme->highlightedDigitalExtrasImage() : theme->digitalExtrasImage();
        case 16: return lit ? theme->highlightedCurrentlyPlayingImage() : theme->currentlyPlayingImage();
        case 17: return named("DigitalBooklet_MenuIcon_OFF", "DigitalBooklet_MenuIcon_ON", lit);
        case 18: return withSpokenLabel(named("Cloud_OFF", "Cloud_ON", lit), "parvelContent");
        case 19: return theme->unplayedVideoImage();
        case 20: return theme->partiallyplayedVideoImage();
        case 21: return lit ? theme->highlightedSelectedSettingImage() : theme->selectedSettingImage();
        case 22: return lit ? theme->highlightedSelectedRightCheckMark() : theme->selectedRightCheckMark();
        case 23: return theme->highlightedStarImage();
        case 24: return theme->purchasedPlaylistIcon();
        case 25: return theme->smartPlaylistIcon();
        case 26: return theme->playlistIcon();
        case 27: return GXMenuItem::_imageWithName("MerrowIcon");
        case 28: return theme->folderIcon();
        case 29: return GXMenuItem::_imageWithName("PhotosIcon_WithNOReflection");
        case 30: return GXMenuItem::_imageWithName("EventsIcon_WithNOReflection");
        case 31: return GXMenuItem::_imageWithName("FacesIcon_WithNOReflection");
        case 32: return GXMenuItem::_imageWithName("RadioMenuItemIcon");
        default: return nullptr;  // 6, 7, 8 and 11 have controls or nothing; others are unknown
    }
}

// A null string and one of length zero count alike, so an empty detail text takes no line in the
// layout and does not raise the row's height.
bool nonEmpty(const pf::AttributedString* string) { return string && string->length() > 0; }

// An absent text gives a null string and an empty text gives one of length zero; nonEmpty treats
// both as nothing to show.
pf::Ref<pf::AttributedString> attributed(const std::optional<std::string>& text, const pf::Value& attributes) {
    if (!text) return nullptr;
    return pf::AttributedString::withString(*text, attributes);
}

pf::Size pixelSize(const KRXImage* image) { return image ? image->pixelBounds().size : pf::Size(); }

// The smallest rectangle holding both: y 13 with height 20 and y 33 with height 28 give y 13 and
// height 48. drawPass uses it to measure the main and detail lines as one block.
pf::Rect unionRect(const pf::Rect& a, const pf::Rect& b) {
    double x0 = std::min(a.origin.x, b.origin.x), y0 = std::min(a.origin.y, b.origin.y);
    double x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    double y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return pf::Rect(x0, y0, x1 - x0, y1 - y0);
}

// A length of the 1920 x 1080 design on the current screen.
double normalisedWidth(double v) { return KRXNormToWidth(KRXNormFromWidth(v, 2)); }
double normalisedHeight(double v) { return KRXNormToHeight(KRXNormFromHeight(v, 2)); }

// Tinting composites over what lies under the icon, so it is kept to the icon's rectangle.
void drawIcon(const KRXImage& image, pf::GraphicsContext& context, const pf::Rect& rect, const PFColor* tint) {
    // The save and restore pair ends the clip here; otherwise it would also cut whatever the same
    // pass draws later.
    context.saveGState();
    context.clipToRect(rect);
    drawTintedImageInContextRectTintColor(image, context, rect, tint);
    context.restoreGState();
}

}  // namespace

// The preference is looked up on internal builds only, and a null preference domain counts as off.
// drawPass asks again on each painting pass.
bool GXMenuItem::showsLayoutAid() {
    if (!KRXDevice::runningAnInternalBuild()) return false;
    auto prefs = KRXPreferences::preferencesForDomain("com.zelto.dorvane");
    return prefs && prefs->boolForKeyDefaultValue("NewUIColorMenuItems", false);
}

// Built on first use and then kept for the life of the process, through a pointer that is not
// deleted, so no destructor runs at exit. It styles the main line of a two-line row in place of
// the theme's attributes.
const pf::Value& GXMenuItem::_textAttributes() {
    static const pf::Value* kept = new pf::Value(GXTextAttributesForFontStyle(24, 0, nullptr, 0, 3));
    return *kept;
}

// The defaults are design lengths scaled to the screen here. The metric setters store their value
// as given, so they expect lengths that are already scaled.
GXMenuItem::GXMenuItem()
    : _imageInset(GXScaleHeightToScreen(5)),
      _textPadding(GXScaleHeightToScreen(12)),
      _leftMargin(GXScaleWidthToScreen(28)),
      _rightMargin(GXScaleWidthToScreen(25)) {
    setAcceptsFocus(true);
    setContentMode(3);
}

GXMenuItem::~GXMenuItem() = default;

pf::Ref<GXMenuItem> GXMenuItem::control() { return pf::make<GXMenuItem>(); }

std::string GXMenuItem::description() const {
    return pf::format("%@ %@", GXControl::description(), text());
}

// Texts.

std::string GXMenuItem::text() const { return _text ? _text->string() : std::string(); }

// The attributes at index 0 stand for the whole text; without a text the result is a null value.
pf::Value GXMenuItem::textAttributes() const { return _text ? _text->attributesAtIndex(0) : pf::Value(); }

void GXMenuItem::setText(std::optional<std::string> text) { setTextWithAttributes(std::move(text), pf::Value()); }

// Null attributes let the row choose: the two-line style when a detail text is present, the
// theme's otherwise. The flag remembers that choice, and setDetailedTextWithAttributes and
// setForcedHeight restyle the text only while it is set.
void GXMenuItem::setTextWithAttributes(std::optional<std::string> text, pf::Value attributes) {
    _usingDefaultTextAttributes = attributes.isNull();
    if (_usingDefaultTextAttributes)
        attributes = nonEmpty(_detailedText.get()) ? _textAttributes()
                                                   : GXThemeInfo::sharedTheme()->menuItemTextAttributes();
    _text = attributed(text, attributes);
    // A marquee already on screen holds a string of its own, so it gets the new one here without
    // waiting for the next pass.
    if (_scrollingTextControl) _scrollingTextControl->setAttributedString(_text);
    setNeedsDisplay();
}

// Counts as explicit styling: with the flag cleared, a later detail text or forced height does not
// replace the caller's attributes.
void GXMenuItem::setAttributedText(pf::Ref<pf::AttributedString> text) {
    _text = std::move(text);
    _usingDefaultTextAttributes = false;
    setNeedsDisplay();
}

// mainTextIsCentered recognises text carrying this alignment, and _progressFrame then puts a round
// progress view at the left of the row, not the right.
pf::Value GXMenuItem::centeredTextAttributes() const {
    pf::Value attributes = GXThemeInfo::sharedTheme()->menuItemTextAttributes();
    attributes.setObjectForKey(pf::Value(kGXStoredTextAlignmentCenter), GXTextAlignmentKey);
    return attributes;
}

pf::Value GXMenuItem::centeredDetailedTextAttributes() {
    return GXTextAttributesForFontStyle(19, 0, GXColorGray40(), 2, 3);
}

std::string GXMenuItem::detailedText() const { return _detailedText ? _detailedText->string() : std::string(); }

void GXMenuItem::setDetailedText(std::optional<std::string> text) {
    setDetailedTextWithAttributes(std::move(text), pf::Value());
}

// The main text is restyled before the detail is stored, from the argument and not from the old
// detail. Example: setText, then a detail of "A", gives the two-line style and clears the flag; an
// empty detail after that leaves the main text in the two-line style.
void GXMenuItem::setDetailedTextWithAttributes(std::optional<std::string> text, pf::Value attributes) {
    auto theme = GXThemeInfo::sharedTheme();
    if (_usingDefaultTextAttributes && _text) {
        // Explicit from here on: a later change of the detail no longer restyles the text.
        bool twoLines = text && !text->empty();
        setTextWithAttributes(this->text(), twoLines ? _textAttributes() : theme->menuItemTextAttributes());
    }
    if (attributes.isNull()) attributes = theme->menuItemDetailedTextAttributes();
    _detailedText = attributed(text, attributes);
    setNeedsDisplay();
}

// Leaves the main text's style alone, unlike setDetailedText, which may restyle it.
void GXMenuItem::setDetailedAttributedText(pf::Ref<pf::AttributedString> text) {
    _detailedText = std::move(text);
    setNeedsDisplay();
}

std::string GXMenuItem::extraDetailedText() const {
    return _extraDetailText ? _extraDetailText->string() : std::string();
}

void GXMenuItem::setExtraDetailedText(std::optional<std::string> text) {
    setExtraDetailedTextWithAttributes(std::move(text), pf::Value());
}

// Falls back on the same theme attributes as the detail text. It neither restyles the main text
// nor counts in the row's natural height.
void GXMenuItem::setExtraDetailedTextWithAttributes(std::optional<std::string> text, pf::Value attributes) {
    if (attributes.isNull()) attributes = GXThemeInfo::sharedTheme()->menuItemDetailedTextAttributes();
    _extraDetailText = attributed(text, attributes);
    setNeedsDisplay();
}

std::string GXMenuItem::rightJustifiedText() const {
    return _rightJustifiedText ? _rightJustifiedText->string() : std::string();
}

void GXMenuItem::setRightJustifiedText(std::optional<std::string> text) {
    setRightJustifiedTextWithAttributes(std::move(text), pf::Value());
}

void GXMenuItem::setRightJustifiedTextWithAttributes(std::optional<std::string> text, pf::Value attributes) {
    if (attributes.isNull()) attributes = GXThemeInfo::sharedTheme()->menuItemRightTextAttributes();
    _rightJustifiedText = attributed(text, attributes);
    setNeedsDisplay();
}

void GXMenuItem::setRightJustifiedAttributedText(pf::Ref<pf::AttributedString> text) {
    _rightJustifiedText = std::move(text);
    setNeedsDisplay();
}

// An override that has been set wins, even an empty one; the main text serves only while there is
// none.
std::string GXMenuItem::accessibilityText() const { return _accessibilityText ? *_accessibilityText : text(); }

// The thumbnail.

void GXMenuItem::makeImageControl(bool loadOnActivation, bool cropAndFill) {
    // The image sits in a container of its own, so that a flip can swap it for the progress view
    // without moving the rest of the row. Callers check first that no image control exists,
    // because both fields are overwritten here without detaching what they held.
    _imageControl = pf::make<GXAsyncImageControl>();
    _imageControl->setLoadImageOnActivation(loadOnActivation);
    _imageControl->setCropAndFill(cropAndFill);
    _flipContainer = GXControl::control();
    _flipContainer->addSubview(_imageControl);
    addSubview(_flipContainer);
}

// Both fields are set and cleared together. drawPass relies on that: it tests _imageControl and
// then uses _flipContainer without a check.
void GXMenuItem::removeImageControl() {
    if (_flipContainer) _flipContainer->removeFromSuperview();
    if (_imageControl) _imageControl->removeFromSuperview();
    _flipContainer = nullptr;
    _imageControl = nullptr;
}

// A null image removes the whole thumbnail, which gives its room back to the text; with no
// thumbnail present it creates nothing. A control made here loads on activation.
void GXMenuItem::setImage(pf::Ref<KRXImage> image) {
    if (_imageControl) {
        if (image)
            _imageControl->setImage(std::move(image));
        else
            removeImageControl();
    } else if (image) {
        makeImageControl(true, true);
        _imageControl->setImage(std::move(image));
    }
    setNeedsLayout();
}

KRXImage* GXMenuItem::image() const { return _imageControl ? _imageControl->image() : nullptr; }

// An existing control keeps its crop setting; `cropAndFill` is used when the control is made here.
// A null proxy removes the thumbnail, as a null image does in setImage.
void GXMenuItem::setImageProxyShouldCropAndFill(pf::IRef<GXImageProxy> proxy, bool cropAndFill) {
    if (_imageControl) {
        if (proxy)
            _imageControl->setImageProxy(std::move(proxy));
        else
            removeImageControl();
    } else if (proxy) {
        // The row loads it itself, and not while the list scrolls held.
        makeImageControl(false, cropAndFill);
        _imageControl->setImageProxy(std::move(proxy));
    }
    setNeedsLayout();
}

pf::IRef<GXImageProxy> GXMenuItem::imageProxy() const {
    return _imageControl ? _imageControl->imageProxy() : pf::IRef<GXImageProxy>();
}

// Null is handed on to an existing control and does not remove it, unlike in setImage.
void GXMenuItem::setDefaultImage(pf::Ref<KRXImage> image) {
    if (_imageControl) {
        _imageControl->setDefaultImage(std::move(image));
    } else if (image) {
        makeImageControl(true, true);
        _imageControl->setDefaultImage(std::move(image));
    }
    setNeedsLayout();
}

// Makes the thumbnail control when there is none, so that the mode has a place to be kept. From
// then on the row sets aside room for an image, even before one is given.
void GXMenuItem::setDefaultImageContentMode(int mode) {
    if (!_imageControl) makeImageControl(true, true);
    _imageControl->setDefaultImageContentMode(mode);
}

int GXMenuItem::defaultImageContentMode() const {
    return _imageControl ? _imageControl->defaultImageContentMode() : 0;
}

void GXMenuItem::setImageShouldCropAndFill(bool cropAndFill) {
    if (_imageControl) _imageControl->setCropAndFill(cropAndFill);
}

// Makes the thumbnail control ahead of the image, so its room in the row is already taken when one
// arrives. Loading on activation is off, because loadDisplayInfo starts the image and this loader
// together.
void GXMenuItem::setDisplayInfoLoader(pf::IRef<GXDisplayInfoLoader> loader) {
    _displayInfoLoader = std::move(loader);
    if (!_imageControl) makeImageControl(false, true);
}

void GXMenuItem::setIconTintColor(pf::Ref<PFColor> color) {
    if (color == _iconTintColor) return;
    _iconTintColor = std::move(color);
    setNeedsDisplay();
}

// Accessories.

void GXMenuItem::flipContainerTo(GXControl* shown, GXControl* hidden) {
    // Swaps `hidden` for `shown` inside the container under a half-second flip. Either may be
    // null. They are raw pointers, so callers hold their own reference until this returns.
    if (!_flipContainer) return;
    auto flip = pf::TransitionAnimation::animation();
    flip->setType(kPFTransitionFlip);
    flip->setSubtype(kPFTransitionFromLeft);
    flip->setDuration(0.5);
    _flipContainer->addAnimationForKey(flip, kFlipAnimationKey);
    if (hidden) hidden->removeFromSuperview();
    if (shown) _flipContainer->addSubview(pf::Ref<GXControl>(shown));
}

void GXMenuItem::addAccessoryOfType(int32_t type) {
    // Three types own a live control, and adding one again replaces that control with a fresh one.
    // Every other type is just recorded in _accessories, and its image is looked up when the row
    // draws.
    if (type == kGXMenuItemAccessoryProgressBar) {
        if (_progressBar) _progressBar->removeFromSuperview();
        _progressBar = pf::make<KRXProgressBarView>();
        addSubview(_progressBar);
    } else if (type == kGXMenuItemAccessoryProgress) {
        auto view = pf::make<KRXRoundProgressView>(0);
        if (_progressAccessory) {
            // The parent is read while the old view is still attached, and the new view joins the
            // same parent, whether that is the row itself or the thumbnail's container.
            pf::Ref<GXControl> parent(_progressAccessory->superview());
            if (parent) parent->addSubview(view);
            _progressAccessory->removeFromSuperview();
            _progressAccessory = view;
            if (parent && parent == _flipContainer) _layoutProgressAccessoryInFlipContainer(*view);
        } else if (_flipContainer) {
            // With a thumbnail the progress view takes the image's place. It is sized and centred
            // before the flip, so that it turns over already at its final position.
            _progressAccessory = view;
            _layoutProgressAccessoryInFlipContainer(*view);
            flipContainerTo(view.get(), _imageControl.get());
        } else {
            _progressAccessory = view;
            addSubview(view);
        }
        setNeedsLayout();
    } else if (type == kGXMenuItemAccessorySpinner) {
        if (_spinner) _spinner->removeFromSuperview();
        _spinner = pf::make<GXWaitSpinnerControl>();
        _spinner->setSpins(true);
        addSubview(_spinner);
    }
    _accessories.insert(type);
    setNeedsDisplay();
}

// Removing a type that was not added only asks for a redraw. For the control types the view is
// detached and its field cleared too.
void GXMenuItem::removeAccessoryOfType(int32_t type) {
    _accessories.erase(type);
    if (type == kGXMenuItemAccessoryProgress && _progressAccessory) {
        // The container alone does not tell where the view is: a thumbnail made after the progress
        // view leaves that view a direct subview of the row. The parent is therefore compared
        // before flipping back to the image.
        if (_flipContainer && _progressAccessory->superview() == _flipContainer.get())
            flipContainerTo(_imageControl.get(), _progressAccessory.get());
        else
            _progressAccessory->removeFromSuperview();
        // Cleared after the flip, which works on a raw pointer to this view.
        _progressAccessory = nullptr;
    } else if (type == kGXMenuItemAccessoryProgressBar && _progressBar) {
        _progressBar->removeFromSuperview();
        _progressBar = nullptr;
    } else if (type == kGXMenuItemAccessorySpinner && _spinner) {
        _spinner->removeFromSuperview();
        _spinner = nullptr;
    }
    setNeedsDisplay();
}

// The control types go through removeAccessoryOfType first, because clearing the set alone would
// leave their views attached.
void GXMenuItem::removeAllAccessories() {
    removeAccessoryOfType(kGXMenuItemAccessorySpinner);
    removeAccessoryOfType(kGXMenuItemAccessoryProgress);
    removeAccessoryOfType(kGXMenuItemAccessoryProgressBar);
    _accessories.clear();
    setNeedsDisplay();
}

// Asks for an image rather than for membership: a type for which imageForType has none, such as 6,
// 7, 8 or 11, answers false even after it was added.
bool GXMenuItem::hasAccessoryOfType(int32_t type) const { return bool(_accessoryOfType(type)); }

void GXMenuItem::fadeOutThenRemove(GXControl& view, int32_t type) {
    pf::Transaction::begin();
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(pf::Value(1.0));
    fade->setToValue(pf::Value(0.0));
    fade->setDuration(0.25);
    fade->setTimingFunction(pf::TimingFunction::easeOut());
    view.addAnimationForKey(fade, kFadeOutKey);
    // The view's own alpha goes to 0 as well, so it does not show again between the end of the
    // animation and its removal.
    view.setAlpha(0);
    // The block holds the row weakly: a row released during the fade is not kept alive, and the
    // block then does nothing.
    pf::Weak<GXMenuItem> weakThis(this);
    pf::Transaction::setCompletionBlock([weakThis, type] {
        if (auto strong = weakThis.strongRef()) strong->removeAccessoryOfType(type);
    });
    pf::Transaction::commit();
}

void GXMenuItem::setProgressRemoveOnCompletion(float progress, bool remove) {
    // The round view goes before the bar when both exist. It takes the fraction as given while the
    // bar takes a percentage, so 0.4 reaches the bar as 40. At 1 or more, with `remove` set, the
    // view goes away.
    if (_progressAccessory) {
        _progressAccessory->setProgress(progress);
        if (progress < 1 || !remove) return;
        // With a thumbnail there is no fade: if the progress view stood in the image's place,
        // removeAccessoryOfType flips the image back.
        if (_flipContainer)
            removeAccessoryOfType(kGXMenuItemAccessoryProgress);
        else
            fadeOutThenRemove(*_progressAccessory, kGXMenuItemAccessoryProgress);
        return;
    }
    if (!_progressBar) return;
    _progressBar->setPercentage(progress * 100);
    if (progress >= 1 && remove) fadeOutThenRemove(*_progressBar, kGXMenuItemAccessoryProgressBar);
}

void GXMenuItem::setDimmed(bool dimmed) {
    // An unchanged value returns early, because the work below rebuilds the detail text from its
    // plain string with theme attributes, and custom attributes do not survive that.
    if (dimmed == _dimmed) return;
    _dimmed = dimmed;
    auto theme = GXThemeInfo::sharedTheme();
    GXSetLayerDimmed(*layer(), dimmed);
    if (_detailedText)
        _detailedText = pf::AttributedString::withString(
            _detailedText->string(),
            dimmed ? theme->menuItemBrightDetailedTextAttributes() : theme->menuItemDetailedTextAttributes());
    setNeedsDisplay();
}

void GXMenuItem::setDisableAccessoryHighlighting(bool disable) {
    if (disable == _disableAccessoryHighlighting) return;
    _disableAccessoryHighlighting = disable;
    setNeedsDisplay();
}

// Layout switches.

void GXMenuItem::setForcedHeight(float height) {
    _forcedHeight = height;
    // Text with explicit attributes is left alone. The comparison is exact, so the two-line style
    // needs a height made by the same scaling call. Either branch passes attributes explicitly,
    // which clears the default flag.
    if (_text && _usingDefaultTextAttributes)
        setTextWithAttributes(text(), height == GXScaleHeightToScreen(75)
                                          ? _textAttributes()
                                          : GXThemeInfo::sharedTheme()->menuItemTextAttributes());
    setNeedsDisplay();
}

void GXMenuItem::setForcedContentHeight(float height) {
    // The height of the band that holds the content and the focus cursor. At 0 the whole row is
    // used, until _updateColorAndContentHeight derives a height for a taller row.
    _forcedContentHeight = height;
    setNeedsDisplay();
}

void GXMenuItem::setForceMenuArrowLayout(bool force) {
    _forceMenuArrowLayout = force;
    setNeedsDisplay();
}

void GXMenuItem::setForceBlueDotLayout(bool force) {
    if (force == _forceBlueDotLayout) return;
    _forceBlueDotLayout = force;
    setNeedsDisplay();
}

void GXMenuItem::setForceCenteredIconLayout(bool force) {
    if (force == _forceCenteredIconLayout) return;
    _forceCenteredIconLayout = force;
    setNeedsDisplay();
}

void GXMenuItem::setDotsTrailImage(bool trails) {
    if (trails == _dotsTrailImage) return;
    _dotsTrailImage = trails;
    setNeedsLayout();
}

void GXMenuItem::setIconsTrailText(bool trails) {
    if (trails == _iconsTrailText) return;
    _iconsTrailText = trails;
    setNeedsDisplay();
}

void GXMenuItem::setForceOrdinalLayoutOrdinalLargestOrdinal(bool force, std::optional<int64_t> ordinal,
                                                            std::optional<int64_t> largestOrdinal) {
    _forceOrdinalLayout = force;
    _ordinal = ordinal;
    // The larger number sizes the column, so an ordinal above the stated largest still fits:
    // ordinal 12 with a largest of 9 gives 12. An absent value counts as 0.
    _largestOrdinal = int32_t(std::max(ordinal.value_or(0), largestOrdinal.value_or(0)));
    setNeedsDisplay();
}

// Makes a setter that redraws only on a real change. The value is stored unscaled.
#define GX_METRIC_SETTER(setter, field)     \
    void GXMenuItem::setter(float value) {  \
        if (value == field) return;         \
        field = value;                      \
        setNeedsDisplay();                  \
    }
GX_METRIC_SETTER(setLeftMargin, _leftMargin)
GX_METRIC_SETTER(setRightMargin, _rightMargin)
GX_METRIC_SETTER(setImageInset, _imageInset)
GX_METRIC_SETTER(setImageHeight, _imageHeight)
GX_METRIC_SETTER(setTextPadding, _textPadding)
#undef GX_METRIC_SETTER

// Loading.

void GXMenuItem::loadDisplayInfo() {
    if (_imageControl) _imageControl->loadImage();
    if (_displayInfoLoader) _displayInfoLoader->loadDisplayInfo();
}

void GXMenuItem::cancelLoadDisplayInfo() {
    if (_imageControl) _imageControl->cancelImageLoading();
    if (_displayInfoLoader) _displayInfoLoader->cancelLoadDisplayInfo();
}

void GXMenuItem::controlWasActivated() {
    // Keeps the row alive to the end of the method, whatever the calls below release.
    pf::Ref<GXMenuItem> protectedThis(this);
    // The thumbnail gets its size before the base call and before loading starts, without waiting
    // for the first layout.
    if (_imageControl) _imageControl->setBounds(pf::Rect({0, 0}, _imageFrame().size));
    GXControl::controlWasActivated();
    GXScrollControl* scroller = parentScrollControl();
    bool heldScroll = scroller && scroller->autoScrolling();
    // While the list scrolls by itself nothing is loaded, so rows that merely pass by start no
    // work; scrollingCompleted catches up. An image already present skips the display info load as
    // well.
    if (heldScroll || (_imageControl && _imageControl->image())) return;
    loadDisplayInfo();
}

void GXMenuItem::scrollingCompleted() {
    // Makes up for the load held back in controlWasActivated. A row without a thumbnail control
    // loads nothing here; setDisplayInfoLoader creates that control for rows with a loader.
    if (_imageControl && !_imageControl->image()) loadDisplayInfo();
}

void GXMenuItem::controlWasDeactivated() {
    pf::Ref<GXMenuItem> protectedThis(this);
    GXControl::controlWasDeactivated();
    // A row that leaves without its image starts again from controlWasActivated the next time.
    cancelLoadDisplayInfo();
}

void GXMenuItem::controlWasFocused() {
    GXControl::controlWasFocused();
    // Focus decides which accessory images are used, how strongly the texts are drawn and whether
    // a long main text scrolls, so the whole row is redrawn.
    setNeedsDisplay();
    if (_scrollingTextControl) _scrollingTextControl->setAutoScrolls(true);
}

void GXMenuItem::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    setNeedsDisplay();
    if (_scrollingTextControl) _scrollingTextControl->setAutoScrolls(false);
}

// Accessory images.

bool GXMenuItem::highlighted() const { return isFocused() && !_dimmed && !_disableAccessoryHighlighting; }

// Null when the type was not added, and `offset` is then untouched. For an added type the offset
// is written in screen units even if no image comes back.
pf::Ref<KRXImage> GXMenuItem::_accessoryOfType(int32_t type, float* offset) const {
    if (!_accessories.count(type)) return nullptr;
    if (offset) *offset = GXScaleWidthToScreen(rightOffsetForType(type));
    return imageForType(type, highlighted());
}

pf::Ref<KRXImage> GXMenuItem::_firstAccessoryFromAccessories(const int32_t* types, size_t count,
                                                             float* offset) const {
    // The order of the array is the priority: with types 13 and 2 both added, the right slot shows
    // 2, and the offset is the one for 2.
    for (size_t i = 0; i < count; ++i)
        if (auto image = _accessoryOfType(types[i], offset)) return image;
    return nullptr;
}

pf::Ref<KRXImage> GXMenuItem::_rightJustifiedIconWithRightOffset(float* offset) const {
    // With an ordinal column the video badge stands there instead.
    if (_forceOrdinalLayout)
        return _firstAccessoryFromAccessories(kRightIconTypesWithOrdinal, std::size(kRightIconTypesWithOrdinal), offset);
    return _firstAccessoryFromAccessories(kRightIconTypes, std::size(kRightIconTypes), offset);
}

pf::Ref<KRXImage> GXMenuItem::_largeLeftImage() const {
    return _firstAccessoryFromAccessories(kLargeLeftImageTypes, std::size(kLargeLeftImageTypes), nullptr);
}

std::vector<int32_t> GXMenuItem::_ordinalTypes() const {
    return std::vector<int32_t>(std::begin(kOrdinalTypes), std::end(kOrdinalTypes));
}

pf::Ref<KRXImage> GXMenuItem::_ordinalImage() const {
    return _firstAccessoryFromAccessories(kOrdinalTypes, std::size(kOrdinalTypes), nullptr);
}

std::vector<int32_t> GXMenuItem::_upperRightImageTypes() const {
    if (_forceOrdinalLayout)
        return std::vector<int32_t>(std::begin(kUpperRightTypesWithOrdinal), std::end(kUpperRightTypesWithOrdinal));
    return std::vector<int32_t>(std::begin(kUpperRightTypes), std::end(kUpperRightTypes));
}

std::vector<pf::Ref<KRXImage>> GXMenuItem::_upperRightImages() const {
    std::vector<pf::Ref<KRXImage>> images;
    for (int32_t type : _upperRightImageTypes())
        if (auto image = _accessoryOfType(type)) images.push_back(std::move(image));
    return images;
}

// The numbers are right-aligned in a column of one width, so their full stops line up from row to
// row. Without an ordinal the result is null, and drawPass looks for an ordinal image.
pf::Ref<pf::AttributedString> GXMenuItem::_ordinalString() const {
    if (!_ordinal) return nullptr;
    pf::Value attributes = GXThemeInfo::sharedTheme()->menuItemBoldTextAttributes();
    attributes.setObjectForKey(pf::Value(kGXStoredTextAlignmentRight), GXTextAlignmentKey);
    return pf::AttributedString::withString(pf::format("%@.", std::to_string(*_ordinal)), attributes);
}

float GXMenuItem::_largestOrdinalWidth() const {
    // Measured with the full stop and the bold attributes that _ordinalString uses, so the column
    // fits what is drawn: a largest ordinal of 12 is measured as "12.".
    auto string = pf::AttributedString::withString(pf::format("%d.", _largestOrdinal),
                                                   GXThemeInfo::sharedTheme()->menuItemBoldTextAttributes());
    return float(typographicBounds(*string).width);
}

pf::Ref<KRXImage> GXMenuItem::_imageWithName(const std::string& name) {
    return GXThemeInfo::sharedTheme()->_cachedImageForFileOfType(name, "png");
}

// Geometry.

pf::Size GXMenuItem::_sizeThatFits(pf::Size proposed) const {
    // A forced height goes first; otherwise a row with a detail text is 75 design units high and
    // one without is 52. The width is taken as proposed.
    float h = _forcedHeight > 0 ? _forcedHeight
              : nonEmpty(_detailedText.get()) ? GXScaleHeightToScreen(75)
                                              : GXScaleHeightToScreen(52);
    return pf::Size(proposed.width, h);
}

pf::Size GXMenuItem::sizeThatFits(pf::Size proposed) const {
    // The cast allows the lazy update to store the content height and its flag. The result does
    // not depend on them, since _sizeThatFits reads _forcedHeight and not _forcedContentHeight.
    const_cast<GXMenuItem*>(this)->_updateColorAndContentHeight();
    return _sizeThatFits(proposed);
}

void GXMenuItem::_updateColorAndContentHeight() {
    pf::Rect b = bounds();
    // Without a size there is nothing to inset, so the flag stays clear and a later call tries
    // again. Once set, the flag keeps the height fixed, even if the bounds change.
    if (_colorSet || b.size.width <= 0 || b.size.height <= 0) return;
    // A one-line row keeps its whole height and is asked again; a taller one is inset once.
    float natural = float(_sizeThatFits(pf::Size()).height);
    if (natural <= GXScaleHeightToScreen(53)) return;
    // A height set from outside is kept. Otherwise 8 design units come off: a row 75 high gets a
    // band of 67.
    if (_forcedContentHeight == 0) _forcedContentHeight = float(b.size.height) - GXScaleHeightToScreen(8);
    _colorSet = true;
}

// Works on the row's frame, so the result is in the parent's coordinates. The cursor shrinks to
// the content height around the middle: a row at y 100, 75 high with content 67, gives round(8 /
// 2) = 4, so y 104 and height 67.
pf::Rect GXMenuItem::focusCursorFrame() const {
    const_cast<GXMenuItem*>(this)->_updateColorAndContentHeight();
    pf::Rect f = frame();
    if (_forcedContentHeight > 0) {
        double h = std::round(_forcedContentHeight);
        f.origin.y += std::round((f.size.height - h) / 2);
        f.size.height = h;
    }
    return f;
}

// Takes the same rounded inset off top and bottom, so the band can differ from the wanted height
// by a pixel: 75 with content 68 gives round(3.5) = 4 and a height of 67. The y counts from 0, so
// `b` is taken to begin there.
pf::Rect GXMenuItem::_contentFrameForBounds(const pf::Rect& b) const {
    if (_forcedContentHeight <= 0) return b;
    double inset = std::round((b.size.height - _forcedContentHeight) / 2);
    return pf::Rect(b.origin.x, inset, b.size.width, b.size.height - 2 * inset);
}

pf::Rect GXMenuItem::_imageFrame() {
    _updateColorAndContentHeight();
    pf::Rect b = bounds();
    if (b.size.width <= 0 || b.size.height <= 0) return {};
    pf::Ref<KRXImage> large = _imageControl ? nullptr : _largeLeftImage();
    if (!_imageControl && !large) return {};
    pf::Rect F = _contentFrameForBounds(b);
    double s, x0;
    if (nonEmpty(_text.get())) {
        // Beside a text the image fills the band less 8 design units, unless _imageHeight says
        // otherwise, and starts at the small inset. Without a text it is half the band high and
        // starts at the left margin.
        s = _imageHeight > 0 ? _imageHeight : F.size.height - GXScaleHeightToScreen(8);
        x0 = _imageInset;
    } else {
        s = std::floor(F.size.height / 2);
        x0 = _leftMargin;
    }
    if (_imageControl) {
        // The height is fixed first and the width follows from the ratio; an unset ratio means a
        // square. At a height of 60, a ratio of 1.5 gives a width of 90.
        double r = _imageAspectRatio > 0 ? _imageAspectRatio : 1;
        return pf::Rect(x0, std::floor(F.origin.y + (F.size.height - s) / 2), s * r, s);
    }
    // A large icon keeps its own pixel size. Example for x0 5, s 59 and an icon 40 wide: floor(5 +
    // (5 + 59 - 40) / 2) = 17.
    pf::Size p = pixelSize(large.get());
    return pf::Rect(std::floor(x0 + (x0 + s - p.width) / 2), std::floor(F.origin.y + (F.size.height - p.height) / 2),
                    p.width, p.height);
}

bool GXMenuItem::mainTextIsCentered() const {
    // Besides answering for a row without text, this keeps index 0 from being read in an empty
    // string.
    if (!nonEmpty(_text.get())) return false;
    return _text->attributesAtIndex(0)[GXTextAlignmentKey].intValue() == kGXStoredTextAlignmentCenter;
}

pf::Rect GXMenuItem::_progressFrame() const {
    // Gives the place of a progress view that is a direct subview of the row; one in the
    // thumbnail's container is placed by _layoutProgressAccessoryInFlipContainer. The round view
    // goes before the bar, and without either the rectangle is empty.
    pf::Rect b = bounds();
    if (_progressAccessory) {
        pf::Size p = _progressAccessory->sizeThatFits(pf::Size());
        double x = mainTextIsCentered() ? normalisedWidth(18) : b.size.width - p.width - normalisedWidth(18);
        return pf::Rect(x, std::floor((b.size.height - p.height) / 2), p.width, p.height);
    }
    if (_progressBar) {
        pf::Size p = _progressBar->sizeThatFits(pf::Size(normalisedWidth(131), normalisedHeight(14)));
        return pf::Rect(std::floor(b.size.width - p.width - normalisedWidth(14)),
                        std::floor((b.size.height - p.height) / 2), p.width, p.height);
    }
    return {};
}

void GXMenuItem::_layoutProgressAccessoryInFlipContainer(GXControl& view) {
    if (!_flipContainer) return;
    pf::Rect b(0, 0, 0, 0);
    b.size = view.sizeThatFits(pf::Size());
    view.setBounds(b);
    pf::Rect container = _flipContainer->bounds();
    // Worked out in the container's own coordinates. A container 59 wide has its middle at 29.5,
    // which is why the position goes through the pixel alignment call below.
    pf::Point centre(container.origin.x + container.size.width / 2, container.origin.y + container.size.height / 2);
    view.setCenter(GXPixelAlignedPosition(centre, b, view.anchorPoint()));
}

void GXMenuItem::layoutSubcontrols() {
    // The drawing pass places the thumbnail, spinner and scrolling text; running its geometry
    // here too gives them their frames before the first frame is drawn.
    drawPass(nullptr);
    // This follows the pass above because drawPass sets the container's frame, and the progress
    // view is centred in the bounds that result.
    if (_progressAccessory) {
        if (_flipContainer && _progressAccessory->superview() == _flipContainer.get())
            _layoutProgressAccessoryInFlipContainer(*_progressAccessory);
        else
            _progressAccessory->setFrame(_progressFrame());
    } else if (_progressBar) {
        _progressBar->setFrame(_progressFrame());
    }
}

void GXMenuItem::drawRect(const pf::Rect&, pf::GraphicsContext& context) { drawPass(&context); }

// The one pass that places and paints everything; without a context it only places.
void GXMenuItem::drawPass(pf::GraphicsContext* context) {
    const pf::Rect B = bounds();
    if (B.size.width <= 0 || B.size.height <= 0) return;
    pf::Ref<GXMenuItem> protectedThis(this);
    auto theme = GXThemeInfo::sharedTheme();
    _updateColorAndContentHeight();
    // F is the band for the content and B the whole row. Vertical centring goes by F, while the
    // third of the width kept for the main text goes by B.
    const pf::Rect F = _contentFrameForBounds(B);
    const double Fx = F.origin.x, Fy = F.origin.y, Fw = F.size.width, Fh = F.size.height;
    if (context && showsLayoutAid()) {
        context->setFillColor(GXColorBlue());
        context->fillRect(F);
    }
    const PFColor* tint = _iconTintColor.get();
    const float slightDim = theme->slightDimValue();
    const bool focused = isFocused();
    const double K = GXScaleWidthToScreen(12);
    const double third = std::floor(B.size.width / 3);

    // 2. Main text metrics.
    pf::Size T = _text ? typographicBounds(*_text) : pf::Size();
    // x and w are the start and width of the detail lines. Each step below that takes up room
    // moves or narrows them, so the steps cannot be reordered freely.
    double x = std::floor(_leftMargin);
    double w = std::floor(Fw - x - _rightMargin);
    const double yText = std::floor(Fy + (Fh - std::floor(T.height)) / 2);

    // 3. Thumbnail or large left image.
    pf::Ref<KRXImage> largeLeft = _imageControl ? nullptr : _largeLeftImage();
    if (_imageControl || largeLeft) {
        pf::Rect I = _imageFrame();
        if (_imageControl) {
            _flipContainer->setFrame(I);
            _imageControl->setFrame(pf::Rect(0, 0, I.size.width, I.size.height));
            x = I.origin.x + I.size.width;
        } else {
            if (context) largeLeft->drawImageInContextRect(*context, I);
            // The text starts at a distance that does not depend on the icon's width, so rows with
            // different icons line up. With Fh 67 and unscaled units that is 67 - 8 = 59, plus the
            // text padding.
            x = _imageHeight > 0 ? _imageHeight : Fh - GXScaleHeightToScreen(8);
        }
        x += _textPadding;
        w = Fw - x - _rightMargin;
    }

    // 4. Played-state dot.
    if (auto dot = _firstAccessoryFromAccessories(kDotTypes, std::size(kDotTypes), nullptr)) {
        pf::Size d = pixelSize(dot.get());
        // A trailing dot stands after the image and pushes the text along; otherwise it sits at
        // the row's left edge and the text stays where it is.
        double dx = _dotsTrailImage ? std::floor(x) : std::floor(Fx + 1);
        if (context) dot->drawImageInContextRect(*context, pf::Rect(dx, Fy + (Fh - d.height) / 2, d.width, d.height));
        if (_dotsTrailImage) {
            x += d.width;
            w -= d.width;
        }
    } else if (_forceBlueDotLayout && _dotsTrailImage) {
        // A row without a dot still gives up this fixed width, so its text does not start directly
        // at the image padding.
        x += GXScaleWidthToScreen(26);
        w -= GXScaleWidthToScreen(26);
    }

    // 5. Check mark.
    for (int32_t type : kCheckMarkTypes) {
        auto check = _accessoryOfType(type);
        if (!check) continue;
        pf::Size c = pixelSize(check.get());
        // Neither position changes x or w, so a check mark does not move or shorten the text.
        double cx = type == kGXMenuItemAccessoryCheckMark ? std::floor(GXScalePointToScreen({3.2, 0}).x)
                                                           : std::floor(Fw - c.width - _rightMargin);
        if (context) drawIcon(*check, *context, pf::Rect(cx, std::floor(Fy + (Fh - c.height) / 2), c.width, c.height), tint);
        break;
    }

    // 6. Star.
    if (auto star = _accessoryOfType(kGXMenuItemAccessoryStar)) {
        pf::Size s = pixelSize(star.get());
        if (context)
            star->drawImageInContextRect(*context, pf::Rect(std::floor(Fw - s.width - _rightMargin),
                                                            std::floor(Fy + (Fh - s.height) / 2), s.width, s.height));
    }

    // 7. Ordinal column.
    double xm = x, wm = w;
    pf::Rect ordinalRect;
    pf::Ref<pf::AttributedString> ordinalString;
    pf::Ref<KRXImage> ordinalImage;
    if (_forceOrdinalLayout) {
        double L = _largestOrdinalWidth();
        ordinalString = _ordinalString();
        ordinalImage = ordinalString ? nullptr : _ordinalImage();
        if (ordinalString) {
            pf::Size o = typographicBounds(*ordinalString);
            ordinalRect = pf::Rect(x, std::floor(Fy + (Fh - o.height) / 2), L, o.height);
        } else if (ordinalImage) {
            pf::Size i = pixelSize(ordinalImage.get());
            // An image wider than the column is narrowed to it, and a narrower one is pushed to
            // its right edge: L 40 and an image 24 wide give x + 16.
            double q = std::min(L, i.width);
            ordinalRect = pf::Rect(std::floor(x + L - q), std::floor(Fy + (Fh - i.height) / 2), q, i.height);
        } else {
            ordinalRect = pf::Rect(std::floor(x + L), std::floor(Fy + Fh / 2), 0, 0);
        }
        // The gap is added even when there is neither number nor image, so the main lines of a
        // list stay aligned. With x 71, L 40 and a gap of 9 the text starts at 120.
        xm = x + L + GXScaleWidthToScreen(9);
        wm = w - (L + GXScaleWidthToScreen(9));
    }

    // 8. Right icon slot.
    float offset = 0;
    pf::Ref<KRXImage> icon = _rightJustifiedIconWithRightOffset(&offset);
    if (icon || _spinner || _forceMenuArrowLayout) {
        pf::Size r;
        // A spinner takes the slot before any icon, and the icon is then not drawn.
        if (_spinner) {
            pf::Point p = GXScalePointToScreen({39, 39});
            r = pf::Size(p.x, p.y);
        } else if (icon) {
            r = pixelSize(icon.get());
        } else {
            // The arrow is measured but not drawn, with the same offset of 8 that type 1 has, so
            // the text ends where it would beside a real arrow.
            r = pixelSize(_imageWithName("Arrow_OFF").get());
            offset = GXScaleWidthToScreen(8);
        }
        double rx = std::floor(Fw - r.width - (_rightMargin - offset));
        double ry = std::floor(Fy + (Fh - r.height) / 2);
        if (_spinner)
            _spinner->setFrame(pf::Rect(rx, ry, r.width, r.height));
        else if (icon && context)
            drawIcon(*icon, *context, pf::Rect(rx, ry, r.width, r.height), tint);
        // Each width is counted from its own start, so both end at the slot's left edge: rx 700
        // with x 71 and xm 120 gives at most 629 and 580.
        w = std::min(w, rx - x);
        wm = std::min(wm, rx - xm);
    }

    // 9. Room for a progress view beside the text (one in the thumbnail's place takes none).
    bool progressInContainer = _progressAccessory && _flipContainer && _progressAccessory->superview() == _flipContainer.get();
    if ((_progressAccessory && !progressInContainer) || (!_progressAccessory && _progressBar)) {
        pf::Rect P = _progressFrame();
        w = std::min(w, P.origin.x - x);
        // Beside a centred text the round view stands at the left, so cutting the main line off at
        // its x would leave no width.
        if (!mainTextIsCentered()) wm = std::min(wm, P.origin.x - xm);
    }

    // 10. Vertical stack: main line on top, detail under it, extra detail at the bottom.
    const bool hasDetail = nonEmpty(_detailedText.get());
    const bool hasExtra = nonEmpty(_extraDetailText.get());
    double D = hasDetail ? typographicBounds(*_detailedText).height : 0;
    double yMain = yText, yDetail = 0, yExtra = 0;
    pf::Size E;
    if (hasDetail) {
        // The two lines are centred as one block and stacked by adding heights. With Fy 4, Fh 67,
        // D 20 and a main line of 28, yDetail is floor(4 + 19 / 2) = 13 and yMain is 33.
        yDetail = std::floor(Fy + (Fh - (D + T.height)) / 2);
        yMain = yDetail + D;
    }
    if (hasExtra) {
        double h0 = hasDetail ? D : std::floor(T.height);
        E = typographicBoundsWithConstraint(*_extraDetailText, pf::Size(w, h0));
        pf::Rect V = unionRect(pf::Rect(xm, yMain, wm, std::floor(T.height)), pf::Rect(x, yDetail, w, h0));
        yExtra = std::floor(Fy + (Fh - (E.height + V.size.height)) / 2);
        yDetail = yExtra + h0;
        yMain = yExtra + 2 * h0;
    }
    // The ordinal was centred on the band; with more than one line it moves to the main line, so
    // that number and title read together.
    if (hasDetail || hasExtra) ordinalRect.origin.y = yMain;

    // 11. Ordinal.
    if (context && ordinalString) {
        if (highlighted())
            drawInRectContext(*ordinalString, ordinalRect, *context);
        else
            drawInRectWithDimContext(*ordinalString, ordinalRect, slightDim, *context);
    } else if (context && ordinalImage) {
        drawIcon(*ordinalImage, *context, ordinalRect, tint);
    }

    // 12. Upper-right images take the upper line unless the right text is centred.
    std::vector<pf::Ref<KRXImage>> upperRight = _upperRightImages();
    // Icons that trail the text or are centred leave the upper line free, so the right text is
    // centred in the band for them too.
    const bool centredRightText = upperRight.empty() || _iconsTrailText || _forceCenteredIconLayout;
    const bool hasRight = nonEmpty(_rightJustifiedText.get());

    // 13. Right-justified text.
    pf::Rect rightRect;
    if (hasRight) {
        pf::Size r = typographicBounds(*_rightJustifiedText);
        double rw = r.width, rh = r.height, rx, ry;
        if (centredRightText) {
            ry = std::floor(Fy + (Fh - rh) / 2);
            rx = std::floor(xm + wm - rw);
            // Worked example with a third of 300, xm 120, wm 500 and a right text 300 wide: rx is
            // 320 and a is 192, which is 108 short. The right text shrinks to 192 and starts at
            // 428, the main line gets 300, and the right edge stays at 620.
            double a = std::min(wm, rx - xm - GXScaleWidthToScreen(8));
            if (a < third) {
                // The main text keeps a third of the row; the right text gives way and is cut.
                if (_text) {
                    // A copy takes the truncation attribute, so a string still shared with the
                    // caller of setAttributedText is not altered. The copy then replaces the row's
                    // own text.
                    auto truncated = _text->copy();
                    truncated->addAttributeInRange(GXLineBreakModeKey, pf::Value(kGXStoredLineBreakTruncateMiddle), 0,
                                                   truncated->length());
                    _text = truncated;
                }
                double s = third - a;
                rw -= s;
                rx += s;
                wm = third;
            } else {
                wm = a;
            }
            w = std::min(w, rx - x - GXScaleWidthToScreen(8));
        } else {
            ry = std::floor((Fy + Fh - rh - T.height) / 2);
            // With the arrow layout w already ends at the icon slot, so the right text stops there
            // and does not run over it.
            rx = _forceMenuArrowLayout ? std::floor(x + w - rw) : std::floor(Fw - _rightMargin - rw);
            if (hasDetail) w = std::min(w, rx - x);
        }
        rightRect = pf::Rect(rx, ry, rw, rh).integral();
        if (context) {
            // A focused row that is not dimmed draws this text at full strength, and so does one
            // with the dimming turned off. A dimmed row uses the slight dim value, and an
            // unfocused one the theme's dimValue.
            if ((focused && !_dimmed) || _rightJustifiedTextDimmingDisabled)
                drawInRectContext(*_rightJustifiedText, rightRect, *context);
            else
                drawInRectWithDimContext(*_rightJustifiedText, rightRect,
                                         _dimmed ? slightDim : theme->dimValue(), *context);
        }
    }

    // 14. Upper-right images.
    const bool centredOnContent = !hasRight || _forceCenteredIconLayout;
    auto imageY = [&](double ih) {
        return centredOnContent ? std::floor(Fy + (Fh - ih) / 2) : std::floor(yMain + (std::floor(T.height) - ih) / 2);
    };
    if (_iconsTrailText) {
        double c = xm + T.width + K;
        // Walking backwards while moving right puts the first image rightmost, as in the other
        // branch: types 14 and 16 read 16, then 14, from left to right in both.
        for (auto it = upperRight.rbegin(); it != upperRight.rend(); ++it) {
            pf::Size i = pixelSize(it->get());
            if (context) drawIcon(**it, *context, pf::Rect(std::floor(c), imageY(i.height), i.width, i.height), tint);
            c += K + i.width;
        }
    } else if (!upperRight.empty()) {
        // Without a right text they start at the end of the main line even in centred mode,
        // rather than off the row's left edge.
        double c = _forceCenteredIconLayout && hasRight ? rightRect.origin.x - K : xm + wm;
        for (auto& image : upperRight) {
            pf::Size i = pixelSize(image.get());
            double ix = std::floor(c - i.width);
            if (context) drawIcon(*image, *context, pf::Rect(ix, imageY(i.height), i.width, i.height), tint);
            c = ix - K;
            // Every image costs the main line its width plus one gap: two images 24 wide with K 12
            // take 72. The detail lines give way only when the images are centred on the band and
            // may reach down beside them.
            wm -= K + i.width;
            if (centredOnContent) w = std::min(w, wm);
        }
    }

    // 15, 16. Detail lines.
    auto drawDetail = [&](const pf::AttributedString& string, const pf::Rect& rect) {
        if (!context) return;
        // A dimmed row draws its details at full strength here, because setDimmed has already
        // given the detail text its own attributes for that state.
        if (focused || _dimmed)
            drawInRectContext(string, rect, *context);
        else
            drawInRectWithDimContext(string, rect, slightDim, *context);
    };
    if (hasDetail) drawDetail(*_detailedText, pf::Rect(x, yDetail, w, D).integral());
    if (hasExtra) drawDetail(*_extraDetailText, pf::Rect(x, yExtra, E.width, E.height).integral());

    // 17. Main text, or its scrolling copy while a focused row's text does not fit.
    pf::Rect M = pf::Rect(xm, yMain, wm, T.height).integral();
    if (_text && (focused || _preferTextScroller) && T.width > M.size.width) {
        // The control is made once and kept while the text stays too wide. Scrolling is set from
        // the focus here, and controlWasFocused and controlWasUnfocused switch it afterwards.
        if (!_scrollingTextControl) {
            _scrollingTextControl = pf::make<GXMarqueeTextControl>();
            _scrollingTextControl->setAutoScrolls(focused);
            addSubview(_scrollingTextControl);
        }
        // Handed over on every pass, because setAttributedText and the truncation in step 13
        // replace _text without telling the marquee.
        _scrollingTextControl->setAttributedString(_text);
        _scrollingTextControl->setFrame(M);
        _scrollingTextControl->layoutIfNeeded();
        // The marquee shows the text from here on; going further would paint it a second time
        // underneath.
        return;
    }
    // The text fits again or the row has lost its focus. The copy goes even in a pass without a
    // context, so it does not cover the text painted directly.
    if (_scrollingTextControl) {
        _scrollingTextControl->removeFromSuperview();
        _scrollingTextControl = nullptr;
    }
    if (!context || !_text) return;
    if (focused && !_dimmed)
        drawInRectContext(*_text, M, *context);
    else
        drawInRectWithDimContext(*_text, M, slightDim, *context);
}

// Accessibility.

std::string GXMenuItem::accessibilityLabel() const {
    std::string own = GXControl::accessibilityLabel();
    // A label given to the control itself replaces the joined one. Otherwise the parts are joined
    // in the order listed below, and a part that is absent goes in as an empty string.
    if (!own.empty()) return own;
    auto ordinal = _ordinalString();
    auto large = _largeLeftImage();
    auto icon = _rightJustifiedIconWithRightOffset(nullptr);
    std::vector<std::string> upper;
    for (auto& image : _upperRightImages()) upper.push_back(image->accessibilityLabel());
    return GXAXJoinLabels({ordinal ? ordinal->string() : std::string(), accessibilityText(),
                           image() ? image()->accessibilityLabel() : std::string(),
                           large ? large->accessibilityLabel() : std::string(),
                           icon ? icon->accessibilityLabel() : std::string(), GXAXJoinLabelsInArray(upper)});
}

std::string GXMenuItem::accessibilitySecondaryLabel() const {
    std::string played;
    // At most one played state is spoken, and unplayed goes before partially played. The extra
    // detail text is not part of this label.
    if (hasAccessoryOfType(kGXMenuItemAccessoryUnplayedDot))
        played = GXLocalizedStringManager::accessibilityLocalizedStringForKey("unplayed");
    else if (hasAccessoryOfType(kGXMenuItemAccessoryPartiallyPlayedDot))
        played = GXLocalizedStringManager::accessibilityLocalizedStringForKey("partiallyPlayed");
    return GXAXJoinLabels({played, detailedText(), rightJustifiedText()});
}

std::vector<std::string> GXMenuItem::accessibilityTraitsList() const {
    std::vector<std::string> traits;
    // Dimming adds a trait but does not take the button trait away, which every row gets. Either
    // check mark or the star counts as selected.
    if (_dimmed) traits.push_back(kGXAXTraitDimmed);
    if (hasAccessoryOfType(kGXMenuItemAccessoryCheckMark) || hasAccessoryOfType(kGXMenuItemAccessoryRightCheckMark) ||
        hasAccessoryOfType(kGXMenuItemAccessoryStar))
        traits.push_back(kGXAXTraitSelected);
    traits.push_back(kGXAXTraitButton);
    return traits;
}
