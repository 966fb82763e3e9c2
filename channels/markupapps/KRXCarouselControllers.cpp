/*
 * Turns the items of a carousel element into controls and decides where they stand while the
 * carousel moves. Three controllers share one pattern: an update stores the items and reloads the
 * carousel view, which asks back by index for the controls. The plain one leaves placement to a
 * ready-made UI delegate, while coverflow and one-up act as their own: they answer with a
 * configuration of positions, focus range and duration, and place items by the configuration held
 * in the operation's context. Placement writes an item's final layer state at once and returns a
 * separate animation that shows the way there.
 */
#include "channels/markupapps/KRXCarouselControllers.h"

#include "channels/markupapps/KRXAppControlConfigurationFactory.h"
#include "channels/markupapps/KRXAppControlConversion.h"
#include "channels/markupapps/KRXAppControlFactory.h"
#include "channels/markupapps/KRXAppEventDelegate.h"
#include "channels/markupapps/KRXLockupConfiguration.h"
#include "channels/markupapps/KRXShowcaseViews.h"
#include "channels/markupapps/LKImageElementImageConversion.h"
#include "channels/screens/KRXFeedShowcaseCarouselViewUIDelegate.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXImageProxy.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"
#include "ui/widgets/KRXCarouselViewUIOpTypeEventInfo.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <algorithm>

namespace {

// In seconds, and also the upper limit for chained moves, so a chained coverflow move is never
// slower than a lone one.
constexpr double kCoverflowMoveDuration = 0.37;
constexpr double kCoverflowShortestChainedMove = 0.25;
constexpr double kOneupMoveDuration = 0.5;
constexpr double kInactiveLoadDelay = 0.3;
constexpr double kSideScale = 0.75;

struct ConvertedImage {
    pf::IRef<GXImageProxy> proxy;
    pf::Size size;  // as the conversion reports it; zero when unknown
};

// An element that is not an image gives an empty proxy and a zero size, which callers take as "no
// picture" and "size unknown".
ConvertedImage convertImage(const pf::Ref<LKViewElement>& element) {
    ConvertedImage converted;
    if (auto image = pf::dynamicCast<LKImageElement>(element))
        toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(*image, nullptr, &converted.proxy, nullptr,
                                                                            &converted.size);
    return converted;
}

std::string accessibilityOf(const pf::Ref<LKViewElement>& element) {
    return element ? element->accessibilityText() : std::string();
}

// The carousel keeps its preferred size in normalised units, while item bounds are set in pixels,
// so both sides are converted here.
pf::Size pixelSize(const KRXCarouselView& carousel) {
    return {KRXNormToWidth(carousel.preferredWidth()), KRXNormToHeight(carousel.preferredHeight())};
}

// The item's bounds: the picture's aspect fitted into the carousel's preferred size, or that
// size when the picture's is not known.
pf::Rect fittedBounds(const pf::Size& image, const pf::Size& box) {
    if (image.width > 0 && image.height > 0) {
        pf::Rect rect = GXCenteredRectWithAspectRatio(image.width / image.height, box.width, box.height);
        // The fitted rectangle is centred in the box and may have an offset. Only its size is
        // kept, as placeAtCentre does the centring through the layer's position.
        return {0, 0, rect.size.width, rect.size.height};
    }
    return {0, 0, box.width, box.height};
}

void placeAtCentre(KRXCarouselView& carousel, GXControl& item, const pf::Rect& bounds) {
    // The bounds have to be set before the position, since the pixel alignment below reads them
    // back from the item.
    item.setBounds(bounds);
    const pf::Rect carouselBounds = carousel.bounds();
    const pf::Point centre{carouselBounds.origin.x + carouselBounds.size.width / 2,
                           carouselBounds.origin.y + carouselBounds.size.height / 2};
    item.layer()->setPosition(GXPixelAlignedPosition(centre, item.bounds(), item.anchorPoint()));
}

// Builds the move between two layer values without a duration. Callers ask for it only when the
// items configuration has a duration above zero, and otherwise return no animation.
pf::Ref<PFBasicAnimation> basicAnimation(const char* keyPath, pf::Value from, pf::Value to,
                                         const KRXCarouselViewUIOpContext& context) {
    auto animation = PFBasicAnimation::animationWithKeyPath(keyPath);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    // A move that follows one still running carries straight on.
    animation->setTimingFunction(context.isWaitingForPreviousCompletion() ? pf::TimingFunction::linear()
                                                                          : pf::TimingFunction::easeOut());
    return animation;
}

int64_t sourceIndex(int64_t index, const KRXCarouselViewUIOpContext& context) {
    // Gives the place an item comes from. Going forward the items shift towards lower indexes, so
    // the one arriving at 1 was at 2; in any other direction it was at 0. The result may lie
    // outside the real positions, such as -1 or 3, so the position tables need an answer for those
    // too.
    return context.direction() == KRXCarouselViewUIOpDirectionForward ? index + 1 : index - 1;
}

pf::Ref<GXAsyncImageControl> pictureControl(const pf::Ref<LKViewElement>& item, const pf::Ref<LKViewElement>& image,
                                            const pf::Ref<LKViewElement>& alternate) {
    auto control = pf::make<GXAsyncImageControl>();
    control->setImageProxy(convertImage(image).proxy);
    control->setAltImageProxyAltSize(convertImage(alternate).proxy, GXImageSizeLarge);
    control->setAcceptsFocus(true);
    // The element travels with the control: the placement code reads it back from there to find
    // the picture's size.
    control->setObject(pf::Value(item));
    control->setEventDelegate(pf::IWeak<GXEventDelegate>(KRXAppEventDelegate::sharedInstance().get()));
    return control;
}

}  // namespace

