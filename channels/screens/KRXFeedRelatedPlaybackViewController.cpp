#include "channels/screens/KRXFeedRelatedPlaybackViewController.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedMenuSectionElement.h"
#include "channels/pages/KRXFeedRelatedPlaybackElement.h"
#include "channels/pages/KRXRelatedPlaybackVideoView.h"
#include "channels/pages/KRXVideoAsset.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXRelatedPlaybackView.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDocumentLoaderInterface.h"
#include "channels/script/KRXJSPlayer.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXJSCallback.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <JavaScriptCore/JavaScript.h>

#include <cmath>

namespace {

constexpr const char* kTimelessFormatKey = "RelatedPlaybackUpNextTimelessFormat";
constexpr const char* kTimeFormatKey = "RelatedPlaybackUpNextTimeFormat";

pf::Ref<KRXFeedMenuSectionElement> sectionAt(const pf::Ref<KRXFeedMenuElement>& menu, int32_t section) {
    if (!menu || section < 0 || size_t(section) >= menu->sections().size()) return nullptr;
    return pf::dynamicCast<KRXFeedMenuSectionElement>(menu->sections()[size_t(section)]);
}

pf::Ref<KRXFeedElement> itemAt(const pf::Ref<KRXFeedMenuElement>& menu, const pf::IndexPath& path) {
    pf::Ref<KRXFeedMenuSectionElement> section = sectionAt(menu, int32_t(path.section()));
    const int64_t row = path.row();
    if (!section || row < 0 || size_t(row) >= section->menuItems().size()) return nullptr;
    return section->menuItems()[size_t(row)];
}

bool containsOptions(const pf::Ref<KRXFeedMenuElement>& menu) {
    if (!menu) return false;
    for (const auto& element : menu->sections())
        if (auto section = pf::dynamicCast<KRXFeedMenuSectionElement>(element); section && !section->menuItems().empty())
            return true;
    return false;
}

pf::Ref<GXTextControl> textControl(const std::string& text, const pf::Value& attributes) {
    auto control = pf::make<GXTextControl>();
    control->setTextWithAttributes(text, attributes);
    return control;
}

pf::Ref<KRXJSContext> scriptContextOf(const pf::Ref<KRXFeedElement>& element) {
    pf::Ref<KRXFeedMerchant> merchant = element ? element->merchant() : nullptr;
    return merchant ? merchant->javaScriptContext() : nullptr;
}

}  // namespace

// One run of preparing; main thread only. It ends once, with a view or without.
struct KRXFeedRelatedPlaybackViewController::Preparation {
    pf::IRef<GXMediaAsset> upNext;
    bool ended = false;
};

KRXFeedRelatedPlaybackViewController::KRXFeedRelatedPlaybackViewController(pf::Ref<GXMediaPlayer> player,
                                                                           pf::Ref<KRXFeedElement> playerElement)
    : KRXRelatedPlaybackViewController(std::move(player)), _playerElement(std::move(playerElement)) {}

KRXFeedRelatedPlaybackViewController::~KRXFeedRelatedPlaybackViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_feedDocument) _feedDocument->setFeedController(nullptr);
}

void KRXFeedRelatedPlaybackViewController::setFeedDocument(pf::Ref<KRXFeedDocument> document) {
    if (_feedDocument) _feedDocument->setFeedController(nullptr);
    _feedDocument = std::move(document);
    if (_feedDocument) _feedDocument->setFeedController(pf::IRef<KRXUpdatable>(pf::Ref<pf::Object>(this), this));
}

pf::Ref<KRXFeedRelatedPlaybackElement> KRXFeedRelatedPlaybackViewController::relatedPlaybackElement() const {
    return _feedDocument ? pf::dynamicCast<KRXFeedRelatedPlaybackElement>(_feedDocument->rootElement()) : nullptr;
}

bool KRXFeedRelatedPlaybackViewController::_canDisplayUpNextMenuSection() const {
    return player() && dynamic_cast<KRXVideoAsset*>(player()->upNextMedia().get());
}

JSValueRef KRXFeedRelatedPlaybackViewController::_upNextJSParamterFromVideoAsset(const GXMediaAsset* asset,
                                                                                JSContextRef js) {
    return asset ? KRXJSPlayer::scriptValueForAsset(js, asset) : nullptr;
}

// Preparing: the script is asked for the page, the page is loaded and the view built from it.

