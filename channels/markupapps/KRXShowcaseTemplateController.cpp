/*
 * Builds the carousel modes of a showcase from its document element and keeps one selection
 * running through them. updateWithViewElement rebuilds the modes; afterwards remote events change
 * the mode, and the bound carousel changes the selection through key-value coding. Both paths
 * reach _performPostSelectionUpdates, which refreshes the text of the current mode, and a finished
 * transition leads to _performPostTransitioningUpdates. Beside this, image notifications fill in a
 * late coverflow background and end the waiting load. A change of mode unbinds the carousel being
 * left before it binds the next.
 */
#include "channels/markupapps/KRXShowcaseTemplateController.h"

#include "channels/markupapps/KRXAppControlConversion.h"
#include "channels/markupapps/KRXAppControlFactory.h"
#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppDocumentController.h"
#include "channels/markupapps/KRXAppLayoutNames.h"
#include "channels/markupapps/KRXCarouselControllers.h"
#include "channels/markupapps/KRXShowcaseTemplateViews.h"
#include "channels/markupapps/KRXShowcaseViews.h"
#include "channels/markupapps/LKImageElementImageConversion.h"
#include "channels/markupapps/LKShowcaseTemplateUtils.h"
#include "channels/markupapps/LKTextElementStringConversion.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <algorithm>

namespace {

// Numbers given to GXSoundHandler: for a step forward a mode, a step back, Menu during a move, and
// Down on an item without text.
constexpr int32_t kSoundSelection = 1;
constexpr int32_t kSoundExit = 2;
constexpr int32_t kSoundLimitMove = 17;
constexpr int32_t kSoundLimit = 18;
constexpr const char* kSelectedIndexKey = "selectedIndex";

pf::Ref<KRXImage> resourceImage(const char* name) {
    return KRXResourceImageProxy::imageProxyWithImageNameImageType(name, "png")->imageForImageSize(GXImageSizeDefault);
}

// Margins are in units of the 1080 reference screen and are normalised here. The name is
// functional: named() reads it later to tell a caption from a hint.
pf::Ref<KRXImageHeaderView> overlayStrip(const char* name, const char* image, pf::Ref<GXControl> content, double marginX,
                                          double marginY) {
    auto header = pf::make<KRXImageHeaderView>();
    header->setName(name);
    header->setImage(resourceImage(image));
    header->addOverlay(KRXImageHeaderViewOverlay::overlayWithControlMargins(
        std::move(content), KRXNormFromSize(pf::Size(marginX, marginY), kKRXReferenceResolution1080)));
    return header;
}

bool named(const GXControl* control, const char* name) { return control && control->name() == name; }

std::string textOf(const LKViewElement& item, const char* property) {
    auto text = pf::dynamicCast<LKTextElement>(item.elementForProperty(property));
    return text ? text->string() : std::string();
}

// The two notifications carry the ID in different places: GXImageUpdated in its user info,
// GXImageNotAvailable in its object. Without a usable ID the result is nullopt.
std::optional<std::string> notifiedID(const pf::Notification& notification, bool fromUserInfo) {
    if (fromUserInfo) {
        pf::Value id = notification.userInfo().objectForKey(GXImageIDKey);
        if (id.isString()) return id.stringValue();
        return std::nullopt;
    }
    if (auto* object = dynamic_cast<const GXImageIDObject*>(notification.object())) return object->imageID();
    return std::nullopt;
}

}  // namespace

void KRXShowcaseTemplateViewContainer::layoutSubcontrols() {
    for (const auto& child : subviews()) child->setFrame(pf::Rect(pf::Point(), bounds().size));
}

// The null object sets no limit on the sender, so notices about unrelated images arrive too and
// both handlers compare IDs before acting.
KRXShowcaseTemplateController::KRXShowcaseTemplateController() {
    auto* center = pf::NotificationCenter::defaultCenter().get();
    center->addObserverSelectorNameObject(this, &KRXShowcaseTemplateController::_imageUpdated, GXImageUpdated, nullptr);
    center->addObserverSelectorNameObject(this, &KRXShowcaseTemplateController::_imageNotAvailable, GXImageNotAvailable,
                                          nullptr);
}

// The notification centre and a bound carousel both refer to this object. A carousel view held
// elsewhere may live longer, so its binding is cut here, for the other modes as well as the
// current one.
KRXShowcaseTemplateController::~KRXShowcaseTemplateController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    for (const auto& context : _modeContexts)
        if (KRXCarouselView* carousel = context->showcaseView()->carouselView())
            carousel->bindingAdaptor().unbind(KRXCarouselView::kSelectedIndexBinding);
}

