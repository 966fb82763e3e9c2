/*
 * Runs a screen that shows a provider's photos or collections in a scrolling grid and acts on what
 * is selected or played there. The provider's notifications lead to one count check, which moves
 * the screen between a waiting spinner, the grid and a message that nothing is there. A selected
 * photo opens full screen and a selected collection opens another browser of this class, unless a
 * selection block takes the object instead. Play starts a slideshow whose player is observed, so
 * that the grid can follow the photo on show. Selection handlers and the timer hold the controller
 * weakly, since they can outlive it.
 */
#include "photos/GXPhotoBrowserController.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXPhotoProviderForCollection.h"
#include "media/model/GXPhotoProviderForCollectionImpl.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/GXPhotoControlFactory.h"
#include "photos/GXSlideshowSettingsController.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/theme/GXColors.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXProviderGroup.h"

#include <cmath>

namespace {

// A marker, not a text to look up: _subtitleStringForKey() compares keys with it and answers with
// a date.
constexpr const char* kDateTakenSubtitleKey = "GXPhotoBrowserDateTaken";
constexpr int32_t kSelectionSound = 1;
constexpr int32_t kLimitSound = 17;
constexpr float kFacesGridVerticalMargins = 0.0703125f;
constexpr float kFacesSpacerPixels = 72;
// The cloud photo service's photos are deleted by a query of this type to its data client.
constexpr int32_t kDeleteQueryType = 14;
constexpr int kDeletePriority = 1;

// One row of settings per style. The gaps are lengths at the 720 reference resolution, which
// setStyle() converts before the grid gets them. A null titleKey selects more than the title: it
// also brings the count, the date subtitle and the two banner buttons.
struct StyleLook {
    const char* titleKey;  // none: the collection's own name
    float verticalGap;
    float horizontalGap;
    int32_t columns;
    // Read only for the grid's margins and the scroller's edge fade. Where the header goes is
    // decided by separate tests for StyleFaces in _setupControls() and layoutSubcontrols(), so a
    // new style with this flag needs those changed as well.
    bool headerScrolls;
};

// The looks are static, so the returned pointer stays valid. An unknown style gives null, and
// setStyle() then records the number but leaves the look as it is.
const StyleLook* lookForStyle(int32_t style) {
    static const StyleLook album{nullptr, 13, 14, 7, false};
    static const StyleLook events{"PhotoEvents", 1, 38, 5, false};
    static const StyleLook faces{"PhotoFaces", 12, 10, 5, true};
    switch (style) {
    case GXPhotoBrowserController::StyleAlbum: return &album;
    case GXPhotoBrowserController::StyleEvents: return &events;
    case GXPhotoBrowserController::StyleFaces: return &faces;
    default: return nullptr;
    }
}

// An asset without a media type counts as no movie.
bool isMovie(const GXMediaAsset& asset) {
    auto type = asset.mediaType();
    return type && type->isKindOfMediaType(GXMediaType::movie().get());
}

// Returns a borrowed pointer, good only while the value or another owner keeps the object alive.
// It is null when the value holds no object or one of another type.
template <class T>
T* objectOf(const pf::Value& value) {
    return dynamic_cast<T*>(value.objectValue().get());
}

}  // namespace

GXPhotoBrowserController::GXPhotoBrowserController(pf::IRef<GXProvider> provider, int32_t style)
    : _provider(std::move(provider)) {
    _installSelectionHandler();
    // Counted before _setupControls(), which uses the number to choose between the spinner and a
    // grid that takes focus.
    _providerDataCount = _providerCount();
    setAcceptsFocus(true);
    _header = GXPhotoBrowserHeaderControl::photoBrowserHeader();
    _grid = GXGridControl::gridControl();
    _scroller = pf::make<GXScrollControl>();
    _cursorControl = pf::make<GXCursorControl>();
    _spinner = pf::make<GXWaitSpinnerControl>();
    // Writes to the header, grid and scroller, so those must exist by now. It also has to precede
    // _setupControls(), which reads the style to arrange them.
    setStyle(style);
    _setupControls();
    auto center = pf::NotificationCenter::defaultCenter();
    const pf::Object* sender = _provider ? _provider.object().get() : nullptr;
    center->addObserverSelectorNameObject(this, &GXPhotoBrowserController::_providerUpdated, GXProviderDataSetChangedNotification, sender);
    center->addObserverSelectorNameObject(this, &GXPhotoBrowserController::_providerUpdated, GXProviderItemsModifiedNotification, sender);
    // Moving the focus within the grid changes the subtitle, which shows the date of the focused
    // item.
    center->addObserverSelectorNameObject(this, &GXPhotoBrowserController::_focusChanged, kGXControlFocusChangedNotification, _grid.get());
    center->addObserverSelectorNameObject(this, &GXPhotoBrowserController::_screensaverPhotosDidChange,
                                          KRXSettingsFacadeScreenSaverArchiveChangedNotification, nullptr);
    // How long an empty provider is waited for before the message replaces the spinner. It is read
    // each time the timer is scheduled, so a change does not affect a wait already running.
    _noContentErrorDisplayDelay = 30.0;
}

