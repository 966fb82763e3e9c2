/*
 * Joins a script's media browser to a KRXFullScreenPhotoBrowserController. Showing it creates a
 * fresh controller, installs readers that turn item dictionaries into details and hooks that pass
 * item IDs to the script's callbacks, and then pushes it on the application's stack. The items
 * live in the controller alone, so the update methods rewrite them there and do nothing before the
 * first successful show. When the controller is popped, the coupled page gets the last selection
 * and the completion runs.
 */
#include "photos/KRXJSFullScreenMediaBrowserControl.h"

#include "channels/pages/KRXFeedUtils.h"
#include "channels/screens/KRXFeedImageAssetProxy.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXSelectionCoupling.h"
#include "channels/script/KRXJSContext.h"
#include "merchants/KRXMerchant.h"
#include "photos/KRXFullScreenPhotoBrowserController.h"
#include "photos/KRXSingleCommentView.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXKeyValueObservingRegistry.h"

namespace {

const std::string& idOf(const pf::Value& item) { return item["id"].stringValue(); }

// Only a string counts as an alignment; a missing style, or a value of another type, is passed on
// as no value together with the default 0.
int alignmentOf(const pf::Value& comment) {
    const pf::Value& alignment = comment["style"]["textAlignment"];
    return int(KRXFeedUtils::textAlignmentFromFeedAlignmentDefaultTextAlignment(
        alignment.isString() ? std::optional<std::string>(alignment.stringValue()) : std::nullopt, 0));
}

// A comment (or caption) dictionary's view: its text and footer in its alignment.
pf::Ref<KRXSingleCommentView> commentView(const std::string& text, const pf::Value& footer, int alignment) {
    auto view = pf::make<KRXSingleCommentView>();
    view->setTextStringAlignment(text, alignment);
    if (footer.isString()) view->setFooterStringAlignment(footer.stringValue(), alignment);
    return view;
}

KRXFullScreenPhotoBrowserController::PhotoDetails detailsOf(const pf::Value& item) {
    KRXFullScreenPhotoBrowserController::PhotoDetails details;
    const std::string& caption = item["caption"].stringValue();
    if (!caption.empty()) details.captionText = caption;
    // Only the first badge is looked at. "readComment" gives status 1 and "unreadComment" 2; with
    // any other style, or no badge, the status keeps its initial value.
    const std::string& badge = item["badges"][0]["style"].stringValue();
    if (badge == "readComment") details.commentStatus = 1;
    else if (badge == "unreadComment") details.commentStatus = 2;
    details.isVideo = item["type"].stringValue() == "video";
    return details;
}

// `commentIndex` may be null. It is written only when the metadata has an `initialCommentIndex`,
// so otherwise the caller's value stands.
KRXFullScreenPhotoBrowserController::PhotoMetadataDetails metadataDetailsOf(const pf::Value& item, int32_t* commentIndex) {
    KRXFullScreenPhotoBrowserController::PhotoMetadataDetails details;
    const pf::Value& metadata = item["metadata"];
    if (metadata["contributor"].isString()) details.contributorLine = metadata["contributor"].stringValue();
    // The type test keeps "not stated" apart from "not liked": without a number or boolean here,
    // `liked` keeps its initial value instead of being set to false.
    if (metadata["liked"].isInteger() || metadata["liked"].isReal() || metadata["liked"].isBool())
        details.liked = metadata["liked"].boolValue();
    if (metadata["likeStatus"].isString()) details.likeStatus = metadata["likeStatus"].stringValue();
    const pf::Value& comments = metadata["comments"];
    details.totalCommentCount = uint32_t(comments.count());
    const pf::Value& caption = metadata["caption"];
    // A caption dictionary in the metadata wins over the item's plain caption string, even when
    // its text is empty: with {text: ""} there and "Pier" on the item, no caption view is made.
    // The plain string has no footer.
    const std::string& captionText = caption.isDictionary() ? caption["text"].stringValue() : item["caption"].stringValue();
    if (!captionText.empty())
        details.captionView = commentView(captionText, caption.isDictionary() ? caption["footer"] : pf::Value(), alignmentOf(caption));
    // Every comment gets a view, even one with empty text, so positions in `commentViews` match
    // those in the script's `comments` array.
    for (size_t i = 0; i < comments.count(); ++i) {
        const pf::Value& comment = comments[i];
        pf::Ref<KRXSingleCommentView> view = commentView(comment["text"].stringValue(), comment["footer"], alignmentOf(comment));
        view->setShowsDivider(true);
        details.commentViews.push_back(view);
    }
    if (commentIndex && metadata.containsKey("initialCommentIndex")) *commentIndex = int32_t(metadata["initialCommentIndex"].intValue());
    return details;
}

// {liked, likeStatus} of an item's metadata, each only when there.
pf::Value likeOf(const pf::Value& item) {
    pf::Value like = pf::Value::dictionary();
    const pf::Value& metadata = item["metadata"];
    if (metadata.containsKey("liked")) like.setObjectForKey(metadata["liked"], "liked");
    if (metadata.containsKey("likeStatus")) like.setObjectForKey(metadata["likeStatus"], "likeStatus");
    return like;
}

}  // namespace