KRXShowcaseModeContext* KRXShowcaseTemplateController::_currentModeContext() const {
    return _currentModeIndex < _modeContexts.size() ? _modeContexts[_currentModeIndex].get() : nullptr;
}

KRXCarouselView* KRXShowcaseTemplateController::currentCarouselView() const {
    KRXShowcaseModeContext* context = _currentModeContext();
    return context ? context->showcaseView()->carouselView() : nullptr;
}

// The cast doubles as the test for one-up mode: with coverflow current, or no mode, it gives null
// and the one-up steps do nothing.
KRXShowcaseTemplateOneupView* KRXShowcaseTemplateController::currentOneupView() const {
    KRXShowcaseModeContext* context = _currentModeContext();
    return context ? dynamic_cast<KRXShowcaseTemplateOneupView*>(context->showcaseView().get()) : nullptr;
}

pf::Ref<GXControl> KRXShowcaseTemplateController::view() {
    if (_containerView) return _containerView;
    KRXShowcaseModeContext* context = _currentModeContext();
    return context ? pf::Ref<GXControl>(context->showcaseView()) : nullptr;
}

KRXAppDocumentController* KRXShowcaseTemplateController::parentController() const {
    return _parentController.strongRef().get();
}

void KRXShowcaseTemplateController::setParentController(KRXAppDocumentController* controller) {
    _parentController = controller;
}

// There is something to wait for just while a background picture is pending; otherwise the
// completion runs before this call returns.
void KRXShowcaseTemplateController::loadWithCompletion(std::function<void()> completion) {
    if (_backgroundImageProxy) {
        _loadCompletion = std::move(completion);
        return;
    }
    if (completion) completion();
}

// The member is emptied before the call, so a callback stored by the completion itself is not
// wiped afterwards. The explicit nullptr is needed because a moved-from std::function has an
// unspecified value.
void KRXShowcaseTemplateController::finishLoad() {
    std::function<void()> completion = std::move(_loadCompletion);
    _loadCompletion = nullptr;
    if (completion) completion();
}

void KRXShowcaseTemplateController::bindCarousel(KRXCarouselView* carousel) {
    if (!carousel) return;
    // Binding comes first, then the index: if the carousel reports that index straight back,
    // setSelectedIndex sees no change and returns. With an empty item list no index is passed on.
    carousel->bindSelectedIndexBindingToObjectWithKeyPathOptions(*this, kSelectedIndexKey, pf::Value());
    // A bound carousel starts from the screen's selection.
    if (_selectedIndex < _items.size()) carousel->setSelectedIndex(int32_t(_selectedIndex));
}

