/*
 * Draws a page header made of one large picture with a title, subtitle, title picture and
 * decorator over it, and swaps these for the focused poster's own while a chosen shelf has focus.
 * The default picture is either given directly or loaded through an image proxy while the header
 * is active. Activation starts that load and, when a source ID is set, an observer of focus
 * changes plus one delayed search for the shelf. A poster found either way goes through
 * takePoster, which waits until the pictures the poster names are in hand before one switch
 * replaces the header's contents. Until then, and for posters without a large picture, the
 * defaults are shown. Image notifications are not tied to one sender, so the handlers pick theirs
 * by image ID.
 */
#include "channels/pages/KRXDynamicImageHeaderView.h"

#include "channels/pages/KRXPageViewLayout.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"

#include <algorithm>
#include <cmath>

namespace {

// Seconds from activation to the search for the shelf. The header may have been deactivated in the
// meantime, so searchEarlyFocus checks that again.
constexpr double kEarlyFocusDelay = 0.1;


// The size test keeps the subtraction from wrapping when the suffix is longer than the text. An
// empty suffix matches every text, so the caller rules out an empty source ID first.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A missing proxy gives nullopt, which never equals a string, so the handlers can compare an
// incoming ID against proxies that are not set.
std::optional<std::string> imageID(const pf::IRef<GXImageProxy>& proxy) {
    if (!proxy) return std::nullopt;
    return proxy->imageIDForImageSize(GXImageSizeDefault);
}

// Callers read null together with a set proxy as a picture that is still awaited, and null without
// a proxy as a picture that is not wanted.
pf::Ref<KRXImage> imageOf(const pf::IRef<GXImageProxy>& proxy) {
    return proxy ? proxy->imageForImageSize(GXImageSizeDefault) : nullptr;
}

// Stored defaults and the text views each get their own string, so changing one does not alter the
// other.
pf::Ref<pf::AttributedString> copied(const pf::AttributedString* string) {
    return string ? string->copy() : nullptr;
}

// Installs a fade as the layer's action for content changes, keeping its other actions.
void fadeContents(GXControl* control, double duration) {
    if (!control) return;
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(duration);
    // A control whose actions are not a dictionary yet starts from an empty one, so that the key
    // can be set.
    pf::Value actions = control->actions().isDictionary() ? control->actions() : pf::Value::dictionary();
    actions.setObjectForKey(pf::Value(pf::Ref<pf::Object>(fade)), "contents");
    control->setActions(actions);
}

}  // namespace

// Only the three image views are made here. The title and subtitle views arrive through their
// setters and may stay null, so the code that uses them checks first.
KRXDynamicImageHeaderView::KRXDynamicImageHeaderView()
    : _uberImageView(GXImageControl::imageControl()),
      _titleImageView(GXImageControl::imageControl()),
      _decoratorImageView(GXImageControl::imageControl()) {
    addSubview(_uberImageView);
    addSubview(_titleImageView);
    addSubview(_decoratorImageView);
    setAcceptsFocus(false);
    setAvoidsCursor(true);
    setIgnoreDirectionalInfoForFocus(true);
    // Comes after the subviews are added, because the setter places the mask relative to the uber
    // image view, which must already be in the header.
    setShouldDisplayGradient(true);
}

// The observer blocks hold the header weakly, so a registered observer does not keep it alive, and
// tokens can still be set when it is destroyed.
KRXDynamicImageHeaderView::~KRXDynamicImageHeaderView() {
    auto center = pf::NotificationCenter::defaultCenter();
    for (auto* token : {_imageNotificationToken.get(), _overrideUberImageUpdatedNotificationToken.get(),
                        _overrideUberImageNotAvailableNotificationToken.get(), _focusChangeNotificationToken.get()})
        if (token) center->removeObserver(token);
}