// The merchant is kept from the start because the image proxies made later need it, while the
// context is held weakly and may be gone by then.
KRXJSFullScreenMediaBrowserControl::KRXJSFullScreenMediaBrowserControl(KRXJSContext& context)
    : _context(pf::Ref<KRXJSContext>(&context)), _merchant(context.merchant()) {}

KRXJSFullScreenMediaBrowserControl::~KRXJSFullScreenMediaBrowserControl() {
    // The registration names this object as the observer, so it has to end before the object does.
    if (_observations) _observations->unregisterAll();
}

void KRXJSFullScreenMediaBrowserControl::installMaker() {
    KRXJSFullScreenMediaBrowserControlInterface::setMaker(
        [](KRXJSContext& context) -> pf::IRef<KRXJSFullScreenMediaBrowserControlInterface> {
            return pf::make<KRXJSFullScreenMediaBrowserControl>(context);
        });
}

void KRXJSFullScreenMediaBrowserControl::setJsInfo(const pf::Value& jsInfo) {
    std::lock_guard guard(_lock);
    _jsInfo = jsInfo;
}

// Returns a copy made under the lock; a reference would be read after the lock had been released.
pf::Value KRXJSFullScreenMediaBrowserControl::jsInfo() const {
    std::lock_guard guard(_lock);
    return _jsInfo;
}

// A previous controller that is still on a stack is removed first. Once `_controller` is
// overwritten, hide() could no longer reach it.
void KRXJSFullScreenMediaBrowserControl::setController(pf::Ref<KRXFullScreenPhotoBrowserController> controller) {
    if (_controller && _controller->stack()) _controller->stack()->removeController(_controller);
    _controller = std::move(controller);
}

void KRXJSFullScreenMediaBrowserControl::installItemReaders(KRXFullScreenPhotoBrowserController& controller) {
    controller.setPhotoDetails(detailsOf);
    // The reader captures the merchant instead of `this`, so it stays usable if the controller
    // outlives the control.
    pf::Ref<KRXMerchant> merchant = _merchant;
    controller.setPhotoAssetDetails([merchant](const pf::Value& item) {
        KRXFullScreenPhotoBrowserController::PhotoAssetDetails details;
        // A video's picture comes from `previewImages`, any other item's from `assets`. The pixel
        // size is taken from the largest image, while the proxy gets the whole list.
        const pf::Value& assets = item["type"].stringValue() == "video" ? item["previewImages"] : item["assets"];
        pf::Size size = KRXFeedImageAssetSize(KRXFeedLargestImageAsset(assets));
        details.pixelWidth = float(size.width);
        details.pixelHeight = float(size.height);
        details.imageProxy = pf::make<KRXFeedImageAssetProxy>(item, assets, merchant);
        return details;
    });
    controller.setPhotoMetadataDetails(metadataDetailsOf);
}

