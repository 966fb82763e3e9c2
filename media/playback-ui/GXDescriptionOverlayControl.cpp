/*
 * Texts, rating badge and artwork are gathered from an asset or a store offer into members, and
 * drawRect paints them straight into the layer at rectangles that drawingLayout works out afresh.
 * An asset's own overlay is the exception: it becomes a subview, and just the panel is painted
 * behind it. Each show call refreshes the content, unhides the control and starts a one-shot
 * timer; the timer starts an opacity animation, and the end of that animation hides the control.
 * Artwork that is not at hand is replaced by a default picture until a notification with the
 * matching image ID brings it.
 */
#include "media/playback-ui/GXDescriptionOverlayControl.h"

#include "media/images/GXImageManagerInterface.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/controls/KRXBlockAnimationDelegate.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/text/GXTypesetter.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"

#include <algorithm>
#include <cmath>

namespace {

// Asking for the picture, its ID, its default and cancelling the request must all name the same
// size, or the cancel would miss the request.
constexpr GXImageSize kArtworkSize = GXImageSizeMedium;
// The single key under which the fade is added, looked up and removed; fading() relies on it.
constexpr const char* kFadeKey = "fadeOverlay";
constexpr int kRedrawOnBoundsChange = 3;

// Allocated on first use and never deleted, so the maker can be set or called at any point of
// start-up or exit. All controls share it.
GXDescriptionOverlayControl::OfferImageProxyMaker& offerImageProxyMaker() {
    static auto* maker = new GXDescriptionOverlayControl::OfferImageProxyMaker;
    return *maker;
}

// A missing text gives null, but an empty one gives a string of length 0. The layout tests for
// null, so an empty title still has its line reserved.
pf::Ref<pf::AttributedString> attributed(const std::optional<std::string>& text, const pf::Value& attributes) {
    if (!text) return nullptr;
    return pf::AttributedString::withString(*text, attributes);
}

std::string stringOf(const pf::Ref<pf::AttributedString>& text) { return text ? text->string() : std::string(); }

bool isEmpty(const pf::Ref<pf::AttributedString>& text) { return !text || text->length() == 0; }

}  // namespace

GXDescriptionOverlayControl::GXDescriptionOverlayControl()
    : _fillColor(PFColor::colorWithRGBA(0.0705882, 0.0980392, 0.1254902, 0.9)) {
    setAcceptsFocus(false);
    setAvoidsCursor(true);
    // Hidden until a show call; drawRect returns early while this holds.
    setHidden(true);
    setContentMode(kRedrawOnBoundsChange);
}

GXDescriptionOverlayControl::~GXDescriptionOverlayControl() {
    // The notification centre was given a plain this, so the registration has to go before the
    // object does.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_fadeTimer) _fadeTimer->invalidate();
}

pf::Rect GXDescriptionOverlayControl::defaultFrameWithBounds(pf::Size bounds) {
    // The fractions are taken in single precision, as the scaling functions take theirs: in
    // double, 720 x 0.5138889 is a hair over 370 and would round up to 371.
    const float W = float(bounds.width), H = float(bounds.height);
    // For bounds of 1280 x 720 the width is 1036, x is (1280 - 1036) / 2 = 122, y is 370 and the
    // height 290.
    const float width = std::ceil(W * 0.809375f);
    return pf::Rect(std::ceil((W - width) * 0.5f), std::ceil(H * 0.5138889f), width, std::ceil(H * 0.4027778f));
}

void GXDescriptionOverlayControl::setOfferImageProxyMaker(OfferImageProxyMaker maker) {
    offerImageProxyMaker() = std::move(maker);
}

// What is described.

void GXDescriptionOverlayControl::setPlayer(pf::Ref<GXMediaPlayer> player) { _player = std::move(player); }

// With a player set, currentAsset() answers with the player's item, so an asset given here is
// stored but not described. The press-and-hold line is switched off until one of the show calls
// turns it on again.
void GXDescriptionOverlayControl::setAsset(pf::IRef<GXMediaAsset> asset) {
    _asset = std::move(asset);
    _showPressAndHoldDescription = false;
    _updateCurrentMediaInfo();
}