pf::Ref<GXPhotoBrowserController> GXPhotoBrowserController::controllerForProvider(pf::IRef<GXProvider> provider) {
    return controllerForProviderStyle(std::move(provider), StyleAlbum);
}

pf::Ref<GXPhotoBrowserController> GXPhotoBrowserController::controllerForProviderStyle(pf::IRef<GXProvider> provider,
                                                                                     int32_t style) {
    return pf::make<GXPhotoBrowserController>(std::move(provider), style);
}

// Drops every registration made with this pointer, including those for players that have not yet
// stopped. The timer's block holds the controller weakly, but the timer itself would stay
// scheduled if it were not invalidated.
GXPhotoBrowserController::~GXPhotoBrowserController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_noContentMessageTimer) _noContentMessageTimer->invalidate();
}

int32_t GXPhotoBrowserController::_providerCount() const { return _provider ? int32_t(_provider->dataCount()) : 0; }

// The handler goes into the provider's control factory, not into the grid, so it replaces one that
// another user of the same factory has set. The weak reference avoids a cycle from controller to
// provider to factory to handler and back. A provider with another kind of factory is left alone,
// and its controls do not report here.
void GXPhotoBrowserController::_installSelectionHandler() {
    if (!_provider) return;
    auto factory = _provider->controlFactory();
    auto* photoFactory = dynamic_cast<GXPhotoControlFactory*>(factory.get());
    if (!photoFactory) return;
    pf::Weak<GXPhotoBrowserController> weak(this);
    photoFactory->setSelectionHandler(pf::IRef<GXSelectionHandler>(
        GXInvocationSelectionHandler::handlerWithInvocation([weak](GXControl& control) {
            auto self = weak.strongRef();
            return self && self->_handleSelection(control);
        })));
}

void GXPhotoBrowserController::setProvider(pf::IRef<GXProvider> provider) {
    auto center = pf::NotificationCenter::defaultCenter();
    // The old provider is the key under which these registrations were made, so they have to be
    // removed before _provider is overwritten.
    if (_provider) {
        center->removeObserverNameObject(this, GXProviderDataSetChangedNotification, _provider.object().get());
        center->removeObserverNameObject(this, GXProviderItemsModifiedNotification, _provider.object().get());
    }
    _provider = std::move(provider);
    if (_provider) {
        center->addObserverSelectorNameObject(this, &GXPhotoBrowserController::_providerUpdated, GXProviderDataSetChangedNotification,
                                              _provider.object().get());
        center->addObserverSelectorNameObject(this, &GXPhotoBrowserController::_providerUpdated, GXProviderItemsModifiedNotification,
                                              _provider.object().get());
    }
    _handleProviderDataCountChange();
    // Done before the grid gets the provider, so the factory already has its handler when the grid
    // asks for controls.
    _installSelectionHandler();
    _grid->setProvider(_provider);
}

// Null when the provider does not stand for a collection or stands for one of another type.
// Callers must test the result.
pf::Ref<GXPhotoMediaCollection> GXPhotoBrowserController::containerCollection() const {
    auto* forCollection = dynamic_cast<GXPhotoProviderForCollection*>(_provider.get());
    if (!forCollection) return nullptr;
    return pf::dynamicCast<GXPhotoMediaCollection>(forCollection->collection());
}

void GXPhotoBrowserController::setStyle(int32_t style) {
    _style = style;
    const StyleLook* look = lookForStyle(style);
    if (!look) return;
    if (look->titleKey) {
        _header->setTitle(GXLocalizedString(look->titleKey));
    } else {
        // Comes before setTitle(), which passes a count to the header only when counts are
        // switched on.
        _header->setDisplaysCount(true);
        auto collection = containerCollection();
        if (collection) setTitle(collection->collectionName().value_or(""));
        _subtitleKey = kDateTakenSubtitleKey;
        // Only this branch makes the two buttons, so they are null for the styles with a fixed
        // title. Making them does not show them: that is left to the block run by wasPushed().
        _slideshowButton = GXPhotoBrowserBannerButton::slideshowButton();
        pf::Weak<GXPhotoBrowserController> weak(this);
        _slideshowButton->setSelectionHandler(pf::IRef<GXSelectionHandler>(
            GXInvocationSelectionHandler::handlerWithInvocation([weak](GXControl& control) {
                auto self = weak.strongRef();
                return self && self->_handleSlideshowSelection(control);
            })));
        // Selecting this button does nothing until
        // useForScreensaverButtonForCollectionPreHandlerIsCurrentlySet() has given it a collection
        // as its object.
        _useForScreensaverButton = GXPhotoBrowserBannerButton::button();
        _useForScreensaverButton->setText(localizedStoreString("PhotoCollectionUseForScreensaverTitle"));
        _useForScreensaverButton->setSelectionHandler(pf::IRef<GXSelectionHandler>(
            GXInvocationSelectionHandler::handlerWithInvocation([weak](GXControl& control) {
                auto self = weak.strongRef();
                return self && self->_handleUseForScreensaverSelection(control);
            })));
    }
    _grid->setVerticalGap(float(KRXNormFromHeight(look->verticalGap, kKRXReferenceResolution720)));
    _grid->setHorizontalGap(float(KRXNormFromWidth(look->horizontalGap, kKRXReferenceResolution720)));
    _grid->setColumnCount(look->columns);
    if (look->headerScrolls) {
        _grid->setVerticalMargins(kFacesGridVerticalMargins);
        _scroller->setEdgeFadePercentage(0);
    }
}