double KRXAppPixelWidth(double designWidth) {
    // Goes through the normalised unit: a length from the 1080 design is first made independent of
    // resolution, then turned into pixels of the current screen.
    return KRXNormToWidth(KRXNormFromWidth(designWidth, kKRXReferenceResolution1080));
}

double KRXAppPixelHeight(double designHeight) {
    return KRXNormToHeight(KRXNormFromHeight(designHeight, kKRXReferenceResolution1080));
}

std::vector<pf::Ref<LKViewElement>> KRXCarouselItems(const pf::Ref<LKViewElement>& carousel) {
    auto collection = pf::dynamicCast<LKCollectionElement>(carousel);
    if (!collection) return {};
    auto sections = collection->sections();
    if (sections.empty()) return {};
    // Only the first section counts; items of further sections are not shown. An element that is
    // no collection, or has no sections, gives an empty list.
    return sections.front()->items();
}

// The plain carousel.

KRXCarouselViewController::KRXCarouselViewController()
    : _carouselView(pf::make<KRXCarouselView>()), _uiDelegate(pf::make<KRXFeedShowcaseCarouselViewUIDelegate>()) {
    _carouselView->setDataSource(pf::IWeak<KRXCarouselViewDataSource>(this));
    // The view gets its delegate as a weak reference, so the controller's own member is what keeps
    // the delegate alive.
    _carouselView->setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate>(_uiDelegate.get()));
}

KRXCarouselViewController::~KRXCarouselViewController() = default;

pf::Ref<GXControl> KRXCarouselViewController::view() { return _carouselView; }

void KRXCarouselViewController::updateWithViewElement(const pf::Ref<LKViewElement>& element) {
    _items = KRXCarouselItems(element);
    // Without a lockup configuration for the element the height stays 0. The height is normalised
    // against the screen reference, unlike the width, which is a length of the 1080 design.
    double height = 0;
    if (auto lockup = KRXAppControlConfigurationFactory::sharedInstance()->lockupConfigurationForViewElement(element))
        height = lockup->boundingBoxHeight();
    _carouselView->setPreferredHeight(float(KRXNormFromHeight(height, kKRXReferenceResolutionScreen)));
    _carouselView->setPreferredWidth(float(KRXNormFromWidth(770, kKRXReferenceResolution1080)));
    std::string label = element ? element->accessibilityText() : std::string();
    // A carousel without accessibility text of its own is named after its header. The header
    // control is built here just to read its label and is not kept by this method.
    if (label.empty() && element) {
        if (KRXAppControlFactory* factory = KRXAppControlFactory::sharedInstance())
            if (auto header = toAppView(
                    factory->controlForElementUsingControlForceRefresh(element->elementForProperty("header"), nullptr, false)))
                label = header->accessibilityLabel();
    }
    _carouselView->setAccessibilityLabel(label);
    // Reloading comes last, so that the view asks for its items with the new list and sizes in
    // place.
    _carouselView->reload();
}