// Fills the members directly and keeps no reference to the offer. These texts survive a later show
// or hasContent() as long as currentAsset() is null, because the refresh then returns early; with
// a current asset they are overwritten.
void GXDescriptionOverlayControl::setOffer(const pf::Value& offer) {
    auto text = [&](const pf::Value& dictionary, const char* key) -> std::optional<std::string> {
        const pf::Value& value = dictionary[key];
        return value.isString() ? std::optional<std::string>(value.stringValue()) : std::nullopt;
    };
    setTitle(text(offer, "title"));
    std::optional<std::string> subtitle = text(offer, "subtitle");
    // An empty subtitle counts as none, so that the layout does not reserve a publisher line for
    // it.
    setPublisher(subtitle && !subtitle->empty() ? subtitle : std::nullopt);
    const pf::Value& parent = offer["KRXMusicStoreParentRef"];
    // The description sits in a nested dictionary. When that is missing, passing nullopt clears
    // the description of whatever was shown before.
    setDescription(parent.isDictionary() ? text(parent, "description") : std::nullopt);
    const pf::Value& rating = offer["rating"];
    std::optional<std::string> label = rating.isDictionary() ? text(rating, "label") : std::nullopt;
    _ratingImage = label ? GXThemeInfo::sharedTheme()->ratingImageForSystemName("", *label) : nullptr;
    if (const OfferImageProxyMaker& maker = offerImageProxyMaker())
        if (pf::IRef<GXImageProxy> proxy = maker(offer)) _setImageForSizeWithImageProxy(kArtworkSize, proxy);
    setNeedsDisplay();
}

pf::IRef<GXMediaAsset> GXDescriptionOverlayControl::currentAsset() const { return _player ? _player->media() : _asset; }

// Refreshes first, so the answer fits the current item and not the last one drawn. A title,
// publisher or artwork alone does not count as content.
bool GXDescriptionOverlayControl::hasContent() {
    _updateCurrentMediaInfo();
    return _pressAndHoldOptionAvailable() || !isEmpty(_description) || _customOverlay;
}

void GXDescriptionOverlayControl::_updateCurrentMediaInfo() {
    pf::IRef<GXMediaAsset> asset = currentAsset();
    // Leaving everything untouched here is what preserves the contents set by setOffer().
    if (!asset) return;
    if (pf::Ref<GXControl> overlay = asset->infoOverlay()) {
        // This runs on each show, so an overlay that is already in place must not be removed and
        // added again.
        if (overlay != _customOverlay) {
            removeCustomOverlay();
            _customOverlay = overlay;
            addSubview(_customOverlay);
            setNeedsLayout();
        }
    } else {
        if (pf::IRef<GXImageProxy> proxy = asset->imageProxy()) _setImageForSizeWithImageProxy(kArtworkSize, proxy);
        std::optional<std::string> scene = asset->sceneName();
        // A named scene takes over both lines: its name replaces the title and its summary the
        // publisher.
        if (scene && !scene->empty()) {
            setTitle(scene);
            setPublisher(asset->sceneSummary());
        } else {
            setTitle(asset->title());
            setPublisher(asset->publisher());
        }
        std::optional<std::string> description = asset->mediaDescription();
        // The summary stands in when the description is missing or empty.
        if (!description || description->empty()) description = asset->mediaSummary();
        if (description && !description->empty()) {
            pf::Value attributes = asset->infoOverlayDescriptionAttributes();
            // Attributes supplied by the asset win; the theme's are used when it gives no
            // dictionary.
            if (!attributes.isDictionary()) attributes = GXThemeInfo::sharedTheme()->metadataSummaryFieldAttributes();
            setDescriptionString(GXTypesetter::parseTypographicMarkup(*pf::AttributedString::withString(*description, attributes)));
        } else {
            setDescriptionString(nullptr);
        }
        // Built once and kept. Having the string does not mean it is shown: drawRect also needs a
        // rectangle for it from drawingLayout().
        if (!_pressAndHoldDescription)
            _pressAndHoldDescription = pf::AttributedString::withString(
                GXLocalizedString("GXPressAndHoldSelectForVideoDescription"),
                GXTextAttributesForFontStyle(16, 1, GXColorGray50(), 2, 3));
        const pf::Value system = asset->ratingSystem(), rating = asset->rating();
        _ratingImage = rating.isString() ? GXThemeInfo::sharedTheme()->ratingImageForSystemName(
                                               system.isString() ? system.stringValue() : std::string(), rating.stringValue())
                                         : nullptr;
    }
    setNeedsDisplay();
}