void KRXFeedRelatedPlaybackViewController::_prepareRelatedPlayback() {
    auto preparation = std::make_shared<Preparation>();
    _preparation = preparation;
    if (_canDisplayUpNextMenuSection()) preparation->upNext = player()->upNextMedia();
    pf::Ref<KRXJSContext> context = scriptContextOf(_playerElement);
    if (!context) {
        finish(preparation, nullptr);
        return;
    }
    pf::Weak<KRXFeedRelatedPlaybackViewController> weak(this);
    pf::IRef<GXMediaAsset> upNext = preparation->upNext;
    // Every answer moves to the main thread before it touches the controller.
    auto end = [weak, preparation](pf::Ref<GXControl> view) {
        pf::DispatchQueue::main()->async([weak, preparation, view] {
            if (auto self = weak.strongRef()) self->finish(preparation, view);
        });
    };
    context->evaluate([weak, preparation, upNext, end](JSContextRef js) {
        auto callback = pf::make<KRXJSCallback>(
            js, nullptr,
            [weak, preparation, end](const pf::Value& list) {
                pf::Ref<pf::Object> first = list.count() ? list[0].objectValue() : nullptr;
                auto* loader = dynamic_cast<KRXJSDocumentLoaderInterface*>(first.get());
                if (!loader) {
                    end(nullptr);
                    return;
                }
                loader->loadDocumentByReusingJSContextCompletionHandler(
                    true, [weak, preparation](const pf::Ref<KRXFeedDocument>& document, bool*) {
                        if (auto self = weak.strongRef()) self->pageLoaded(preparation, document);
                    });
            },
            1, [end](const std::optional<std::string>&) { end(nullptr); });
        callback->setParameterParsingBlock(
            [](JSContextRef ctx, size_t count, const JSValueRef arguments[], JSValueRef*) -> pf::Value {
                pf::Value list = pf::Value::array();
                if (count == 0 || JSValueIsNull(ctx, arguments[0]) || JSValueIsUndefined(ctx, arguments[0]))
                    return list;
                pf::Ref<KRXJSContext> owner = KRXJSContext::jsContextFromJSContext(ctx);
                KRXJSDocumentLoaderInterface::Maker maker = KRXJSDocumentLoaderInterface::maker();
                if (!owner || !maker) return list;
                // A page the loader refuses is no page: the overlay is then not available.
                JSValueRef refused = nullptr;
                pf::IRef<KRXJSDocumentLoaderInterface> loader =
                    maker(*owner, ctx, "loadRelatedPlayback success callback", 1, arguments, &refused);
                if (loader) list.append(pf::Value(loader.object()));
                return list;
            });
        JSValueRef parameter = _upNextJSParamterFromVideoAsset(upNext.get(), js);
        JSValueRef arguments[] = {parameter ? parameter : JSValueMakeNull(js), callback->jsObjectWithContext(js)};
        JSValueRef raised = nullptr;
        JSObjectRef holder = KRXObjectRefForFunctionPath(js, kLoadFunctionPath);
        const bool called =
            holder && KRXInvokeFunctionOnJSObject(js, holder, KRXJSLastPathComponent(kLoadFunctionPath), 2, arguments, &raised);
        if (raised)
            if (pf::Ref<KRXJSContext> owner = KRXJSContext::jsContextFromJSContext(js)) owner->logException(js, raised);
        if (!called) end(nullptr);
    });
}

void KRXFeedRelatedPlaybackViewController::finish(const std::shared_ptr<Preparation>& preparation,
                                                  pf::Ref<GXControl> view) {
    if (!preparation || preparation != _preparation || preparation->ended || viewAvailability() != kViewBeingPrepared)
        return;
    preparation->ended = true;
    _didPrepareRelatedPlaybackWithView(std::move(view));
}