void GXPhotoBrowserController::_setupControls() {
    _header->setAlwaysDisplaysSubtitle(true);
    const bool faces = _style == StyleFaces;
    // For faces the header goes into the scrolled panel below and moves with the grid. For other
    // styles it is a sibling of the scroller and stays in place.
    if (faces)
        setControls({_scroller, _cursorControl, _spinner});
    else
        setControls({_header, _scroller, _cursorControl, _spinner});
    setDefaultFocus(_scroller.get());
    _grid->setProvider(_provider);
    // An empty grid must not take the focus, and neither must the panel around it. _dataArrived()
    // lifts both bans when the first items come.
    _grid->setAcceptsFocus(_providerDataCount > 0);
    _grid->setWrapsNavigation(true);
    _scroller->setAcceptsFocus(true);
    _scroller->setAvoidsCursor(true);
    auto content = pf::make<GXPanelControl>();
    content->setPanelMode(GXPanelModeVerticalFlow);
    content->setNonAxisAlignment(0);
    content->setAcceptsFocus(_providerDataCount > 0);
    if (faces)
        content->setControls({_header, _grid, GXSpacerControl::spacerWithPixels(kFacesSpacerPixels)});
    else
        content->setControls({_grid});
    _scroller->setContent(content);
    _spinner->setSpins(true);
    // Only the spinner is shown here. The wait that ends in the message starts with activation or
    // with a provider update.
    if (_providerDataCount == 0) {
        _spinner->setHidden(false);
        GXAXPostFocusContextChange(_spinner.get());
    } else {
        _spinner->setHidden(true);
    }
}

// Forwarding.

std::string GXPhotoBrowserController::title() const { return _header->title(); }

// Also refreshes the count, which is why a change of data sets the title again without changing
// it.
void GXPhotoBrowserController::setTitle(const std::string& title) {
    _header->setTitle(title);
    if (_header->displaysCount()) _header->setCount(_providerCount());
    setNeedsLayout();
}

std::string GXPhotoBrowserController::rightJustifiedText() const { return _header->rightJustifiedText(); }
void GXPhotoBrowserController::setRightJustifiedText(const std::string& text) { _header->setRightJustifiedText(text); }
bool GXPhotoBrowserController::displaysCount() const { return _header->displaysCount(); }

void GXPhotoBrowserController::setDisplaysCount(bool displays) {
    _header->setDisplaysCount(displays);
    setNeedsLayout();
}

void GXPhotoBrowserController::setIcon(pf::Ref<KRXImage> icon) {
    _header->setIcon(std::move(icon));
    setNeedsLayout();
}

std::string GXPhotoBrowserController::subtitle() const { return _header->subtitle(); }

void GXPhotoBrowserController::setSubtitle(const std::string& subtitle) {
    _header->setSubtitle(subtitle);
    setNeedsLayout();
}

// Only stores the key. The header's text follows at the next _updateSubtitle(), which a focus
// move, a data change or an activation brings. An empty key leaves the subtitle to setSubtitle().
void GXPhotoBrowserController::setSubtitleKey(std::string key) {
    _subtitleKey = std::move(key);
    setNeedsLayout();
}

int32_t GXPhotoBrowserController::cursorStyle() const { return _cursorControl->cursorStyle(); }
void GXPhotoBrowserController::setCursorStyle(int32_t style) { _cursorControl->setCursorStyle(style); }
float GXPhotoBrowserController::horizontalGap() const { return _grid->horizontalGap(); }
void GXPhotoBrowserController::setHorizontalGap(float gap) { _grid->setHorizontalGap(gap); }
float GXPhotoBrowserController::verticalGap() const { return _grid->verticalGap(); }
void GXPhotoBrowserController::setVerticalGap(float gap) { _grid->setVerticalGap(gap); }
int32_t GXPhotoBrowserController::columnCount() const { return _grid->columnCount(); }
void GXPhotoBrowserController::setColumnCount(int32_t count) { _grid->setColumnCount(count); }
std::string GXPhotoBrowserController::accessibilityLabel() const { return _header->accessibilityLabel(); }