// Does nothing without an overlay. The view is detached before the reference is dropped, while it
// is certain to be alive.
void GXDescriptionOverlayControl::removeCustomOverlay() {
    if (!_customOverlay) return;
    _customOverlay->removeFromSuperview();
    _customOverlay = nullptr;
}

// Texts.

void GXDescriptionOverlayControl::setTitle(const std::optional<std::string>& title) {
    _title = attributed(title, GXThemeInfo::sharedTheme()->metadataTitleAttributes());
    setNeedsDisplay();
}

void GXDescriptionOverlayControl::setPublisher(const std::optional<std::string>& publisher) {
    _publisher = attributed(publisher, GXThemeInfo::sharedTheme()->metadataTitleSubtextAttributes());
    setNeedsDisplay();
}

void GXDescriptionOverlayControl::setDescription(const std::optional<std::string>& description) {
    setDescriptionString(attributed(description, GXThemeInfo::sharedTheme()->metadataSummaryFieldAttributes()));
}

void GXDescriptionOverlayControl::setDescriptionString(pf::Ref<pf::AttributedString> description) {
    // Empty becomes null, so a non-null _description has text in it. drawingLayout() and
    // drawRect() rely on that and test the pointer alone.
    _description = isEmpty(description) ? nullptr : std::move(description);
    setNeedsDisplay();
}

std::string GXDescriptionOverlayControl::title() const { return stringOf(_title); }
std::string GXDescriptionOverlayControl::publisher() const { return stringOf(_publisher); }
std::string GXDescriptionOverlayControl::descriptionText() const { return stringOf(_description); }

// Artwork.

void GXDescriptionOverlayControl::_setImageForSizeWithImageProxy(uint32_t size, const pf::IRef<GXImageProxy>& proxy) {
    std::optional<std::string> identifier = proxy->imageIDForImageSize(size);
    // The same ID means the picture is already shown or awaited. Without this check each refresh
    // would request it again and could put the default picture back in its place.
    if (identifier == _imageID) return;
    _imageID = identifier;
    GXImageManagerInterface* manager = GXImageManagerInterface::generalPurposeManager();
    pf::Ref<KRXImage> image = identifier && manager ? manager->imageNamed(*identifier) : nullptr;
    if (!image) {
        // Observing starts before the proxy is asked, so an announcement made during that call is
        // not lost. The flag prevents a second registration when the artwork changes while an
        // earlier picture is still awaited.
        if (!_observingImages) {
            pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
                this, &GXDescriptionOverlayControl::_imageUpdated, GXImageUpdated, nullptr);
            _observingImages = true;
        }
        image = proxy->imageForImageSize(size);
        // The proxy had the picture after all, so there is nothing to wait for and nothing to
        // cancel later.
        if (image) {
            pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXImageUpdated, nullptr);
            _observingImages = false;
            _imageProxy = nullptr;
        } else {
            // The default picture fills the place meanwhile. The proxy is kept so that
            // controlWasDeactivated() can cancel the request.
            image = proxy->defaultImageForImageSize(size);
            _imageProxy = proxy;
        }
    }
    showImage(std::move(image));
}

void GXDescriptionOverlayControl::_imageUpdated(pf::Notification* notification) {
    const pf::Value& identifier = notification->userInfo()[GXImageIDKey];
    // The observer was registered without a particular object, so announcements for other pictures
    // arrive here too. One for artwork that has since been replaced fails the comparison as well.
    if (!identifier.isString() || !_imageID || identifier.stringValue() != *_imageID) return;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXImageUpdated, nullptr);
    _observingImages = false;
    _imageProxy = nullptr;
    // The picture travels with its announcement; the cache is asked only when it does not.
    pf::Ref<KRXImage> image = notification->userInfo()[GXImageKey].objectValueAs<KRXImage>();
    if (!image)
        if (GXImageManagerInterface* manager = GXImageManagerInterface::generalPurposeManager()) image = manager->imageNamed(*_imageID);
    // If neither the notification nor the cache has the picture, the default one stays.
    if (image) showImage(std::move(image));
}