void KRXDynamicImageHeaderView::setShouldDisplayGradient(bool display) {
    if (display == _shouldDisplayGradient) return;
    _shouldDisplayGradient = display;
    if (display) {
        _uberImageViewMask = GXImageControl::imageControl();
        auto bundle = primaryResourceBundle();
        std::string path = bundle ? pathForImageOfType(*bundle, "Mask-Uber", "png") : std::string();
        // Without a bundle or a path the mask view is still added and laid out, just without a
        // picture.
        if (!path.empty()) _uberImageViewMask->setImageAsContents(KRXImage::imageWithPath(path));
        // Directly above the uber image and therefore below the texts and the other pictures,
        // which the gradient must not cover.
        insertSubviewAboveSubview(_uberImageViewMask, _uberImageView.get());
    } else if (_uberImageViewMask) {
        _uberImageViewMask->removeFromSuperview();
        _uberImageViewMask = nullptr;
    }
}

// A direct picture and a proxy are alternative sources, so setting one clears the other. The
// cancel has to come first because it works on the old proxy. The promised bounds and insets are
// zeroed so that sizeThatFits does not measure by them when the new picture is null.
void KRXDynamicImageHeaderView::setInitialUberImage(pf::Ref<KRXImage> image) {
    cancelInitialImageLoad();
    _initialUberImageProxy = nullptr;
    _initialUberImageProxyPixelBounds = {};
    _initialUberImageProxyInsets = {};
    setInitialImageInternal(std::move(image));
}

void KRXDynamicImageHeaderView::setInitialUberImageProxyPixelBoundsAlignmentRectInsets(pf::IRef<GXImageProxy> proxy,
                                                                                       pf::Size pixelBounds,
                                                                                       const pf::EdgeInsets& insets) {
    cancelInitialImageLoad();
    _initialUberImage = nullptr;
    _initialUberImageProxy = std::move(proxy);
    // The bounds and insets stand in for the picture in sizeThatFits, so the header can be given
    // its size before anything is loaded.
    _initialUberImageProxyPixelBounds = pixelBounds;
    _initialUberImageProxyInsets = insets;
    // An inactive header keeps the proxy and starts the load in controlWasActivated.
    if (active()) loadInitialImage();
}

// A text view copies its text as the default it returns to.
void KRXDynamicImageHeaderView::replaceTextView(pf::Ref<GXTextControl>& slot, pf::Ref<GXTextControl> view,
                                                pf::Ref<pf::AttributedString>& defaultText) {
    if (!KRXReplaceSubview(*this, slot, std::move(view))) return;
    // The default is taken once, at this moment, so the text must be set on the view before it is
    // handed over. Its first character's attributes also style the posters' titles.
    defaultText = slot ? copied(slot->attributedString()) : nullptr;
    setNeedsLayout();
}

void KRXDynamicImageHeaderView::setTitleView(pf::Ref<GXTextControl> view) {
    replaceTextView(_titleView, std::move(view), _defaultTitle);
}

void KRXDynamicImageHeaderView::setSubtitleView(pf::Ref<GXTextControl> view) {
    replaceTextView(_subtitleView, std::move(view), _defaultSubtitle);
}

void KRXDynamicImageHeaderView::setTitleImageView(pf::Ref<GXImageControl> view) {
    if (KRXReplaceSubview(*this, _titleImageView, std::move(view))) setNeedsLayout();
}

void KRXDynamicImageHeaderView::setDecoratorImageView(pf::Ref<GXImageControl> view) {
    if (KRXReplaceSubview(*this, _decoratorImageView, std::move(view))) setNeedsLayout();
}

// The ID is matched against the end of a shelf's identifier. Set it before activation: while it is
// empty, controlWasActivated returns without registering the focus observer.
void KRXDynamicImageHeaderView::setUberImageSourceID(const std::string& sourceID) {
    if (sourceID != _uberImageSourceID) _uberImageSourceID = sourceID;
}

// The initial image.

void KRXDynamicImageHeaderView::loadInitialImage() {
    if (!_initialUberImageProxy) return;
    // A picture already in hand is taken at once, with no observer.
    if (auto image = imageOf(_initialUberImageProxy)) {
        takeInitialImage(image);
        return;
    }
    // A token means the wait is already on, so repeated calls do not register a second observer.
    if (_imageNotificationToken) return;
    pf::Weak<KRXDynamicImageHeaderView> weak(this);
    _imageNotificationToken = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXImageUpdated, nullptr, pf::DispatchQueue::main(), [weak](pf::Notification* notification) {
            if (auto header = weak.strongRef()) header->initialImageUpdated(notification);
        });
}