pf::Ref<GXControl> KRXCarouselViewController::carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) {
    // An index past the end gives no control, as does an absent control factory.
    if (index >= _items.size()) return nullptr;
    KRXAppControlFactory* factory = KRXAppControlFactory::sharedInstance();
    if (!factory) return nullptr;
    return toAppView(factory->controlForElementUsingControlForceRefresh(_items[index], nullptr, false));
}

// Coverflow.

KRXCoverflowViewController::KRXCoverflowViewController() : _carouselView(pf::make<KRXCarouselView>()) {
    _carouselView->setPreferredWidth(float(KRXNormFromWidth(824, kKRXReferenceResolution1080)));
    _carouselView->setPreferredHeight(float(KRXNormFromHeight(557, kKRXReferenceResolution1080)));
    // The controller is both data source and UI delegate, and owns the view. The weak references
    // back to it avoid a cycle that would keep both alive.
    _carouselView->setDataSource(pf::IWeak<KRXCarouselViewDataSource>(this));
    _carouselView->setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate>(this));
}

KRXCoverflowViewController::~KRXCoverflowViewController() = default;

pf::Ref<GXControl> KRXCoverflowViewController::view() { return _carouselView; }

void KRXCoverflowViewController::updateWithViewElement(const pf::Ref<LKViewElement>& element) {
    _items = KRXCarouselItems(element);
    _carouselView->reload();
}

pf::Ref<GXControl> KRXCoverflowViewController::carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) {
    if (index >= _items.size()) return nullptr;
    const pf::Ref<LKViewElement>& item = _items[index];
    auto image = item->elementForProperty("image");
    // The normal picture is the main one here and the full-screen one the alternate; one-up uses
    // them the other way round.
    auto control = pictureControl(item, image, item->elementForProperty("fullscreenImage"));
    // Neither a spinner nor a failure picture appears in the row; the placeholder set below is the
    // default image instead.
    control->setUseLoadingSpinner(false);
    control->setUseLoadFailureImage(false);
    control->setDefaultImage(
        KRXResourceImageProxy::imageProxyWithImageNameImageType("Placeholder1x1", "png")->imageForImageSize(GXImageSizeDefault));
    control->setDefaultImageContentMode(0);
    // The spoken label runs picture, title, pause, description. Absent parts enter as empty
    // strings.
    control->setAccessibilityLabel(GXAXJoinLabels(std::vector<std::string>{
        accessibilityOf(image), accessibilityOf(item->elementForProperty("title")), KRXAppSpeechPause,
        accessibilityOf(item->elementForProperty("descriptionText"))}));
    return control;
}

KRXCarouselViewItemsConfig KRXCoverflowViewController::carouselViewItemsConfigForContext(
    KRXCarouselView&, KRXCarouselViewUIOpContext& context) {
    KRXCarouselViewItemsConfig config;
    // At rest three places are enough: the focused item and one on each side. A move needs a
    // fourth for the item on its way out, at the left going forward and at the right going
    // backward. That is why the focused place is 2 going forward and 1 otherwise.
    switch (context.direction()) {
    case KRXCarouselViewUIOpDirectionForward: config.numberOfPositions = 4, config.rangeOfFocusablePositions = {2, 1}; break;
    case KRXCarouselViewUIOpDirectionBackward: config.numberOfPositions = 4, config.rangeOfFocusablePositions = {1, 1}; break;
    default: config.numberOfPositions = 3, config.rangeOfFocusablePositions = {1, 1}; break;
    }
    // Only operations caused by an event get a duration here; others, such as a reload, return
    // with the configuration as it stands.
    if (context.type() != KRXCarouselViewUIOpTypeEvent) return config;
    config.animationDuration = kCoverflowMoveDuration;
    if (context.isWaitingForPreviousCompletion()) {
        // Presses that follow each other quickly hurry the moves; a lone chained one slows a little.
        auto* info = dynamic_cast<KRXCarouselViewUIOpTypeEventInfo*>(context.typeInfo());
        // The factor works on the previous move's duration, so a run of quick presses speeds up
        // step by step: 0.37, 0.31, 0.27, then 0.25, where the lower limit holds. A factor of 1.15
        // after 0.31 gives 0.36, and after 0.37 it stays at 0.37. Without event info the slower
        // factor applies.
        const double factor = info && info->skipCount() != 0 ? 0.85 : 1.15;
        config.animationDuration = std::clamp(context.previousItemsConfig().animationDuration * factor,
                                              kCoverflowShortestChainedMove, kCoverflowMoveDuration);
    }
    return config;
}