void GXDescriptionOverlayControl::showImage(pf::Ref<KRXImage> image) {
    _image = std::move(image);
    setNeedsDisplay();
}

void GXDescriptionOverlayControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    // Stops loading artwork for a panel that has left the screen.
    if (_imageProxy) _imageProxy->cancelImageRequestsForImageSizes(kArtworkSize);
}

// The press-and-hold line.

bool GXDescriptionOverlayControl::_pressAndHoldOptionAvailable() {
    if (!_showPressAndHoldDescription) return false;
    // A count of one offers no choice, hence more than one subtitle or audio option is needed,
    // while any real chapters are enough.
    if (_player && (_player->hasRealChapters() || _player->subtitleOptions().size() > 1 ||
                    _player->audioOptions().size() > 1))
        return true;
    // Speakers are asked about even without a player, so an asset or an offer can show the line
    // too.
    KRXMelviraManagerInterface* speakers = KRXMelviraManagerInterface::shared();
    return speakers && speakers->pickableSpeakers().size() > 1;
}

// Showing and fading.

void GXDescriptionOverlayControl::showOverlayWithLongTimeout() {
    _showPressAndHoldDescription = true;
    _showOverlayWithTimeout(GXThemeInfo::sharedTheme()->osdLongTimeOutValue());
}

void GXDescriptionOverlayControl::showOverlayWithShortTimeout() {
    _showPressAndHoldDescription = true;
    _showOverlayWithTimeout(GXThemeInfo::sharedTheme()->osdShortTimeOutValue());
}

void GXDescriptionOverlayControl::showOverlayWithLongTimeoutFromTapdeck() {
    // The flag persists and is read whenever the panel is laid out, so it must be cleared here to
    // undo an earlier ordinary show.
    _showPressAndHoldDescription = false;
    _showOverlayWithTimeout(GXThemeInfo::sharedTheme()->osdLongTimeOutValue());
}

void GXDescriptionOverlayControl::hideOverlay() { _hideOverlay(); }

// Stays true after the opacity has reached 0, until the end handler removes the animation, because
// the fade is not removed on completion.
bool GXDescriptionOverlayControl::fading() const { return layer()->animationForKey(kFadeKey) != nullptr; }

void GXDescriptionOverlayControl::_showOverlayWithTimeout(double seconds) {
    _updateCurrentMediaInfo();
    layer()->removeAnimationForKey(kFadeKey);
    // Cancels the earlier timer, so showing a visible panel again restarts the full time-out.
    _showOverlay();
    // The timer must not keep the control alive; if the control is gone when it fires, nothing
    // happens.
    pf::Weak<GXDescriptionOverlayControl> weak(this);
    _fadeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weak](pf::Timer* timer) {
        if (pf::Ref<GXDescriptionOverlayControl> strong = weak.strongRef()) strong->_fadeOverlay(timer);
    });
}

void GXDescriptionOverlayControl::_showOverlay() {
    // Brings a half-faded panel back to full opacity at once.
    layer()->removeAnimationForKey(kFadeKey);
    if (_fadeTimer) _fadeTimer->invalidate();
    _fadeTimer = nullptr;
    setHidden(false);
    setNeedsDisplay();
}

void GXDescriptionOverlayControl::_hideOverlay() {
    if (!isHidden()) {
        if (_fadeTimer) _fadeTimer->invalidate();
        _fadeTimer = nullptr;
        setHidden(true);
    }
    // Needed even when already hidden: the finished fade holds the opacity at 0, and a panel
    // unhidden with it in place would stay invisible.
    layer()->removeAnimationForKey(kFadeKey);
}