// Views are built afresh on each update, while the header control and a layout's carousel
// controller are handed back to the factory. An element of another type leaves the screen as it
// was.
void KRXShowcaseTemplateController::updateWithViewElement(const pf::Ref<LKViewElement>& element) {
    auto showcase = pf::dynamicCast<LKShowcaseTemplate>(element);
    if (!showcase) return;
    KRXAppControlFactory* factory = KRXAppControlFactory::sharedInstance();
    auto weakDelegate = pf::make<KRXWeakEventDelegate>(pf::IRef<GXEventDelegate>(pf::Ref<KRXAppEventDelegate>(this)));
    const pf::IWeak<GXEventDelegate> delegate(weakDelegate.get());

    // The old carousel lets go before the items and the selection change; the carousel current
    // after the update is bound near the end.
    if (KRXCarouselView* carousel = currentCarouselView())
        carousel->bindingAdaptor().unbind(KRXCarouselView::kSelectedIndexBinding);
    std::map<std::string, pf::Ref<pf::Object>> carousels;
    // Keyed by layout because positions may shift: one-up at index 1 may be the sole mode, at 0,
    // in the new document and still finds its controller.
    for (const auto& context : _modeContexts) carousels[context->layout()] = context->carouselControl();
    const std::string oldLayout = _currentModeContext() ? _currentModeContext()->layout() : std::string();

    if (factory)
        _headerControl = factory->controlForElementUsingControlForceRefresh(element->elementForProperty("documentBanner"),
                                                                           _headerControl, true);
    pf::Ref<GXControl> headerView = toAppView(_headerControl);
    std::string label = element->accessibilityText();
    if (label.empty() && headerView) label = headerView->accessibilityLabel();
    _disabled = element->isDisabled();

    auto carouselElement = element->elementForProperty("carousel");
    pf::IRef<GXImageProxy> pending;
    std::vector<pf::Ref<KRXShowcaseModeContext>> contexts;
    // The order of these layouts becomes the order in which Select and Menu step through the
    // modes. A layout other than the two handled here is skipped.
    for (const std::string& layout : allowedCarouselLayouts(*showcase)) {
        pf::Ref<KRXShowcaseTemplateView> view;
        pf::Ref<pf::Object> carousel;
        pf::Ref<pf::Object> old = carousels.count(layout) ? carousels[layout] : nullptr;
        if (layout == KRXAppCarouselLayoutOneup) {
            view = pf::make<KRXShowcaseTemplateOneupView>();
            if (!old) old = pf::make<KRXOneupViewController>();
        } else if (layout == KRXAppCarouselLayoutCoverflow) {
            auto coverflow = pf::make<KRXShowcaseTemplateCoverflowView>();
            auto background = element->elementForProperty("background");
            auto images = background ? background->elementsForProperty("images") : std::vector<pf::Ref<LKViewElement>>();
            if (auto image = images.empty() ? nullptr : pf::dynamicCast<LKImageElement>(images.front())) {
                pf::IRef<GXImageProxy> proxy;
                toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(*image, nullptr, &proxy, nullptr, nullptr);
                // An unknown availability counts as not available: the picture is then requested
                // and the load waits for it. One already at hand leaves nothing pending.
                if (proxy && proxy->imageForImageSizeIsAvailable(GXImageSizeLarge).value_or(false))
                    coverflow->setBackgroundImageView(_backgroundImageViewFromProxy(*proxy));
                else if (proxy)
                    pending = proxy;
            }
            coverflow->setHeaderView(headerView);
            view = coverflow;
            if (!old) old = pf::make<KRXCoverflowViewController>();
        } else {
            continue;
        }
        if (factory) carousel = factory->controlForElementUsingControlForceRefresh(carouselElement, old, true);
        auto carouselView = pf::dynamicCast<KRXCarouselView>(toAppView(carousel));
        // A mode joins the list just when it has a carousel view, so other code uses a context's
        // showcaseView without a null test.
        if (!view || !carouselView) continue;
        carouselView->setEventDelegate(delegate);
        view->setCarouselView(carouselView);
        view->setAccessibilityLabel(label);
        view->setAcceptsFocus(!_disabled);
        contexts.push_back(pf::make<KRXShowcaseModeContext>(layout, view, carousel));
    }

    // The mode is carried over by layout. If one-up was at 1 and is now alone, the mode becomes 0;
    // if the old layout is gone, the first mode is taken.
    uint32_t mode = 0;
    for (size_t i = 0; i < contexts.size(); ++i)
        if (contexts[i]->layout() == oldLayout) {
            mode = uint32_t(i);
            break;
        }
    _modeContexts = contexts;
    _currentModeIndex = mode;

    // Modes and proxy are in place before the picture is requested, because _imageUpdated ignores
    // notices without a pending proxy and looks for the coverflow view in _modeContexts. A null
    // here also drops a picture awaited for the previous document.
    _backgroundImageProxy = pending;
    if (_backgroundImageProxy) _backgroundImageProxy->imageForImageSize(GXImageSizeLarge);

    if (_modeContexts.size() < 2) {
        _containerView = nullptr;
        _transitioningController = nullptr;
    } else {
        if (!_containerView) _containerView = pf::make<KRXShowcaseTemplateViewContainer>();
        _containerView->setEventDelegate(delegate);
        if (!_transitioningController) _transitioningController = pf::make<KRXShowcaseTransitioningController>();
        _containerView->setControls({pf::Ref<GXControl>(_currentModeContext()->showcaseView())});
        _containerView->setAccessibilityLabel(label);
        _transitioningController->updateWithViewElement(carouselElement);
    }
    // Controls hold their delegate weakly: the screen keeps the one they were given.
    _weakEventDelegate = weakDelegate;

    _items = KRXCarouselItems(carouselElement);
    // A shorter list pulls the selection to its last item: index 4 with three items becomes 2. The
    // field is set without change notices, as the current carousel is not bound yet and
    // bindCarousel hands it the index.
    if (!_items.empty() && _selectedIndex >= _items.size()) _selectedIndex = uint32_t(_items.size() - 1);

    // The first item with an identifier decides, and the loop ends there. An identifier moves the
    // selection when it differs from the last one, so a refreshed document that repeats it leaves
    // the viewer's later choice alone.
    for (size_t i = 0; i < _items.size(); ++i) {
        pf::Value identifier = _items[i]->valueForProperty("autoHighlightIdentifier");
        if (!identifier.isString()) continue;
        if (identifier.stringValue() != _autoHighlightIdentifier) {
            setSelectedIndex(uint32_t(i));
            _autoHighlightIdentifier = identifier.stringValue();
        }
        break;
    }

    _performPostSelectionUpdates();
    bindCarousel(currentCarouselView());
    _performPostTransitioningUpdates();
    auto background = element->elementForProperty("background");
    _audioElement = background ? pf::Ref<pf::Object>(background->elementForProperty("audio")) : nullptr;
    // A load still waiting when nothing is pending any more ends now, once.
    if (!_backgroundImageProxy && _loadCompletion) finishLoad();
}