// Works on five fixed slots, whatever the number of positions in use: 2 is the centre at full
// size, 1 and 3 are its neighbours, and 0 and 4 lie one step further out. Side items are scaled to
// 0.75. An index outside 0 to 4 gives back the transform passed in.
pf::Transform3D KRXCoverflowViewController::_positionMatrixAtIndexTransform(int64_t index,
                                                                            const pf::Transform3D& transform) {
    const double s = KRXAppPixelWidth(kSpacing);
    const auto side = [&](double steps) {
        return pf::Transform3D::makeScale(kSideScale, kSideScale, 1).concat(pf::Transform3D::makeTranslation(steps * s, 0, 0));
    };
    switch (index) {
    case 0: return side(-2);
    case 1: return side(-1);
    case 2: return pf::Transform3D::identity();
    case 3: return side(1);
    case 4: return side(2);
    default: return transform;
    }
}

pf::Ref<pf::Animation> KRXCoverflowViewController::carouselViewSetPositionOfItemToPositionAtIndexContext(
    KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) {
    const pf::Ref<LKViewElement> element = item.object().objectValueAs<LKViewElement>();
    const pf::Size image = element ? convertImage(element->elementForProperty("image")).size : pf::Size();
    // Shifts the position so that the focused place always falls on slot 2. Going forward the
    // focus is at 2, so positions 0 to 3 become slots 0 to 3, entered from 1 to 4. Going backward
    // it is at 1, so they become slots 1 to 4, entered from 0 to 3. Both ends of every move thus
    // stay within the five slots.
    const int64_t m = int64_t(position) - int64_t(context.itemsConfig().rangeOfFocusablePositions.location) + 2;
    const pf::Transform3D target = _positionMatrixAtIndexTransform(m, pf::Transform3D::identity());
    pf::Ref<pf::Animation> animation;
    if (context.itemsConfig().animationDuration > 0)
        animation = basicAnimation("transform",
                                   pf::valueWithTransform(_positionMatrixAtIndexTransform(sourceIndex(m, context),
                                                                                          pf::Transform3D::identity())),
                                   pf::valueWithTransform(target), context);
    pf::Transaction::begin();
    // With implicit actions off, the layer takes its final bounds, position and transform at once.
    // Otherwise these changes could animate by themselves alongside the returned animation.
    pf::Transaction::setDisableActions(true);
    placeAtCentre(carousel, item, fittedBounds(image, pixelSize(carousel)));
    item.layer()->setTransform(target);
    pf::Transaction::commit();
    return animation;
}

// One-up.

KRXOneupViewController::KRXOneupViewController() : _carouselView(pf::make<KRXCarouselView>()) {
    _carouselView->setPreferredWidth(float(KRXNormFromWidth(1920, kKRXReferenceResolution1080)));
    _carouselView->setPreferredHeight(float(KRXNormFromHeight(1080, kKRXReferenceResolution1080)));
    _carouselView->setDataSource(pf::IWeak<KRXCarouselViewDataSource>(this));
    _carouselView->setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate>(this));
}

KRXOneupViewController::~KRXOneupViewController() = default;

pf::Ref<GXControl> KRXOneupViewController::view() { return _carouselView; }