void GXDescriptionOverlayControl::_fadeOverlay(pf::Timer*) {
    // The one-shot timer has just fired, so there is nothing left to invalidate.
    _fadeTimer = nullptr;
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setToValue(0.0);
    // The layer's own opacity is never changed. Without holding the end value, the panel would
    // flash back to full strength between the end of the fade and the call that hides it.
    fade->setFillMode(pf::FillMode::Both);
    fade->setRemovedOnCompletion(false);
    fade->setDuration(0.25);
    // The layer holds the animation and the animation its delegate, so a strong reference here
    // would make the control keep itself alive.
    pf::Weak<GXDescriptionOverlayControl> weak(this);
    fade->setDelegate(pf::IRef<pf::AnimationDelegate>(
        KRXBlockAnimationDelegate::initWithEndHandler([weak](pf::Animation& animation, bool finished) {
            if (pf::Ref<GXDescriptionOverlayControl> strong = weak.strongRef())
                strong->animationDidStopFinished(animation, finished);
        })));
    layer()->addAnimationForKey(fade, kFadeKey);
}

void GXDescriptionOverlayControl::animationDidStopFinished(pf::Animation&, bool finished) {
    // A fade that was interrupted, for instance by a new show call, must not hide the panel.
    if (finished) _hideOverlay();
    layer()->removeAnimationForKey(kFadeKey);
}

// Layout and drawing.

double GXDescriptionOverlayControl::scale() const { return GXScreen::drawingBounds().size.height / 720; }

void GXDescriptionOverlayControl::layoutSubcontrols() {
    if (!_customOverlay) return;
    const pf::Size size = bounds().size;
    const double height = _customOverlay->sizeThatFits(size).height;
    // With y up, this anchor is the middle of the overlay's top edge, and the centre below puts it
    // on the middle of the control's top edge. An overlay 200 high in a control 290 high covers y
    // from 90 to 290.
    _customOverlay->setAnchorPoint({0.5, 1});
    _customOverlay->setBounds(pf::Rect(0, 0, size.width, height));
    _customOverlay->setCenter({size.width * 0.5, size.height});
}