pf::Value KRXShowcaseTemplateController::valueForKey(const std::string& key) const {
    if (key == kSelectedIndexKey) return pf::Value(int64_t(_selectedIndex));
    return pf::KeyValueObserving::valueForKey(key);
}

void KRXShowcaseTemplateController::setValueForKey(const pf::Value& value, const std::string& key) {
    if (key == kSelectedIndexKey) {
        // Clamped before the cast: -1 becomes 0, where a direct cast to uint32_t would give
        // 4294967295. The upper end is tested in setSelectedIndex before an item is read.
        setSelectedIndex(uint32_t(std::max<int64_t>(0, value.intValue())));
        return;
    }
    pf::KeyValueObserving::setValueForKey(value, key);
}

void KRXShowcaseTemplateController::setSelectedIndex(uint32_t index) {
    // An unchanged index ends here, so a bound carousel and this setter do not keep answering each
    // other and the highlight event is not repeated.
    if (index == _selectedIndex) return;
    willChangeValueForKey(kSelectedIndexKey);
    _selectedIndex = index;
    didChangeValueForKey(kSelectedIndexKey);
    KRXCarouselView* carousel = currentCarouselView();
    // During a document update the new carousel is not bound yet, and updateWithViewElement
    // refreshes the description itself; skipping it here avoids building it twice.
    if (carousel && carousel->bindingAdaptor().isBindingBound(KRXCarouselView::kSelectedIndexBinding))
        _performPostSelectionUpdates();
    if (carousel && index < _items.size()) {
        // The item is set before the event goes out, so that handlers given this carousel find the
        // new one.
        carousel->setObject(pf::Value(_items[index]));
        KRXAppEventDelegate::sharedInstance()->dispatchAppEventWithControl(kKRXAppEventHighlight, *carousel);
    }
}

bool KRXShowcaseTemplateController::_handleEventWithControl(GXEvent& event, GXControl& control) {
    if (_containerView && &control == _containerView.get()) return _handleContainerEvent(event);
    if (&control == currentCarouselView()) return _handleCarouselEvent(event);
    return false;
}

bool KRXShowcaseTemplateController::_handleContainerEvent(GXEvent& event) {
    const bool menu = event.remoteAction() == kGXRemoteMenuButton;
    if (!_transitioningController || !_transitioningController->isInTransition()) {
        if (!menu || _currentModeIndex == 0) return false;
        --_currentModeIndex;
        _transitionToCurrentModeView();
        GXSoundHandler::playSound(kSoundExit);
        return true;
    }
    // _currentModeIndex already names the destination while a move runs. With coverflow first,
    // Menu on the way to one-up (index 1) is taken with a sound and no step; on the way back
    // (index 0) it is declined, as it is at rest there.
    if (menu) {
        if (_currentModeIndex == 0) return false;
        GXSoundHandler::playSound(kSoundLimitMove);
        return true;
    }
    // Top Menu still leaves; anything else waits for the move to end.
    return event.remoteAction() != kGXRemoteTopMenuButton;
}

bool KRXShowcaseTemplateController::_handleCarouselEvent(GXEvent& event) {
    if (!currentOneupView() || event.value() != 1) return false;
    if (event.remoteAction() != kGXRemoteDownButton && event.remoteAction() != kGXRemoteTouchDown) return false;
    _displayShowcaseDescriptionOverlayForOneup();
    return true;
}