void KRXDynamicImageHeaderView::initialImageUpdated(pf::Notification* notification) {
    auto id = imageID(_initialUberImageProxy);
    // The observer hears of every updated image. Other IDs leave the wait untouched, and so does a
    // proxy that has been cleared.
    if (!id || notification->userInfo()[GXImageIDKey].stringValue() != *id) return;
    pf::NotificationCenter::defaultCenter()->removeObserver(_imageNotificationToken.get());
    _imageNotificationToken = nullptr;
    if (auto image = imageOf(_initialUberImageProxy)) takeInitialImage(image);
}

void KRXDynamicImageHeaderView::takeInitialImage(pf::Ref<KRXImage> image) {
    // A picture that comes while the header is inactive is dropped. The proxy is kept, so the next
    // activation asks for it again.
    if (!active()) return;
    pf::Size promised = _initialUberImageProxyPixelBounds;
    // With a promise of 1280x400 and a picture of 1280x400, the promised insets are put on the
    // picture and the size already reported still holds, so the parent is left alone. With a
    // picture of 1280x420, or with no promise, the reported size may change and the parent has to
    // lay out again.
    if (promised != pf::Size{} && promised == image->pixelBounds().size)
        image = image->imageWithAlignmentRectInsets(_initialUberImageProxyInsets);
    else if (auto* parent = superview())
        parent->setNeedsLayout();
    setInitialImageInternal(std::move(image));
}

void KRXDynamicImageHeaderView::setInitialImageInternal(pf::Ref<KRXImage> image) {
    _initialUberImage = std::move(image);
    _uberImageView->setImageAsContents(_initialUberImage);
    if (_initialUberImage) setNeedsLayout();
}

// Can be called with no load under way. It keeps the proxy itself, so loadInitialImage can start
// over later.
void KRXDynamicImageHeaderView::cancelInitialImageLoad() {
    if (_imageNotificationToken) pf::NotificationCenter::defaultCenter()->removeObserver(_imageNotificationToken.get());
    _imageNotificationToken = nullptr;
    if (_initialUberImageProxy) _initialUberImageProxy->cancelImageRequestsForImageSizes(GXImageSizeDefault);
}

void KRXDynamicImageHeaderView::controlWasActivated() {
    GXControl::controlWasActivated();
    if (_initialUberImageProxy) loadInitialImage();
    if (_uberImageSourceID.empty()) return;
    pf::Weak<KRXDynamicImageHeaderView> weak(this);
    // The token check keeps a repeated activation from registering twice.
    if (!_focusChangeNotificationToken)
        _focusChangeNotificationToken = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kGXControlFocusChangedNotification, nullptr, pf::DispatchQueue::main(), [weak](pf::Notification* notification) {
                if (auto header = weak.strongRef())
                    header->_setOverrideDataFromShelfForEarlyFocus(dynamic_cast<GXControl*>(notification->object()), false);
            });
    // Focus notifications report changes only, so a shelf that is already settled would go
    // unnoticed without this search. The delayed call is not cancelled on deactivation. If two of
    // them run after a quick off and on, the second finds the same poster and takePoster returns
    // early.
    pf::RunLoop::main()->performAfterDelay(kEarlyFocusDelay, [weak] {
        if (auto header = weak.strongRef()) header->searchEarlyFocus();
    });
}

void KRXDynamicImageHeaderView::controlWasDeactivated() {
    if (_focusChangeNotificationToken) pf::NotificationCenter::defaultCenter()->removeObserver(_focusChangeNotificationToken.get());
    _focusChangeNotificationToken = nullptr;
    GXControl::controlWasDeactivated();
    // Only a picture that came through a proxy is let go, since the next activation can load it
    // again. A picture set directly has no proxy to bring it back and is kept.
    if (_initialUberImageProxy) {
        cancelInitialImageLoad();
        _initialUberImage = nullptr;
    }
}