// Does nothing while the browser is already on a stack, or when the context is gone or has no
// stack; on those paths the new callbacks and the completion are dropped uncalled. Otherwise each
// showing gets its own controller and its own observation registry.
void KRXJSFullScreenMediaBrowserControl::showWithTypeCouplingObjectCallbackPropertyCallbackCompletionCallback(
    int32_t type, pf::IWeak<KRXSelectionCoupling> coupling, Callback callback, PropertyCallback propertyCallback,
    Completion completion) {
    if (_controller && _controller->stack()) return;
    pf::Ref<KRXJSContext> context = _context.strongRef();
    pf::Ref<GXControllerStack> stack = context ? context->applicationStack() : nullptr;
    if (!stack) return;
    _type = type;
    // The old observation ends before setController() lets go of the controller it watches.
    if (_observations) _observations->unregisterAll();
    _observations = pf::make<GXKeyValueObservingRegistry>();
    setController(KRXFullScreenPhotoBrowserController::initWithType(type));
    KRXFullScreenPhotoBrowserController& controller = *_controller;

    // Held by value because jsInfo() returns a temporary, which is gone at the end of this
    // statement.
    const pf::Value likeImageUrls = jsInfo()["LikeImageUrls"];
    if (likeImageUrls.isDictionary()) {
        auto text = [](const pf::Value& url) { return url.isString() ? std::optional<std::string>(url.stringValue()) : std::nullopt; };
        controller.setLikeImageUrlDefaultURL(text(likeImageUrls["liked"]), text(likeImageUrls["default"]));
    }
    installItemReaders(controller);

    // The hooks receive the browser as an argument and capture only the callback. Capturing the
    // controller in a hook that it stores itself would keep it alive for good.
    controller.setOnPhotoSelection([callback](KRXFullScreenPhotoBrowserController& browser) {
        callback("onItemSelection", pf::Value::array({idOf(browser.selectedPhoto())}));
    });
    controller.setOnLikeSelection([callback](KRXFullScreenPhotoBrowserController& browser) {
        pf::Value photo = browser.selectedPhoto();
        callback("onLikeSelection", pf::Value::array({idOf(photo), likeOf(photo)}));
    });
    controller.setOnMetadataRequiresUpdate([callback](KRXFullScreenPhotoBrowserController& browser) {
        pf::Value photo = browser.selectedPhoto();
        // Metadata already in the item is shown directly; otherwise the script is asked for it.
        // The answer comes back through updateItemMetadataForPhotoWithID(), which reloads the
        // display if the item is still the selected one.
        if (photo["metadata"].isDictionary()) browser.reloadPhotoMetadata();
        else callback("onLoadMetadata", pf::Value::array({idOf(photo)}));
    });
    controller.setOnMarkCommentsAsViewed([callback](KRXFullScreenPhotoBrowserController& browser, int32_t index) {
        // The hook delivers an index instead of an item, so one outside the current list is
        // dropped without a call to the script.
        if (index < 0 || size_t(index) >= browser.photos().size()) return;
        callback("onMarkCommentsAsViewed", pf::Value::array({idOf(browser.photos()[size_t(index)])}));
    });
    // The control owns the controller, and the controller stores this block; a strong reference
    // back would close a cycle and neither would be freed.
    pf::Weak<KRXJSFullScreenMediaBrowserControl> weakSelf(this);
    // The block already in place is fetched first and called from the new one, so that setting
    // ours does not lose it.
    GXController::LifecycleBlock popped = controller.wasPoppedBlock();
    controller.setWasPoppedBlock([weakSelf, coupling, completion, popped](GXController& screen) {
        auto& browser = static_cast<KRXFullScreenPhotoBrowserController&>(screen);
        const int32_t index = browser.selectedIndex();
        // With items a, b, c and index 2, the page is told to select "c". With an empty list or an
        // index out of range, its selection is left alone. This comes before the completion, which
        // can thus rely on the page's selection being up to date.
        if (!browser.photos().empty() && index >= 0 && size_t(index) < browser.photos().size()) {
            if (pf::IRef<KRXSelectionCoupling> page = coupling.strongRef())
                page->setSelectionForCouplingID(idOf(browser.photos()[size_t(index)]));
        }
        if (pf::Ref<KRXJSFullScreenMediaBrowserControl> self = weakSelf.strongRef()) {
            if (self->_observations) self->_observations->unregisterAll();
        }
        if (popped) popped(screen);
        if (completion) completion();
    });
    pf::Weak<KRXFullScreenPhotoBrowserController> weakController(&controller);
    _observations->registerObserverOfObjectForKeyPathHandler(this, &controller, "selectedIndex",
                                                            [weakController, propertyCallback](const pf::Value&) {
                                                                pf::Ref<KRXFullScreenPhotoBrowserController> browser =
                                                                    weakController.strongRef();
                                                                if (!browser) return;
                                                                pf::Value photo = browser->selectedPhoto();
                                                                // The index can change while no photo stands at it;
                                                                // then there is no ID to report.
                                                                if (photo.isNull()) return;
                                                                propertyCallback("selectedItemID", pf::Value(idOf(photo)));
                                                            });
    // Pushed last, so that readers, hooks and observation are all in place for whatever the
    // browser asks or reports as it appears.
    stack->pushController(_controller);
}