void KRXFeedRelatedPlaybackViewController::pageLoaded(const std::shared_ptr<Preparation>& preparation,
                                                      const pf::Ref<KRXFeedDocument>& document) {
    if (!preparation || preparation != _preparation || preparation->ended || viewAvailability() != kViewBeingPrepared)
        return;
    if (!document) {
        finish(preparation, nullptr);
        return;
    }
    auto element = pf::dynamicCast<KRXFeedRelatedPlaybackElement>(document->rootElement());
    pf::IRef<GXMediaAsset> upNext = preparation->upNext;
    if (!upNext && element && element->upNextItem() && element->upNextItem()->videoAsset())
        upNext = KRXJSPlayer::assetForFeedElement(element->upNextItem()->videoAsset());

    pf::Ref<GXControl> relatedPlayerView;
    if (upNext) {
        relatedPlayerView = makeTile(upNext);
    } else if (element && element->endTitle() && !element->endTitle()->empty()) {
        pf::Value attributes = GXThemeInfo::sharedTheme()->menuItemDetailedTextAttributes();
        attributes.setObjectForKey(pf::Value(0), GXLineBreakModeKey);
        relatedPlayerView = textControl(*element->endTitle(), attributes);
    }
    pf::Ref<GXListView> optionsView;
    if (element && containsOptions(element->optionsMenu())) {
        optionsView = pf::make<GXListView>();
        optionsView->setDataSource(pf::IWeak<GXListViewDataSource>(this));
        optionsView->setDelegate(pf::IWeak<GXListViewDelegate>(this));
        optionsView->setAcceptsFocus(true);
    }
    if (!relatedPlayerView && !optionsView) {
        finish(preparation, nullptr);
        return;
    }
    setFeedDocument(document);
    _upNextVideo = upNext;
    _upNextVideoImageProxy = upNext ? upNext->imageProxy() : nullptr;
    _relatedPlayerView = relatedPlayerView;
    _optionsView = optionsView;
    _remainingPlaybackTimeDidChange();
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXFeedRelatedPlaybackViewController::_imageUpdated, GXImageUpdated,
                                          nullptr);
    center->addObserverSelectorNameObject(this, &KRXFeedRelatedPlaybackViewController::_imageUpdated,
                                          GXImageNotAvailable, nullptr);
    // Artwork on its way completes the preparation when it arrives (or is known to be missing);
    // a proxy without a medium picture has none on its way.
    if (_upNextVideoImageProxy && _upNextVideoImageProxy->imageIDForImageSize(GXImageSizeMedium) &&
        !_upNextVideoImageProxy->imageForImageSize(GXImageSizeMedium))
        return;
    stopObservingImages();
    finish(preparation, _makeRelatedPlaybackView());
}

pf::Ref<GXControl> KRXFeedRelatedPlaybackViewController::makeTile(const pf::IRef<GXMediaAsset>& video) {
    pf::Ref<GXThemeInfo> theme = GXThemeInfo::sharedTheme();
    auto tile = pf::make<KRXRelatedPlaybackVideoView>();
    pf::Ref<GXTextControl> title = textControl(video->title().value_or(""), theme->menuItemTextAttributes());
    pf::Ref<GXTextControl> summary =
        textControl(video->mediaDescription().value_or(""), theme->metadataSummaryFieldAttributes());
    tile->setTitleView(title);
    tile->setSummaryView(summary);
    tile->setStatusTextView(textControl(_upNextTimeString(), theme->menuItemDetailedTextAttributes()));
    pf::Weak<KRXFeedRelatedPlaybackViewController> weak(this);
    tile->setSelectionHandler(GXInvocationSelectionHandler::handlerWithInvocation([weak](GXControl& control) {
        auto self = weak.strongRef();
        return self && self->_handleUpNextMenuItemSelection(control);
    }));
    tile->setAccessibilityLabel(GXAXJoinLabels(
        std::vector<std::string>{localizedStoreString(kTimelessFormatKey), title->accessibilityLabel(),
                                 summary->accessibilityLabel()}));
    return tile;
}

void KRXFeedRelatedPlaybackViewController::_imageUpdated(pf::Notification* notification) {
    if (!notification || !_upNextVideoImageProxy) return;
    std::optional<std::string> wanted = _upNextVideoImageProxy->imageIDForImageSize(GXImageSizeMedium);
    if (!wanted) return;
    std::optional<std::string> imageID;
    const pf::Value& key = notification->userInfo()[GXImageIDKey];
    if (key.isString()) imageID = key.stringValue();
    // A missing picture is told by its id as the object.
    if (auto* object = dynamic_cast<const GXImageIDObject*>(notification->object()); object && !imageID)
        imageID = object->imageID();
    if (imageID != wanted) return;
    stopObservingImages();
    finish(_preparation, _makeRelatedPlaybackView());
}

void KRXFeedRelatedPlaybackViewController::stopObservingImages() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, GXImageUpdated, nullptr);
    center->removeObserverNameObject(this, GXImageNotAvailable, nullptr);
}

pf::Ref<GXControl> KRXFeedRelatedPlaybackViewController::_makeRelatedPlaybackView() {
    if (auto* tile = dynamic_cast<KRXRelatedPlaybackVideoView*>(_relatedPlayerView.get()); tile && _upNextVideoImageProxy)
        if (pf::Ref<KRXImage> image = _upNextVideoImageProxy->imageForImageSize(GXImageSizeMedium)) {
            auto imageView = pf::make<GXImageControl>();
            imageView->setImage(image);
            tile->setImageView(imageView);
        }
    auto view = pf::make<KRXRelatedPlaybackView>();
    view->setRelatedPlayerView(_relatedPlayerView);
    view->setOptionsView(_optionsView);
    return view;
}

// While presented.

std::string KRXFeedRelatedPlaybackViewController::_upNextTimeString() const {
    if (remainingPlaybackTime() < 0) return localizedStoreString(kTimelessFormatKey);
    return pf::format(localizedStoreString(kTimeFormatKey), int64_t(std::floor(remainingPlaybackTime())));
}