void GXPhotoBrowserController::setIndex(int32_t index) {
    // Actions are disabled so that the grid jumps to the item without animating. Every path has to
    // reach the commit below, so there must be no early return in between.
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    // The panel may have its focus on another child, such as the header in the faces style, so it
    // is pointed at the grid before the grid is pointed at a cell.
    if (GXControl* content = _scroller->content(); content && content->focusedControl() != _grid.get())
        content->setFocusedControl(_grid.get());
    _grid->focusControlAtIndex(index);
    // Asked for after the focus has moved, as the lookup covers only cells that are visible by
    // then.
    _scroller->scrollToControl(_grid->visibleControlAtIndex(index));
    pf::Transaction::commit();
}

// Layout.

void GXPhotoBrowserController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    const pf::Rect bounds = this->bounds();
    const double width = bounds.size.width, height = bounds.size.height;
    const double spinnerSide = 0.75 * GXThemeInfo::sharedTheme()->listIconHeight();
    _spinner->setFrame({std::floor(width / 2), std::floor(height / 2), spinnerSide, spinnerSide});
    if (_noContentMessageControl) {
        // The message may take up 85 percent of the width. In a width of 1280 that is 1088, and a
        // message 400 wide starts at 440.
        const pf::Size size = _noContentMessageControl->renderedSizeWithMaxSize({0.85 * width, height});
        _noContentMessageControl->setFrame({std::floor(width / 2 - size.width / 2), std::floor(height / 2), size.width, size.height});
    }
    if (_style == StyleFaces) {
        _scroller->setFrame({0, 0, std::floor(width), std::floor(height)});
    } else {
        const pf::Size header = _header->sizeThatFits(bounds.size);
        // The header takes the far end of the height and the scroller what is left. With bounds of
        // 1280 by 720 and a header 100 high, the header starts at 620. The scroller starts at 96,
        // 36 and is 1088 by 584, so it ends where the header begins.
        const double headerY = std::floor(height - header.height);
        _header->setFrame({0, headerY, header.width, header.height});
        _scroller->setFrame({std::floor(0.075 * width), std::floor(0.05 * height), std::floor(0.85 * width),
                             std::floor(headerY - 0.05 * height)});
    }
    // Has to follow the scroller's own framing, because the content is measured against the
    // scroller's new bounds. Only the size changes; the origin is kept so that a layout pass does
    // not move the content. Disabled actions keep the resize from animating.
    if (GXControl* content = _scroller->content()) {
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
        const pf::Size size = content->sizeThatFits(_scroller->bounds().size);
        const pf::Rect frame = content->frame();
        content->setFrame({frame.origin.x, frame.origin.y, size.width, size.height});
        pf::Transaction::commit();
    }
}

// Life on the stack.

void GXPhotoBrowserController::wasPushed() {
    GXController::wasPushed();
    // The block runs again whenever the stored screen saver changes, so it must be fit to be
    // called repeatedly on the same browser.
    if (_onUpdateButtons) _onUpdateButtons(*this);
}

// The cursor stays inactive while another controller covers this one; wasExhumed() makes it active
// again.
void GXPhotoBrowserController::wasBuried() {
    GXController::wasBuried();
    _cursorControl->setCursorInactive(true);
}

void GXPhotoBrowserController::wasExhumed() {
    GXController::wasExhumed();
    _cursorControl->setCursorInactive(false);
}

// An empty browser starts a full new wait each time it is activated, since deactivation cancels
// the one before.
void GXPhotoBrowserController::controlWasActivated() {
    GXController::controlWasActivated();
    if (_providerCount() == 0 && _isValidWithZeroData)
        _scheduleNoContentTimer();
    else
        _updateSubtitle();
}

// Without this, the timer could fire and put up the message while the screen is not active.
void GXPhotoBrowserController::controlWasDeactivated() {
    if (_noContentMessageTimer) _noContentMessageTimer->invalidate();
    _noContentMessageTimer = nullptr;
    GXController::controlWasDeactivated();
}

bool GXPhotoBrowserController::isValidAfterDataUpdate() { return _providerCount() > 0 || _isValidWithZeroData; }

// Selection and play.