// Replaces the whole list; `initialSelection` is handed on without a range check here.
void KRXJSFullScreenMediaBrowserControl::updateItemsInitialSelection(const pf::Value& items, int32_t initialSelection) {
    if (!_controller) return;
    std::vector<pf::Value> photos;
    for (size_t i = 0; i < items.count(); ++i) photos.push_back(items[i]);
    _controller->setPhotosInitialIndex(std::move(photos), initialSelection);
}

void KRXJSFullScreenMediaBrowserControl::updateItemMetadataForPhotoWithID(const pf::Value& metadata, const std::string& photoID) {
    if (!_controller) return;
    // The loop runs over a copy because the controller's own list is changed inside it. It does
    // not stop at the first match: for the IDs a, b, a, an update of "a" changes items 0 and 2.
    // The new metadata replaces the old entirely, and the display is reloaded only for the
    // selected item.
    const std::vector<pf::Value> photos = _controller->photos();
    for (size_t i = 0; i < photos.size(); ++i) {
        if (idOf(photos[i]) != photoID) continue;
        pf::Value photo = photos[i];
        photo.setObjectForKey(metadata, "metadata");
        _controller->updatePhotoAtIndexUpdatedPhoto(int32_t(i), photo);
        if (int32_t(i) == _controller->selectedIndex()) _controller->reloadPhotoMetadata();
    }
}

// Changes just the two like fields and keeps the rest of the metadata, creating the dictionary if
// there is none. A field that is absent from `liked` or has the wrong type is removed:
// {likeStatus: "2 likes"} applied to {liked: true, comments: [...]} keeps the comments, sets the
// status and drops `liked`.
void KRXJSFullScreenMediaBrowserControl::updateItemMetadataLikedForPhotoWithID(const pf::Value& liked, const std::string& photoID) {
    if (!_controller) return;
    const std::vector<pf::Value> photos = _controller->photos();
    for (size_t i = 0; i < photos.size(); ++i) {
        if (idOf(photos[i]) != photoID) continue;
        pf::Value photo = photos[i];
        pf::Value metadata = photo["metadata"].isDictionary() ? photo["metadata"] : pf::Value::dictionary();
        const pf::Value& likedValue = liked["liked"];
        if (likedValue.isInteger() || likedValue.isReal() || likedValue.isBool()) metadata.setObjectForKey(likedValue, "liked");
        else metadata.removeObjectForKey("liked");
        if (liked["likeStatus"].isString()) metadata.setObjectForKey(liked["likeStatus"], "likeStatus");
        else metadata.removeObjectForKey("likeStatus");
        photo.setObjectForKey(metadata, "metadata");
        _controller->updatePhotoAtIndexUpdatedPhoto(int32_t(i), photo);
        // Caption and comments are unchanged, so only the header is reloaded, unlike after a full
        // metadata update.
        if (int32_t(i) == _controller->selectedIndex()) _controller->reloadPhotoMetadataHeader();
    }
}

void KRXJSFullScreenMediaBrowserControl::selectItemAtIndex(int32_t index) {
    // Selecting the current index again is skipped, so a script that repeats the selection it was
    // just told about sets nothing off.
    if (_controller && _controller->selectedIndex() != index) _controller->setSelectedIndex(index);
}

// The controller stays in `_controller` after its removal, so updates still reach its items until
// the next show replaces it.
void KRXJSFullScreenMediaBrowserControl::hide() {
    if (_controller && _controller->stack()) _controller->stack()->removeController(_controller);
}