// Looks among the children of the grandparent, so the shelf has to be a sibling of the header's
// parent; deeper nesting is not searched. The first shelf that yields a poster ends the search.
void KRXDynamicImageHeaderView::searchEarlyFocus() {
    if (!active()) return;
    GXControl* parent = superview();
    GXControl* grandparent = parent ? parent->superview() : nullptr;
    if (!grandparent) return;
    // Works on a copy that holds strong references, because handling a shelf moves its focus and
    // asks its data source, which could change the subviews during the loop.
    for (const auto& child : std::vector<pf::Ref<GXControl>>(grandparent->subviews()))
        if (_setOverrideDataFromShelfForEarlyFocus(child.get(), true)) return;
}

// The focused poster.

bool KRXDynamicImageHeaderView::_setOverrideDataFromShelfForEarlyFocus(GXControl* candidate, bool earlyFocus) {
    // The candidate may be any control that sent a focus change. Anything but the named shelf
    // returns false and leaves the current override alone. With the source ID "hero", a shelf
    // identified as "page.hero" matches and "page.list" does not.
    auto* shelf = dynamic_cast<GXMediaShelfView*>(candidate);
    if (!shelf || _uberImageSourceID.empty() || !endsWith(shelf->identifier(), _uberImageSourceID)) return false;
    pf::Ref<GXControl> poster(shelf->selectedControl());
    // Just after activation the shelf may have no selected control. Its focus is then set to the
    // first item of the first section, and the poster is taken from the data source. Later focus
    // changes pass false and use the selection only.
    if (earlyFocus && !poster) {
        auto path = pf::IndexPath::make(0, 0);
        shelf->setFocusedIndexPath(*path);
        if (auto source = shelf->dataSource())
            if (auto item = source->mediaShelfItemAtIndexPath(*shelf, *path)) poster = *item;
    }
    if (auto* posterControl = dynamic_cast<GXPosterControl*>(poster.get())) {
        takePoster(*posterControl);
        return true;
    }
    // No poster came out of the shelf, so nothing may keep waiting for the previous poster's
    // pictures. Returning false lets the early search go on to the next sibling.
    removeOverrideObservers();
    clearOverrides();
    setNeedsLayout();
    return false;
}

// Clearing the proxies matters as much as clearing the pictures: takePoster compares against the
// uber proxy and would otherwise ignore the same poster when it comes back.
void KRXDynamicImageHeaderView::clearOverrides() {
    _overrideUberImage = _overrideTitleImage = _overrideDecoratorImage = nullptr;
    _overrideUberImageProxy = _overrideTitleImageProxy = _overrideDecoratorImageProxy = nullptr;
    _overrideTitle = _overrideSubtitle = nullptr;
}

void KRXDynamicImageHeaderView::removeOverrideObservers() {
    auto center = pf::NotificationCenter::defaultCenter();
    if (_overrideUberImageUpdatedNotificationToken) center->removeObserver(_overrideUberImageUpdatedNotificationToken.get());
    if (_overrideUberImageNotAvailableNotificationToken)
        center->removeObserver(_overrideUberImageNotAvailableNotificationToken.get());
    _overrideUberImageUpdatedNotificationToken = _overrideUberImageNotAvailableNotificationToken = nullptr;
}