bool GXPhotoBrowserController::_handleSelection(GXControl& control) {
    // Keeps the controller alive to the end of the method, since the blocks and stack calls below
    // can release other references to it.
    pf::Ref<GXPhotoBrowserController> protectedThis(this);
    const pf::Value object = control.object();
    if (auto* asset = objectOf<GXMediaAsset>(object)) {
        const pf::Value id = asset->mediaObjectID();
        // The media object ID serves as the hash when it is a string, otherwise the asset ID,
        // otherwise an empty string. An asset the provider no longer lists has no index, and the
        // selection is then reported as not handled.
        const std::string hash = id.isString() ? id.stringValue() : asset->assetID().value_or("");
        const int32_t index = GXProviderGroup::groupWithProviders({_provider})->groupIndexForHash(hash);
        if (index == GXNotFound) return false;
        // When a photo is to be picked, the block gets it and nothing opens. Assets that are not
        // photos pass on to the full-screen path.
        if (_photoSelectionBlock) {
            if (auto photo = object.objectValueAs<GXPhotoMediaAsset>()) {
                _photoSelectionBlock(photo);
                return true;
            }
        }
        GXSoundHandler::playSound(kSelectionSound);
        auto* forCollection = dynamic_cast<GXPhotoProviderForCollection*>(_provider.get());
        // The sound has already played, so the selection counts as handled even though there is
        // nothing to open the photo with.
        if (!forCollection || !stack()) return true;
        auto fullScreen = GXFullScreenPhotoController::fullScreenPhotoControllerForProviderStartIndex(
            pf::IRef<GXPhotoProviderForCollection>(_provider.object(), forCollection), index);
        // Prefetching is switched off only for content that does not depend on the network;
        // otherwise the new controller's own setting stands.
        if (!_isNetworkDependent) fullScreen->setImagePrefetchDisabled(true);
        fullScreen->setIsNetworkDependent(_isNetworkDependent);
        fullScreen->setControllerDelegate(pf::IRef<GXFullScreenPhotoControllerDelegate>(protectedThis));
        stack()->pushController(fullScreen);
        return true;
    }
    if (auto collection = object.objectValueAs<GXPhotoMediaCollection>()) {
        GXSoundHandler::playSound(kSelectionSound);
        // Choosing a screen saver hands over the whole collection instead of opening it, so this
        // comes before any browser is made.
        if (_screenSaverSetCollectionBlock) {
            _screenSaverSetCollectionBlock(collection);
            return true;
        }
        if (!stack()) return true;
        // The factory gets no handler here. The new browser's constructor installs its own through
        // the provider.
        auto factory = GXPhotoControlFactory::make();
        auto provider = GXPhotoProviderForCollectionImpl::providerForCollectionControlFactory(
            collection, pf::IRef<GXControlFactory>(factory));
        auto browser = controllerForProvider(
            pf::IRef<GXProvider>(pf::Ref<pf::Object>(provider), static_cast<GXPhotoProviderForCollection*>(provider.get())));
        browser->setIsNetworkDependent(_isNetworkDependent);
        // Picking carries on into the opened collection, so its photos go to the same block. Such
        // a browser gets no slideshow or screen saver buttons.
        if (_photoSelectionBlock) {
            browser->setPhotoSelectionBlock(_photoSelectionBlock);
        } else {
            browser->setOnUpdateButtons(slideshowAndScreenSaverButtonsForCollection(collection));
        }
        stack()->pushController(browser);
        return true;
    }
    return false;
}

// The returned block owns the collection and so keeps it alive for as long as the browser holds
// the block. Each run builds the list anew and replaces the header's buttons, so repeated runs do
// not add duplicates.
GXPhotoBrowserController::UpdateButtonsBlock GXPhotoBrowserController::slideshowAndScreenSaverButtonsForCollection(
    const pf::Ref<GXPhotoMediaCollection>& collection) {
    return [collection](GXPhotoBrowserController& opened) {
        GXPhotoBrowserHeaderControl::Buttons buttons;
        if (opened.slideshowButton()) buttons.emplace_back(opened.slideshowButton());
        bool isScreenSaver = false;
        auto saver = opened.useForScreensaverButtonForCollectionPreHandlerIsCurrentlySet(collection, nullptr, &isScreenSaver);
        // A collection that is already the screen saver gets no button for it.
        if (saver && !isScreenSaver) buttons.emplace_back(saver);
        opened.header()->setButtons(buttons);
    };
}

bool GXPhotoBrowserController::gxEventAction(GXEvent& event) {
    if (GXController::gxEventAction(event)) return true;
    const int32_t action = event.remoteAction();
    if (action != kGXRemotePlay && action != kGXRemotePlayPauseButton) return false;
    // While something is being picked, play is refused with the limit sound. Returning true keeps
    // the event from being acted on elsewhere.
    if (_screenSaverSetCollectionBlock || _photoSelectionBlock) {
        GXSoundHandler::playSound(kLimitSound);
        return true;
    }
    // Play on the focused slideshow button does what selecting it does.
    if (_slideshowButton && _slideshowButton->isFocused()) {
        auto handler = _slideshowButton->selectionHandler();
        return handler && handler->handleSelectionForControl(*_slideshowButton);
    }
    if (!_grid->isFocused()) return false;
    GXControl* focused = _grid->focusedControl();
    const pf::Value object = focused ? focused->object() : pf::Value();
    if (auto* asset = objectOf<GXMediaAsset>(object)) {
        // A movie is played on its own, outside the slideshow path below.
        if (isMovie(*asset)) {
            GXMediaPlayerManager::sharedInstance()->presentMediaAsset(pf::IRef<GXMediaAsset>(object.objectValue(), asset));
            return true;
        }
        auto collection = containerCollection();
        if (!collection) return true;
        // The position is looked up in photoAssets(), the list the slideshow is built from, and
        // not taken from the grid. It stays -1 when the asset is not in that list, the same value
        // that starts a collection with no particular photo.
        int64_t index = -1;
        const auto photos = collection->photoAssets();
        for (size_t i = 0; i < photos.size(); ++i)
            if (photos[i].get() == asset) index = int64_t(i);
        _initiateSlideshowPlaybackAtIndexInCollection(index, collection);
        return true;
    }
    if (auto collection = object.objectValueAs<GXPhotoMediaCollection>()) {
        _initiateSlideshowPlaybackAtIndexInCollection(-1, collection);
        return true;
    }
    return false;
}