void KRXOneupViewController::updateWithViewElementTransitionMode(const pf::Ref<LKViewElement>& element,
                                                                 uint32_t transitionMode) {
    _items = KRXCarouselItems(element);
    // Mode 0 stands for "not given" and becomes a dissolve. It is set before the reload, because
    // the configuration and placement callbacks read it.
    _transitionMode = transitionMode == 0 ? kTransitionDissolve : transitionMode;
    _carouselView->reload();
}

pf::Ref<GXControl> KRXOneupViewController::carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) {
    if (index >= _items.size()) return nullptr;
    const pf::Ref<LKViewElement>& item = _items[index];
    auto image = item->elementForProperty("image");
    auto fullscreen = item->elementForProperty("fullscreenImage");
    // An item without a full-screen picture shows its normal one.
    auto control = pictureControl(item, fullscreen ? fullscreen : image, image);
    control->setUseLoadingSpinner(true);
    control->setUseLoadFailureImage(true);
    control->setAccessibilityLabel(accessibilityOf(image));
    // The block lives in a control that the controller's own view may hold, so a strong reference
    // to the controller would form a cycle. The item is held strongly, so it can still be compared
    // after an update has replaced the list.
    pf::Weak<KRXOneupViewController> weakThis(this);
    pf::Ref<LKViewElement> kept = item;
    control->setWillDisposeImageBlock([weakThis, kept](GXAsyncImageControl&, KRXImage&) {
        if (auto self = weakThis.strongRef()) self->_disposeImageForItem(kept);
    });
    return control;
}

KRXCarouselViewItemsConfig KRXOneupViewController::carouselViewItemsConfigForContext(KRXCarouselView&,
                                                                                      KRXCarouselViewUIOpContext& context) {
    KRXCarouselViewItemsConfig config;
    // The layout is the same at rest and in motion: the item on show at 1, with one neighbour on
    // each side. Only the duration changes, and it is left alone for the mode without a
    // transition.
    config.numberOfPositions = 3;
    config.rangeOfFocusablePositions = {1, 1};
    if (_transitionMode != kTransitionNone && context.type() == KRXCarouselViewUIOpTypeEvent)
        config.animationDuration = kOneupMoveDuration;
    return config;
}

// Only the middle place is visible. Indexes beyond the three places, which sourceIndex can
// produce, take the opacity passed in; the callers pass 0, so such an item would start out
// invisible.
double KRXOneupViewController::_dissolvePositionMatrixAtIndexOpacity(int64_t index, double opacity) {
    switch (index) {
    case 0:
    case 2: return 0;
    case 1: return 1;
    default: return opacity;
    }
}

pf::Transform3D KRXOneupViewController::_pushPositionMatrixAtIndexTransform(int64_t index,
                                                                            const pf::Transform3D& transform) {
    // Neighbours stand one full design width away, so the item leaving and the one arriving touch
    // edge to edge during a push.
    const double width = KRXAppPixelWidth(1920);
    switch (index) {
    case 0: return pf::Transform3D::makeTranslation(-width, 0, 0);
    case 1: return pf::Transform3D::identity();
    case 2: return pf::Transform3D::makeTranslation(width, 0, 0);
    default: return transform;
    }
}

pf::Ref<pf::Animation> KRXOneupViewController::_applyDissolvePositionMatrixToItem(GXControl& item, uint32_t position,
                                                                                  KRXCarouselViewUIOpContext& context) {
    // Going forward, the item now at 0 fades from 1 to 0 while the one at 1 fades from 0 to 1, so
    // the two pictures cross over in place.
    const double target = _dissolvePositionMatrixAtIndexOpacity(position, 0);
    pf::Ref<pf::Animation> animation;
    if (context.itemsConfig().animationDuration > 0)
        animation = basicAnimation("opacity", _dissolvePositionMatrixAtIndexOpacity(sourceIndex(position, context), 0),
                                   target, context);
    item.layer()->setOpacity(target);
    return animation;
}