void KRXFeedRelatedPlaybackViewController::_remainingPlaybackTimeDidChange() {
    if (!_upNextVideo) return;
    auto* tile = dynamic_cast<KRXRelatedPlaybackVideoView*>(_relatedPlayerView.get());
    if (auto* status = tile ? dynamic_cast<GXTextControl*>(tile->statusTextView()) : nullptr)
        status->setTextWithAttributes(_upNextTimeString(), GXThemeInfo::sharedTheme()->menuItemDetailedTextAttributes());
}

void KRXFeedRelatedPlaybackViewController::_presentationDidBegin() {
    if (!_upNextVideo) return;
    if (!_canDisplayUpNextMenuSection() && player())
        player()->setMediaAsCurrentlyPlayingAppendingTrackList(GXMediaPlayer::AssetList{_upNextVideo});
    if (auto* video = dynamic_cast<KRXVideoAsset*>(_upNextVideo.get())) video->setShouldShowTrackPopup(false);
}

bool KRXFeedRelatedPlaybackViewController::_handleUpNextMenuItemSelection(GXControl&) {
    pf::Ref<KRXFeedRelatedPlaybackViewController> keep(this);
    if (player()) player()->nextMedia();
    pf::Ref<KRXFeedRelatedPlaybackElement> element = relatedPlaybackElement();
    const pf::Value& script = element && element->upNextItem() ? element->upNextItem()->eventHandlerScripts()["onSelect"]
                                                               : pf::Value();
    if (script.isString() && !script.stringValue().empty())
        if (pf::Ref<KRXJSContext> context = scriptContextOf(_playerElement))
            context->evaluateScriptSourceURL(script.stringValue(), "");
    return true;
}

void KRXFeedRelatedPlaybackViewController::_cancelPreparation() { _cleanup(); }

void KRXFeedRelatedPlaybackViewController::_cleanup() {
    stopObservingImages();
    if (GXSayline* sayline = GXSayline::shared()) sayline->speakString("");
    _preparation = nullptr;
    setFeedDocument(nullptr);
    _upNextVideo = nullptr;
    _upNextVideoImageProxy = nullptr;
    _relatedPlayerView = nullptr;
    _optionsView = nullptr;
}

// The options list.

void KRXFeedRelatedPlaybackViewController::updateWithFeedElement(KRXFeedRootElement&) {
    if (_optionsView) _optionsView->reload();
}

std::optional<int32_t> KRXFeedRelatedPlaybackViewController::numberOfSectionsInList(GXListView&) {
    pf::Ref<KRXFeedRelatedPlaybackElement> element = relatedPlaybackElement();
    return element && element->optionsMenu() ? int32_t(element->optionsMenu()->sections().size()) : 0;
}

std::optional<int32_t> KRXFeedRelatedPlaybackViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    pf::Ref<KRXFeedRelatedPlaybackElement> element = relatedPlaybackElement();
    pf::Ref<KRXFeedMenuSectionElement> found = element ? sectionAt(element->optionsMenu(), section) : nullptr;
    return found ? int32_t(found->menuItems().size()) : 0;
}

std::optional<pf::Ref<GXControl>> KRXFeedRelatedPlaybackViewController::listSectionHeaderForSection(GXListView&,
                                                                                                  int32_t section) {
    pf::Ref<KRXFeedRelatedPlaybackElement> element = relatedPlaybackElement();
    pf::Ref<KRXFeedMenuSectionElement> found = element ? sectionAt(element->optionsMenu(), section) : nullptr;
    if (!found || !found->header()) return pf::Ref<GXControl>();
    return KRXFeedControlFactory::controlForFeedElementTemplateName(*found->header(), element->type());
}

std::optional<pf::Ref<GXControl>> KRXFeedRelatedPlaybackViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    pf::Ref<KRXFeedRelatedPlaybackElement> element = relatedPlaybackElement();
    pf::Ref<KRXFeedElement> item = element ? itemAt(element->optionsMenu(), path) : nullptr;
    if (!item) return pf::Ref<GXControl>();
    return KRXFeedControlFactory::controlForFeedElementTemplateName(*item, element->type());
}

std::optional<float> KRXFeedRelatedPlaybackViewController::listHeightForItemAtIndexPath(GXListView&,
                                                                                       const pf::IndexPath& path) {
    pf::Ref<KRXFeedRelatedPlaybackElement> element = relatedPlaybackElement();
    pf::Ref<KRXFeedElement> item = element ? itemAt(element->optionsMenu(), path) : nullptr;
    return item ? KRXFeedControlFactory::preferredHeightForElement(*item) : 0.0f;
}