void GXPhotoBrowserController::_initiateSlideshowPlaybackAtIndexInCollection(int64_t index,
                                                                            const pf::Ref<GXPhotoMediaCollection>& collection) {
    auto manager = GXMediaPlayerManager::sharedInstance();
    auto player = manager->playerForMediaAssetAtIndexInTrackList(index, collection->photoAssets(), nullptr);
    if (!player) return;
    // Observed before it is presented, so that a change posted during presentation is not missed.
    _observePlayer(player.get());
    manager->presentPlayer(player);
}

// Registers for this one player, so notifications from other players do not move the grid.
// _playerStateChanged() takes both registrations back.
void GXPhotoBrowserController::_observePlayer(GXMediaPlayer* player) {
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &GXPhotoBrowserController::_slideshowPlayerAssetChanged, GXMPCurrentAssetChanged, player);
    center->addObserverSelectorNameObject(this, &GXPhotoBrowserController::_playerStateChanged, GXMPStateChanged, player);
}

void GXPhotoBrowserController::_slideshowPlayerAssetChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    auto collection = containerCollection();
    if (!player || !collection) return;
    auto media = player->media();
    if (!media) return;
    // The position in mediaAssets() is used as the grid's index, which relies on the grid listing
    // the collection in that order. For a slideshow started from a collection shown in the grid,
    // the asset is normally not among these and the focus stays where it is.
    const auto assets = collection->mediaAssets();
    for (size_t i = 0; i < assets.size(); ++i) {
        if (assets[i].object().get() == media.object().get() || assets[i].object()->isEqual(*media.object())) {
            setLastViewedSlideIndex(int32_t(i));
            return;
        }
    }
}

void GXPhotoBrowserController::_playerStateChanged(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    // State 0 ends the observation. Playing again has to go through _observePlayer() to be
    // followed.
    if (!player || player->playerState() != 0) return;
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, GXMPCurrentAssetChanged, player);
    center->removeObserverNameObject(this, GXMPStateChanged, player);
}

void GXPhotoBrowserController::setLastViewedSlideIndex(int32_t index) { setIndex(index); }

void GXPhotoBrowserController::photoPlaybackWillStartForPlayer(GXMediaPlayer* player) {
    if (player) _observePlayer(player);
}

bool GXPhotoBrowserController::_handleSlideshowSelection(GXControl&) {
    auto collection = containerCollection();
    if (!collection || !stack()) return false;
    // Stays empty for a collection without photos. The settings screen opens all the same and gets
    // no play handler.
    GXSlideshowSettingsController::PlayHandler play;
    if (!collection->photoAssets().empty()) {
        pf::Weak<GXPhotoBrowserController> weak(this);
        play = [weak, collection](GXSlideshowSettingsController* settings) {
            auto self = weak.strongRef();
            if (!self) return;
            self->_initiateSlideshowPlaybackAtIndexInCollection(-1, collection);
            // Playback is asked for first; then the settings screen leaves the stack, so that it
            // does not stay open behind the slideshow.
            if (settings && settings->stack()) settings->stack()->removeController(pf::Ref<GXController>(settings));
        };
    }
    stack()->pushController(GXSlideshowSettingsController::initWithMediaCollectionPlayHandler(collection, std::move(play)));
    return true;
}

// Data and subtitle.

std::optional<std::string> GXPhotoBrowserController::_subtitleStringForKey(const std::string& key) {
    // No value means that the key is unknown and the header's subtitle is to be left alone.
    if (key != kDateTakenSubtitleKey) return std::nullopt;
    std::optional<pf::Date> date;
    GXControl* focused = _grid->focusedControl();
    const pf::Value object = focused ? focused->object() : pf::Value();
    if (auto* photo = objectOf<GXPhotoMediaAsset>(object))
        date = photo->dateTaken();
    else if (auto* collection = objectOf<GXPhotoMediaCollection>(object))
        date = collection->date();
    // The focused item's own date comes first. If it has none, or nothing is focused, the date of
    // the collection being browsed stands in.
    if (!date) {
        if (auto container = containerCollection()) date = container->date();
    }
    // A space still reaches the header and replaces the date of the item focused before; returning
    // no value would leave that date standing.
    if (!date) return std::string(" ");
    // Made on first use and kept, since each focus move asks for a text. The skeleton asks for
    // year, full month name and day.
    if (!_formatter) _formatter = std::make_unique<GXDateSkeletonFormatter>("yMMMMd", "", "");
    return _formatter->stringFromDate(*date);
}