pf::Ref<pf::Animation> KRXOneupViewController::_applyPushPositionMatrixToItem(GXControl& item, uint32_t position,
                                                                              KRXCarouselViewUIOpContext& context) {
    // Going forward, the item at 1 slides from one width to the right into the middle, and the one
    // at 0 slides from the middle out to the left.
    const pf::Transform3D target = _pushPositionMatrixAtIndexTransform(position, pf::Transform3D::identity());
    pf::Ref<pf::Animation> animation;
    if (context.itemsConfig().animationDuration > 0)
        animation = basicAnimation(
            "transform",
            pf::valueWithTransform(_pushPositionMatrixAtIndexTransform(sourceIndex(position, context), pf::Transform3D::identity())),
            pf::valueWithTransform(target), context);
    item.layer()->setTransform(target);
    return animation;
}

pf::Ref<pf::Animation> KRXOneupViewController::carouselViewSetPositionOfItemToPositionAtIndexContext(
    KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) {
    const KRXCarouselViewItemsConfig& config = context.itemsConfig();
    pf::Size image;
    auto* picture = dynamic_cast<GXAsyncImageControl*>(&item);
    // The loaded picture's own pixel size is preferred. Until it is there, the size comes from the
    // element, using the same choice as the control: the full-screen picture if present, else the
    // normal one.
    if (picture && picture->image()) {
        image = picture->image()->pixelBounds().size;
    } else if (auto element = item.object().objectValueAs<LKViewElement>()) {
        auto fullscreen = element->elementForProperty("fullscreenImage");
        image = convertImage(fullscreen ? fullscreen : element->elementForProperty("image")).size;
    }
    // The end no neighbour moves in from: the item there waits off screen, hidden.
    const uint32_t enteringEdge = context.direction() == KRXCarouselViewUIOpDirectionForward && config.numberOfPositions > 0
                                      ? config.numberOfPositions - 1
                                      : 0;
    pf::Ref<pf::Animation> animation;
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    placeAtCentre(carousel, item, fittedBounds(image, pixelSize(carousel)));
    if (position != enteringEdge) {
        // Undoes what the other branch may have left on the item: it could have been held off
        // screen and hidden. A dissolve sets just the opacity, so without this reset the item
        // would stay out of sight.
        item.layer()->setTransform(pf::Transform3D::identity());
        item.setHidden(false);
        // The mode without a transition takes the push branch too; with no duration set for it,
        // the item simply lands in its place.
        animation = _transitionMode == kTransitionDissolve ? _applyDissolvePositionMatrixToItem(item, position, context)
                                                           : _applyPushPositionMatrixToItem(item, position, context);
    } else {
        const pf::Transform3D held = _pushPositionMatrixAtIndexTransform(position, pf::Transform3D::identity());
        // Both ends of this animation are equal, so the item keeps still at its off-screen place
        // for the length of the move.
        if (config.animationDuration > 0)
            animation = basicAnimation("transform", pf::valueWithTransform(held), pf::valueWithTransform(held), context);
        item.layer()->setTransform(held);
        item.setHidden(true);
    }
    pf::Transaction::commit();
    // Pictures of a run of presses load once the carousel stands still.
    if (context.type() == KRXCarouselViewUIOpTypeEvent && config.animationDuration > 0 &&
        context.isWaitingForPreviousCompletion() && picture)
        picture->addActivationDelay(config.animationDuration + (picture->active() ? 0 : kInactiveLoadDelay));
    return animation;
}

void KRXOneupViewController::_disposeImageForItem(const pf::Ref<LKViewElement>& item) {
    // The selected item keeps its pending image write, as its picture is the one on show. The
    // index is checked against both ends because it can be negative or belong to a list that has
    // since become shorter.
    const int32_t selected = _carouselView->selectedIndex();
    if (selected >= 0 && size_t(selected) < _items.size() && _items[size_t(selected)] == item) return;
    if (!item) return;
    auto proxy = convertImage(item->elementForProperty("fullscreenImage")).proxy;
    auto* url = dynamic_cast<GXURLImageProxy*>(proxy.get());
    // Only a picture loaded from a URL has a write that can be looked up here. An item without a
    // full-screen picture gives no proxy and ends here as well.
    if (!url) return;
    // URL and image ID together name the write to cancel, with the ID taken for the large size.
    GXImageManager::generalPurposeManager()->cancelWriteForImageWithURLImageID(url->url(),
                                                                               url->imageIDForImageSize(GXImageSizeLarge));
}