bool KRXShowcaseTemplateController::_handleDefaultActionForAppEventWithControl(int64_t type, GXControl& control) {
    if (&control != currentCarouselView() || type != kKRXAppEventSelect) return false;
    // With two modes, index 0 gives 1 >= 2, which is false, and the screen steps forward; index 1
    // gives 2 >= 2 and Select is declined. A single mode declines it too.
    if (_currentModeIndex + 1 >= _modeContexts.size()) return false;
    ++_currentModeIndex;
    _transitionToCurrentModeView();
    GXSoundHandler::playSound(kSoundSelection);
    return true;
}

// Callers change _currentModeIndex first, so the outgoing view is taken from the container and not
// from the index.
void KRXShowcaseTemplateController::_transitionToCurrentModeView() {
    if (!_containerView || _containerView->subviews().empty() || !_transitioningController) return;
    pf::Ref<KRXShowcaseTemplateView> outgoing(dynamic_cast<KRXShowcaseTemplateView*>(_containerView->subviews().front().get()));
    KRXShowcaseModeContext* context = _currentModeContext();
    if (!outgoing || !context || outgoing == context->showcaseView()) return;
    pf::Ref<KRXShowcaseTemplateView> incoming = context->showcaseView();
    if (KRXCarouselView* carousel = outgoing->carouselView())
        carousel->bindingAdaptor().unbind(KRXCarouselView::kSelectedIndexBinding);
    bindCarousel(incoming->carouselView());
    // Selection changes refresh just the current mode, so the incoming view may hold older text.
    // Going from item 2 to 5 in one-up leaves coverflow's description at 2 until this call.
    _performPostSelectionUpdates();
    // The weak reference keeps a running transition from prolonging the screen's life; if the
    // screen goes first, the completion does nothing.
    pf::Weak<KRXShowcaseTemplateController> weakThis(this);
    _transitioningController->transitionFromViewToViewCompletion(*outgoing, *incoming, [weakThis] {
        if (auto self = weakThis.strongRef()) self->_performPostTransitioningUpdates();
    });
}

void KRXShowcaseTemplateController::_performPostSelectionUpdates() {
    KRXShowcaseModeContext* context = _currentModeContext();
    if (!context) return;
    if (auto* coverflow = dynamic_cast<KRXShowcaseTemplateCoverflowView*>(context->showcaseView().get()))
        coverflow->setDescriptionView(_showcaseDescriptionViewForSelectedItem());
    else if (currentOneupView())
        _updateOneupDescription();
}

void KRXShowcaseTemplateController::_performPostTransitioningUpdates() {
    if (currentOneupView()) _displayDescriptiveOverlayForOneup();
}

void KRXShowcaseTemplateController::_updateOneupDescription() {
    KRXShowcaseTemplateOneupView* oneup = currentOneupView();
    // A new selection leaves a hint or an empty overlay alone. A caption is replaced and gets the
    // full kCaptionSeconds again, or null if the item has no text.
    if (!oneup || !named(oneup->descriptionOverlayView(), kCaptionName)) return;
    pf::Ref<GXControl> caption = _oneupDescriptionViewForSelectedItem();
    oneup->setDescriptionOverlayViewWithDuration(caption, kCaptionSeconds);
    if (caption) GXAXPostFocusContextChange(caption.get());
}

void KRXShowcaseTemplateController::_displayShowcaseDescriptionOverlayForOneup() {
    KRXShowcaseTemplateOneupView* oneup = currentOneupView();
    if (!oneup) return;
    // The toggle goes by the name of the overlay now set, so there is no separate flag to keep in
    // step. A hint gives way to the caption.
    if (named(oneup->descriptionOverlayView(), kCaptionName)) {
        oneup->setDescriptionOverlayViewWithDuration(nullptr, 0);
        return;
    }
    pf::Ref<GXControl> caption = _oneupDescriptionViewForSelectedItem();
    oneup->setDescriptionOverlayViewWithDuration(caption, kCaptionSeconds);
    if (caption) GXAXPostFocusContextChange(caption.get());
    else GXSoundHandler::playSound(kSoundLimit);
}

pf::Ref<GXControl> KRXShowcaseTemplateController::_oneupDescriptionViewForSelectedItem() {
    pf::Ref<KRXShowcaseDescriptionView> description = _showcaseDescriptionViewForSelectedItem();
    if (!description) return nullptr;
    description->setPreferredWidth(float(KRXNormFromWidth(1000, kKRXReferenceResolution1080)));
    description->setPreferredMinHeight(float(KRXNormFromHeight(186, kKRXReferenceResolution1080)));
    // A limit from 1 to 4 stands and other values become 4: 2 stays 2, while 0 or 9 turns into 4.
    if (description->maxDescriptionLines() < 1 || description->maxDescriptionLines() > 4) description->setMaxDescriptionLines(4);
    return overlayStrip(kCaptionName, "OneupCaptionGradient", description, 96, 75);
}