// Works from the top down, with the panel's top fixed and its height V following the description.
// The traces below take a control of 1036 x 290 on a screen 720 high, so s = 1 and I = 3.
GXDescriptionOverlayControl::Layout GXDescriptionOverlayControl::drawingLayout() {
    Layout layout;
    const double W = bounds().size.width, H = bounds().size.height;
    const double s = scale();
    const double I = std::ceil(3 * s);
    if (_customOverlay) {
        const double fitted = _customOverlay->sizeThatFits(bounds().size).height;
        layout.panel = pf::Rect(I / 2, H - I / 2 - fitted, W - I, fitted);
        return layout;
    }
    // F is the margin and O the height of a text line: floor(287 x 0.075) = 21 and floor((290 -
    // 42) x 0.1) = 24.
    const double F = std::floor((H - I) * 0.075);
    const double O = std::floor((H - 2 * F) * 0.1);
    const double dMin = std::floor(80 * s), dMax = std::floor(150 * s);
    const bool pressAndHold = _pressAndHoldOptionAvailable();
    const double P = pressAndHold ? O : 0;
    double ratingHeight = 0, rw = 0;
    if (_ratingImage) {
        ratingHeight = std::floor(27 * s);
        const double aspect = _ratingImage->aspectRatio();
        rw = std::floor(ratingHeight * aspect);
    }

    // A square picture is drawn as a landscape one.
    double w = 0, h = 0;
    // Stays 0 without a picture or with one of no usable shape; then w stays 0, the artwork
    // rectangle stays empty and the text starts at 2F.
    const double a = _image ? _image->aspectRatio() : 0;
    if (_image && a >= 1) {
        w = std::floor(145 * s);
        h = std::floor(145 * s / a);
    } else if (_image && a > 0) {
        // Provisional size. The final height depends on V, V on the description, and the
        // description on the width left beside the picture, so the tallest case is assumed for
        // measuring.
        h = H - I - 2 * F;
        w = std::floor(a * h);
    }

    double d = dMin;
    if (_description) {
        const double measured = typographicBoundsWithConstraint(
                                    *_description, {std::floor(W - (3.5 * F + w)), std::floor(H - 2 * F)})
                                    .height;
        // Keeps the description between 80 and 150 high at this scale, so a short text does not
        // collapse the panel and a long one does not outgrow it.
        d = std::clamp(measured, dMin, dMax);
    }
    const bool publisherOrRating = _publisher || _ratingImage;
    // With d = 100 and no press-and-hold line, V = 63 + 24 + 100 + 24 = 211. That line adds
    // another 24, and the lack of both publisher and rating takes 24 away.
    double V = std::floor(3 * F + O + d + O + P);
    if (!publisherOrRating) V = std::floor(V - O);
    V = std::min(V, H);
    // Applied after the limit to H, so the minimum wins where the two conflict. Here it is 63 + 24
    // + 80 + 24 = 191.
    V = std::max(V, std::floor(3 * F + O + dMin + O + P));
    // For V = 211 the panel starts at y = 1.5 + 76 = 77.5 and ends at 288.5. A change of V moves
    // the bottom edge and leaves the top at H - I / 2.
    layout.panel = pf::Rect(I / 2, I / 2 + (H - I - V), W - I, V);
    // The portrait picture now gets its real size from V. With an aspect of 2/3, h = 211 - 42 =
    // 169 and w = 112.
    if (_image && a > 0 && a < 1) {
        h = V - 2 * F;
        w = std::floor(a * h);
    }
    if (_image && a > 0) layout.artwork = pf::Rect(F, layout.panel.origin.y + V - F - h, w, h);
    if (_ratingImage) layout.rating = pf::Rect(W - F - rw, H - F - ratingHeight, rw, ratingHeight);
    // Title and publisher stop short of the rating badge. The description lies below the badge and
    // may run wider.
    const double textX = 2 * F + w, textWidth = W - (4 * F + w + rw);
    if (_title) layout.title = pf::Rect(textX, H - F - O, textWidth, O);
    if (_publisher) layout.publisher = pf::Rect(textX, H - F - 2 * O, textWidth, O);
    if (_description) {
        // Half a margin separates the description from the line above it: with a publisher,
        // floor(290 - 21 - 48 - 10.5 - 100) = 110. Without publisher and rating it moves up by one
        // line.
        const double y = publisherOrRating ? std::floor(H - F - 2 * O - 0.5 * F - d) : std::floor(H - F - O - 0.5 * F - d);
        layout.description = pf::Rect(textX, y, std::floor(W - (3.5 * F + w)), d);
    }
    if (pressAndHold)
        layout.pressAndHold = pf::Rect(std::floor(textX), std::floor(layout.panel.origin.y + 0.5 * F),
                                       std::floor(W - (3.5 * F + w)), O);
    return layout;
}

void GXDescriptionOverlayControl::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    if (isHidden()) return;
    const Layout layout = drawingLayout();
    context.setFillColor(_fillColor.get());
    context.beginPath();
    context.addRoundedRect(layout.panel, std::floor(bounds().size.width * 0.01));
    context.fillPath();
    // The overlay is a subview and draws itself, so the panel is all that is needed here.
    if (_customOverlay) return;
    if (_image && !layout.artwork.isEmpty()) _image->drawImageInContextRect(context, layout.artwork);
    if (_ratingImage && !layout.rating.isEmpty()) _ratingImage->drawImageInContextRect(context, layout.rating);
    if (_title) drawInRectContext(*_title, layout.title, context);
    if (_publisher) drawInRectContext(*_publisher, layout.publisher, context);
    if (_description) drawInRectContext(*_description, layout.description, context);
    // Both tests matter: the string is made when an asset is read, and the rectangle is set when
    // there is something to pick.
    if (_pressAndHoldDescription && !layout.pressAndHold.isEmpty())
        drawInRectContext(*_pressAndHoldDescription, layout.pressAndHold, context);
}

std::string GXDescriptionOverlayControl::accessibilityLabel() const {
    return GXAXJoinLabels({stringOf(_title), stringOf(_publisher), stringOf(_description),
                           _image ? _image->accessibilityLabel() : std::string(),
                           _ratingImage ? _ratingImage->accessibilityLabel() : std::string()});
}