void KRXDynamicImageHeaderView::takePoster(GXPosterControl& poster) {
    const pf::IRef<GXImageProxy>& uber = poster.uberImageProxy();
    // The uber proxy identifies the current poster. Repeated focus notifications for it neither
    // restart the wait nor switch the contents again.
    if (uber == _overrideUberImageProxy) return;
    // Must come before the new registrations below, which overwrite the tokens and would leave the
    // old observers without a way to be removed.
    removeOverrideObservers();
    if (!uber) {
        clearOverrides();
        showDefaults();
        return;
    }
    auto text = [](const pf::AttributedString* string, bool hide, const pf::Value& attributes) {
        std::string plain = string ? string->string() : std::string();
        // An empty or hidden text becomes a single space, so the poster shows a blank line that
        // still carries attributes and not the page's own title.
        if (plain.empty() || hide) plain = " ";
        return pf::AttributedString::withString(plain, attributes);
    };
    _overrideTitle = text(poster.title(), poster.hideUberTitle(), titleAttributes());
    _overrideSubtitle = text(poster.subtitle(), poster.hideUberSubtitle(), subtitleAttributes());

    pf::Weak<KRXDynamicImageHeaderView> weak(this);
    auto center = pf::NotificationCenter::defaultCenter();
    // Both observers are registered before the proxies are asked for their pictures, so one that
    // arrives in between is not missed.
    _overrideUberImageUpdatedNotificationToken = center->addObserverForNameObjectQueueUsingBlock(
        GXImageUpdated, nullptr, pf::DispatchQueue::main(), [weak](pf::Notification* notification) {
            if (auto header = weak.strongRef()) header->overrideImageUpdated(notification);
        });
    _overrideUberImageNotAvailableNotificationToken = center->addObserverForNameObjectQueueUsingBlock(
        GXImageNotAvailable, nullptr, pf::DispatchQueue::main(), [weak](pf::Notification* notification) {
            if (auto header = weak.strongRef()) header->overrideImageNotAvailable(notification);
        });

    _overrideUberImageProxy = uber;
    _overrideTitleImageProxy = poster.uberTitleImageProxy();
    _overrideDecoratorImageProxy = poster.uberDecoratorImageProxy();
    _overrideUberImage = imageOf(_overrideUberImageProxy);
    _overrideTitleImage = imageOf(_overrideTitleImageProxy);
    _overrideDecoratorImage = imageOf(_overrideDecoratorImageProxy);
    // With everything in hand there is nothing to wait for. Otherwise the observers stay and the
    // defaults are shown in the meantime.
    if (overrideIsComplete()) removeOverrideObservers();
    showOverrideOrDefaults();
}

// The uber picture is required; the other two count only when the poster names them. With the uber
// picture loaded, a title proxy still without its picture and no decorator proxy, this is false,
// and it turns true when the title picture arrives.
bool KRXDynamicImageHeaderView::overrideIsComplete() const {
    return _overrideUberImage && (_overrideTitleImage || !_overrideTitleImageProxy) &&
           (_overrideDecoratorImage || !_overrideDecoratorImageProxy);
}

void KRXDynamicImageHeaderView::showOverrideOrDefaults() {
    if (overrideIsComplete())
        _switchToUberImageDecoratorImageTitleImageTitleSubtitle(_overrideUberImage.get(), _overrideDecoratorImage.get(),
                                                                _overrideTitleImage.get(), _overrideTitle.get(),
                                                                _overrideSubtitle.get());
    else
        showDefaults();
}

void KRXDynamicImageHeaderView::showDefaults() {
    // The defaults have no title picture or decorator, so null is passed to clear those a poster
    // put up.
    _switchToUberImageDecoratorImageTitleImageTitleSubtitle(_initialUberImage.get(), nullptr, nullptr, _defaultTitle.get(),
                                                            _defaultSubtitle.get());
}

void KRXDynamicImageHeaderView::overrideImageUpdated(pf::Notification* notification) {
    // Pictures that arrive while the header is off screen are dropped.
    if (!active()) return;
    const std::string id = notification->userInfo()[GXImageIDKey].stringValue();
    if (id.empty()) return;
    if (imageID(_overrideUberImageProxy) == id)
        _overrideUberImage = imageOf(_overrideUberImageProxy);
    else if (imageID(_overrideTitleImageProxy) == id)
        _overrideTitleImage = imageOf(_overrideTitleImageProxy);
    else if (imageID(_overrideDecoratorImageProxy) == id)
        _overrideDecoratorImage = imageOf(_overrideDecoratorImageProxy);
    else
        return;
    // Pictures are collected silently until the set is complete, so a poster with three pictures
    // causes one switch and not three.
    if (!overrideIsComplete()) return;
    removeOverrideObservers();
    showOverrideOrDefaults();
}