void GXPhotoBrowserController::_updateSubtitle() {
    if (_subtitleKey.empty()) return;
    if (auto text = _subtitleStringForKey(_subtitleKey)) _header->setSubtitle(*text);
}

void GXPhotoBrowserController::_focusChanged(pf::Notification*) { _updateSubtitle(); }

void GXPhotoBrowserController::_providerUpdated(pf::Notification*) { _handleProviderDataCountChange(); }

void GXPhotoBrowserController::_handleProviderDataCountChange() {
    // Where an empty browser is not allowed, none of the waiting and message handling below runs,
    // and isValidAfterDataUpdate() reports the browser as invalid once it is empty.
    if (!_isValidWithZeroData) return;
    const int32_t count = _providerCount();
    // Going from 12 to 12 items changes nothing here. Zero is let through even when repeated, so a
    // further empty update starts the wait afresh.
    if (count == _providerDataCount && count != 0) return;
    _providerDataCount = count;
    // Taken out of the member so that _scheduleNoContentTimer() can fill it with a new timer. The
    // old one is stopped at the end, whichever branch ran.
    pf::Ref<pf::Timer> pending = std::move(_noContentMessageTimer);
    if (count == 0)
        _scheduleNoContentTimer();
    else
        _dataArrived();
    _updateSubtitle();
    // Sets the same title again to pass the new count to the header and ask for layout.
    setTitle(title());
    if (pending) pending->invalidate();
}

// Undoes what _setupControls() arranged for an empty provider. The grid's parent is the scrolled
// panel, which has to accept focus too, or the grid could not be reached through it.
void GXPhotoBrowserController::_dataArrived() {
    _spinner->setSpins(false);
    _spinner->setHidden(true);
    _grid->setAcceptsFocus(true);
    if (GXControl* parent = _grid->parent()) parent->setAcceptsFocus(true);
    _hideNoContentMessage();
}

// Stops an earlier timer first, so that at most one is pending. The timer fires once.
void GXPhotoBrowserController::_scheduleNoContentTimer() {
    if (_noContentMessageTimer) _noContentMessageTimer->invalidate();
    pf::Weak<GXPhotoBrowserController> weak(this);
    _noContentMessageTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        _noContentErrorDisplayDelay, false, [weak](pf::Timer*) {
            if (auto self = weak.strongRef()) self->_noContentTimerFired();
        });
}

// Does not look at the count, because the arrival of data cancels the timer before it gets here.
void GXPhotoBrowserController::_noContentTimerFired() {
    _spinner->setSpins(false);
    _spinner->setHidden(true);
    _showNoContentMessage();
    _noContentMessageTimer = nullptr;
}

// Does nothing when the message is already up, so repeated waits do not stack copies.
// layoutSubcontrols() gives the new control its frame, hence the request for layout at the end.
void GXPhotoBrowserController::_showNoContentMessage() {
    if (_noContentMessageControl) return;
    _noContentMessageControl = GXTextControl::textControl();
    _noContentMessageControl->setAttributedString(pf::AttributedString::withString(
        GXLocalizedString("NoPhotosInAlbumMessage"), GXTextAttributesForFontStyle(22, 0, nullptr, 0, 1)));
    addSubview(_noContentMessageControl);
    GXAXPostFocusContextChange(_noContentMessageControl.get());
    setNeedsLayout();
}

void GXPhotoBrowserController::_hideNoContentMessage() {
    if (!_noContentMessageControl) return;
    _noContentMessageControl->removeFromSuperview();
    _noContentMessageControl = nullptr;
}

// Context menu.

pf::Ref<KRXDataItem> GXPhotoBrowserController::_mediaItemInContainingControl(GXControl* control) const {
    if (!control) return nullptr;
    auto* media = objectOf<GXKRXMediaItem>(control->object());
    return media ? media->mediaItemRef() : nullptr;
}