void KRXShowcaseTemplateController::_displayDescriptiveOverlayForOneup() {
    KRXShowcaseTemplateOneupView* oneup = currentOneupView();
    if (!oneup) return;
    // A disabled template gets no hint, and a hint already up is taken away. Otherwise the hint
    // replaces what the overlay holds, a caption included.
    if (_disabled || named(oneup->descriptionOverlayView(), kHintName)) {
        oneup->setDescriptionOverlayViewWithDuration(nullptr, 0);
        return;
    }
    auto hint = GXTextControl::textControl();
    pf::Value attributes = KRXShowcaseDescriptionView::defaultTitleAttributes();
    attributes.setObjectForKey(pf::Value(GXTextAlignmentToPFText(2)), GXTextAlignmentKey);
    hint->setAttributedString(pf::AttributedString::withString(localizedStoreString(kHintName), attributes));
    oneup->setDescriptionOverlayViewWithDuration(overlayStrip(kHintName, "OneupIntoGradient", hint, 96, 70), kHintSeconds);
    GXAXPostFocusContextChange(hint.get());
}

pf::Ref<KRXShowcaseDescriptionView> KRXShowcaseTemplateController::_showcaseDescriptionViewForSelectedItem() {
    if (_items.empty() || _selectedIndex >= _items.size()) return nullptr;
    const LKViewElement& item = *_items[_selectedIndex];
    // One of the two texts is enough. With neither, null leaves coverflow without a description
    // and makes Down in one-up play the limit sound.
    if (textOf(item, "title").empty() && textOf(item, "descriptionText").empty()) return nullptr;
    auto view = pf::make<KRXShowcaseDescriptionView>();
    auto title = pf::dynamicCast<LKTextElement>(item.elementForProperty("title"));
    auto description = pf::dynamicCast<LKTextElement>(item.elementForProperty("descriptionText"));
    view->setTitle(toAttributedStringWithDefaultAttributesTextConfiguration(
        title.get(), KRXShowcaseDescriptionView::defaultTitleAttributes(), nullptr));
    view->setDescriptionStr(toAttributedStringWithDefaultAttributesTextConfiguration(
        description.get(), KRXShowcaseDescriptionView::defaultDescriptionAttributes(), nullptr));
    // A negative limit keeps the view's own default. Zero is passed on, and
    // _oneupDescriptionViewForSelectedItem then makes it 4 for one-up.
    if (description && description->maxLines() >= 0) view->setMaxDescriptionLines(int32_t(description->maxLines()));
    return view;
}

// Reads the large size, which is also the size tested, requested and matched by ID; these uses
// have to change together.
pf::Ref<GXImageControl> KRXShowcaseTemplateController::_backgroundImageViewFromProxy(GXImageProxy& proxy) {
    auto image = GXImageControl::imageControl();
    image->setImageAsContents(proxy.imageForImageSize(GXImageSizeLarge));
    return image;
}

void KRXShowcaseTemplateController::_imageUpdated(pf::Notification* notification) {
    if (!notification || !_backgroundImageProxy) return;
    if (notifiedID(*notification, true) != _backgroundImageProxy->imageIDForImageSize(GXImageSizeLarge)) return;
    for (const auto& context : _modeContexts)
        if (context->layout() == KRXAppCarouselLayoutCoverflow) {
            if (auto* coverflow = dynamic_cast<KRXShowcaseTemplateCoverflowView*>(context->showcaseView().get()))
                coverflow->setBackgroundImageView(_backgroundImageViewFromProxy(*_backgroundImageProxy));
            break;
        }
    // The proxy is dropped before the completion runs, so a load started from inside it sees
    // nothing pending and finishes at once.
    _backgroundImageProxy = nullptr;
    finishLoad();
}

// A picture that cannot be had still ends the load; coverflow then simply has no background from
// this document.
void KRXShowcaseTemplateController::_imageNotAvailable(pf::Notification* notification) {
    if (!notification || !_backgroundImageProxy) return;
    if (notifiedID(*notification, false) != _backgroundImageProxy->imageIDForImageSize(GXImageSizeLarge)) return;
    _backgroundImageProxy = nullptr;
    finishLoad();
}