void KRXDynamicImageHeaderView::overrideImageNotAvailable(pf::Notification* notification) {
    // This notification carries the image ID in its object, unlike the update notification, which
    // has it in its user info.
    auto* object = dynamic_cast<GXImageIDObject*>(notification->object());
    if (!object) return;
    const std::string& id = object->imageID();
    // Without its uber picture a poster has nothing to show, so the wait ends and the defaults
    // return.
    if (imageID(_overrideUberImageProxy) == id) {
        removeOverrideObservers();
        _overrideUberImage = _overrideDecoratorImage = nullptr;
        _overrideTitle = _overrideSubtitle = nullptr;
        showDefaults();
    } else if (imageID(_overrideTitleImageProxy) == id) {
        _overrideTitleImage = nullptr;
    } else if (imageID(_overrideDecoratorImageProxy) == id) {
        _overrideDecoratorImage = nullptr;
    }
}

void KRXDynamicImageHeaderView::_switchToUberImageDecoratorImageTitleImageTitleSubtitle(
    KRXImage* uber, KRXImage* decorator, KRXImage* titleImage, pf::AttributedString* title, pf::AttributedString* subtitle) {
    // The uber picture stands for the whole set: when it is already up, the call ends before any
    // fade or text change. This is why showDefaults can be called again and again while a poster's
    // pictures are loading.
    if (_uberImageView->image() == uber) return;
    _uberImageView->setImageAsContents(pf::Ref<KRXImage>(uber));
    if (_titleImageView) _titleImageView->setImageAsContents(pf::Ref<KRXImage>(titleImage));
    if (_decoratorImageView) _decoratorImageView->setImageAsContents(pf::Ref<KRXImage>(decorator));
    for (GXControl* control : std::initializer_list<GXControl*>{_uberImageView.get(), _decoratorImageView.get(),
                                                               _titleView.get(), _subtitleView.get()})
        fadeContents(control, _uberImageCrossfadeDuration);
    if (_titleView) {
        // The view gets a copy, so the stored default or override text stays as it was.
        _titleView->setAttributedString(copied(title));
        _titleView->setNeedsLayout();
    }
    if (_subtitleView) {
        _subtitleView->setAttributedString(copied(subtitle));
        _subtitleView->setNeedsLayout();
    }
    if (_decoratorImageView) _decoratorImageView->setNeedsLayout();
    if (_titleView && _titleView->superview()) _titleView->superview()->setNeedsLayout();
    setNeedsLayout();
}

pf::Value KRXDynamicImageHeaderView::titleAttributes() const {
    // A poster's title takes the look of the page's own title. The length check is needed because
    // index 0 exists only in a text that is not empty.
    if (_defaultTitle && _defaultTitle->length() > 0) return _defaultTitle->attributesAtIndex(0);
    return GXTextAttributesForFontStyle(72, 6, GXColorWhite(), 0, 1);
}

pf::Value KRXDynamicImageHeaderView::subtitleAttributes() const {
    if (_defaultSubtitle && _defaultSubtitle->length() > 0) return _defaultSubtitle->attributesAtIndex(0);
    static const auto halfWhite = PFColor::colorWithRGBA(1, 1, 1, 0.5);
    return GXTextAttributesForFontStyle(23, 0, halfWhite.get(), 0, 3);
}

// Geometry.

pf::Size KRXDynamicImageHeaderView::sizeThatFits(pf::Size proposed) const {
    // A filling header takes whatever it is offered, and neither picture nor promise is looked at.
    if (_sizesToFill) return proposed;
    pf::Size natural;
    pf::EdgeInsets insets;
    // A loaded picture is measured with its own alignment insets; before that the promised numbers
    // are used. With neither, the size comes out as zero.
    if (_initialUberImage) {
        natural = _uberImageView->sizeThatFits(proposed);
        insets = _initialUberImage->alignmentRectInsets();
    } else {
        natural = _initialUberImageProxyPixelBounds;
        insets = _initialUberImageProxyInsets;
    }
    // The insets are margins of the picture that do not count toward the header's size: 1280x450
    // with a bottom inset of 50 gives 1280x400.
    const pf::Size content{natural.width - insets.left - insets.right, natural.height - insets.top - insets.bottom};
    // All four must be positive: the content height is a divisor, and a zero in the proposal means
    // that side is not given. Content of 1280x400 keeps its ratio of 3.2, and the result is
    // rounded down to whole units.
    if (proposed.width > 0 && proposed.height > 0 && content.width > 0 && content.height > 0) {
        pf::Rect r = GXCenteredRectWithAspectRatio(content.width / content.height, proposed.width, proposed.height);
        return {std::floor(r.size.width), std::floor(r.size.height)};
    }
    // Reached when the proposal lacks a side. The preferred width then takes its place, with the
    // content's own height as the other bound.
    const double preferred = KRXNormToWidth(_preferredWidth);
    if (preferred > 0 && content.width > 0 && content.height > 0) {
        pf::Rect r = GXCenteredRectWithAspectRatio(content.width / content.height, preferred, content.height);
        return {std::floor(r.size.width), std::floor(r.size.height)};
    }
    return content;
}