// Offers a single row, for deleting, and only when the focused item comes from a cloud photo
// client. Anything else, including an empty focus, gives no providers.
std::vector<pf::IRef<GXProvider>> GXPhotoBrowserController::providersForContextMenu() {
    pf::Ref<KRXDataItem> item = _mediaItemInContainingControl(_grid->focusedControl());
    auto client = item ? item->dataClient() : nullptr;
    if (!client || client->clientType() != kKRXDataClientTypeCloudPhotos) return {};
    auto row = GXMenuItem::control();
    // The row carries the item itself, so the handler deletes the one the menu was opened on,
    // whatever has the focus by then.
    row->setObject(pf::Value(pf::Ref<pf::Object>(item)));
    row->setTextWithAttributes(GXLocalizedString("FotorillDeletePhotoTitle"), row->centeredTextAttributes());
    pf::Weak<GXPhotoBrowserController> weak(this);
    row->setSelectionHandler(pf::IRef<GXSelectionHandler>(
        GXInvocationSelectionHandler::handlerWithInvocation([weak](GXControl& control) {
            auto self = weak.strongRef();
            return self && self->_handleDeleteFotorillItemSelection(control);
        })));
    auto provider = GXMediatorProvider::providerWithMediator(GXControlMediator::mediatorWithControlIdentifier(row, std::nullopt));
    return {pf::IRef<GXProvider>(provider)};
}

bool GXPhotoBrowserController::_handleDeleteFotorillItemSelection(GXControl& control) {
    pf::Ref<GXPhotoBrowserController> protectedThis(this);
    auto item = control.object().objectValueAs<KRXDataItem>();
    auto client = item ? item->dataClient() : nullptr;
    if (client) {
        auto query = pf::make<KRXDataQuery>(kDeleteQueryType);
        query->setCompletionFnContext(nullptr, this);
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
            kKRXDataPropertyQueryFilterData, 0, pf::Value::array({pf::Value(pf::Ref<pf::Object>(item))})));
        // The result is not waited for: no completion handler is given, and the menu closes at
        // once. It also closes when the item has no client and nothing was submitted.
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kDeletePriority, nullptr, nullptr);
    }
    dismissContextMenu();
    return true;
}

// The screen saver.

pf::Ref<GXPhotoBrowserBannerButton> GXPhotoBrowserController::useForScreensaverButtonForCollectionPreHandlerIsCurrentlySet(
    const pf::Ref<GXPhotoMediaCollection>& collection, std::function<void()> preHandler, bool* isCurrentlySet) {
    // There is one button per browser, so each call points it at the given collection and replaces
    // the handler set before. Passing null for the handler removes the earlier one.
    if (_useForScreensaverButton) {
        _useForScreensaverButton->setObject(pf::Value(pf::Ref<pf::Object>(collection)));
        _useForScreensaverPreHandler = std::move(preHandler);
    }
    // The collection counts as set when an archive made of it now equals the stored one. The null
    // test matters: without an archiver or a collection the archive is null, and it would
    // otherwise match a store that holds nothing.
    if (isCurrentlySet) {
        auto* archiver = KRXScreenSaverArchiverInterface::shared();
        const pf::Value archive = archiver && collection ? archiver->archiveForCollectionCustomKeys(collection.get(), {}) : pf::Value();
        *isCurrentlySet = !archive.isNull() && archive == KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
    }
    return _useForScreensaverButton;
}

// Waits for the answer. Yes is option 0 because it is added first, so an option put before it
// would change what the comparison means.
bool GXPhotoBrowserController::askToUseForScreensaver(const std::string& collectionName) {
    auto dialog = pf::make<GXModalOptionDialog>();
    dialog->setTitle(pf::format(localizedStoreString("PhotoCollectionUseForScreensaverDialogTitle"), collectionName));
    dialog->setPrimaryInfoText(
        pf::format(localizedStoreString("PhotoCollectionUseForScreensaverDialogMessage"), collectionName));
    dialog->addOptionTextIsDefault(localizedStoreString("Yes"), true);
    dialog->addOptionText(localizedStoreString("No"));
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    return dialog->runModal() == 0;
}

bool GXPhotoBrowserController::_handleUseForScreensaverSelection(GXControl& control) {
    // The dialog runs before this method goes on, and the controller could lose its other
    // references in the meantime.
    pf::Ref<GXPhotoBrowserController> protectedThis(this);
    auto collection = control.object().objectValueAs<GXPhotoMediaCollection>();
    if (!collection) return false;
    // Declining is still a handled selection, so it returns true and stores nothing.
    if (!askToUseForScreensaver(collection->collectionName().value_or(""))) return true;
    // Runs only after consent and before the collection is stored. The buttons are not updated
    // here; that happens when the settings announce a changed archive.
    if (_useForScreensaverPreHandler) _useForScreensaverPreHandler();
    if (const auto& store = KRXSettingsFacade::sharedInstance()->screenSaverSetCollectionBlock()) store(collection);
    return true;
}

// Runs the block again, so that a button offered by slideshowAndScreenSaverButtonsForCollection()
// goes when its collection becomes the screen saver and returns when another takes its place.
void GXPhotoBrowserController::_screensaverPhotosDidChange(pf::Notification*) {
    pf::Ref<GXPhotoBrowserController> protectedThis(this);
    if (_onUpdateButtons) _onUpdateButtons(*this);
}