void KRXDynamicImageHeaderView::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    const pf::Rect b = bounds();
    const pf::EdgeInsets pad = KRXNormToInsets(_padding);
    const double textWidth = KRXPageNormWidth(600), textLeft = KRXPageNormWidth(96), topGap = KRXPageNormWidth(50);
    // The y axis points up, so items are hung from the top by subtracting their heights. With
    // bounds 400 high from 0 and a top padding of 20, top is 380, and a picture 300 high gets y =
    // 80.
    const double top = b.origin.y + b.size.height - pad.top;
    const double contentWidth = b.size.width - pad.left - pad.right;
    const double bottom = b.origin.y + pad.bottom;

    pf::Size uber = _uberImageView->sizeThatFits(b.size);
    _uberImageView->setFrame({0, top - uber.height, uber.width, uber.height});
    if (_uberImageViewMask) {
        pf::Size mask = _uberImageViewMask->sizeThatFits(uber);
        // The mask is as wide as the picture but keeps its own fitted height, and it rises from
        // the bottom padding, not from the picture's lower edge.
        _uberImageViewMask->setFrame({0, bottom + _gradientVerticalOffset, uber.width, mask.height});
    }
    const double textTop = top - topGap;
    double titleHeight = 0;
    // A title picture replaces the title text. Whichever is not used gets an empty frame, so it
    // does not stay where an earlier layout put it.
    const bool hasTitleImage = _titleImageView && _titleImageView->image();
    if (!hasTitleImage) {
        if (_titleView) {
            // Long titles are capped at the same height they are measured with. The resulting
            // height is also what pushes the subtitle down.
            titleHeight = std::min(_titleView->renderedSizeWithMaxSize({textWidth, KRXPageNormHeight(122)}).height, KRXPageNormHeight(122));
            _titleView->setFrame({textLeft, textTop - titleHeight, textWidth, titleHeight});
        }
        if (_titleImageView) _titleImageView->setFrame({});
    } else {
        pf::Size fitted = _titleImageView->sizeThatFits({textWidth, KRXPageNormHeight(150)});
        _titleImageView->setFrame({textLeft, textTop - fitted.height, fitted.width, fitted.height});
        titleHeight = fitted.height;
        if (_titleView) _titleView->setFrame({});
    }
    if (_subtitleView) {
        double height = _subtitleView->sizeThatFits({textWidth, KRXPageNormHeight(26)}).height;
        // Hangs below whichever title is shown. If the norm helpers returned their arguments
        // unchanged, a textTop of 330, a title of 80 and a subtitle of 26 would give y = 330 - 80
        // - 9 - 26 = 215. Without any title the height is 0 and only the gap remains.
        _subtitleView->setFrame({textLeft, textTop - titleHeight - KRXPageNormHeight(9) - height, textWidth, height});
    }
    if (_decoratorImageView) {
        if (_decoratorImageView->image()) {
            pf::Size d = _decoratorImageView->sizeThatFits({textWidth, KRXPageNormHeight(150)});
            // Mirrors the text's left margin on the right: with a content width of 1280, a margin
            // of 96 and a decorator 200 wide, x is 984. Its top edge lines up with the title's.
            _decoratorImageView->setFrame({contentWidth - textLeft - d.width, textTop - d.height, d.width, d.height});
        } else {
            _decoratorImageView->setFrame({});
        }
    }
}
