/*
 * Drives a browser for a list of photos and videos that switches between a full-screen carousel
 * and one with comments and metadata. The owner supplies details and receives events through
 * blocks. A change of selection ends in one handler, which stops a video of another photo and
 * refreshes the badge or the metadata. A mode switch runs from _transitionBegan to
 * _transitionEnded, with _transitioningInfo keeping the controls used in between. The detail
 * view's handlers are installed in wasPushed and removed in wasPopped, and blocks that run later
 * hold the controller weakly.
 */
#include "photos/KRXFullScreenPhotoBrowserController.h"

#include "media/images/GXImageProxy.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "photos/KRXPhotoCarouselItems.h"
#include "photos/KRXPhotoCarouselViewUIDelegateCommentsImpl.h"
#include "photos/KRXPhotoCarouselViewUIDelegateFullScreenImpl.h"
#include "photos/KRXPhotoCarouselViewUIDelegateTransitionImpl.h"
#include "photos/KRXPhotoCommentCountBadgeView.h"
#include "photos/KRXPhotoDetailView.h"
#include "photos/KRXPhotoMetadataCommentView.h"
#include "photos/KRXPhotoMetadataHeaderView.h"
#include "photos/KRXPhotoMetadataViewConfigurator.h"
#include "photos/KRXPhotoPlayerSwapViewController.h"
#include "photos/KRXPhotoSwapView.h"
#include "photos/KRXScrollingCommentsView.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <algorithm>
#include <cstdio>

namespace items = KRXPhotoCarouselItems;

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kBackSound = 2;
// The carousel is bound to this key, so the change notices, valueForKey and setValueForKey must
// all use the same name.
constexpr const char* kSelectedIndexKey = "selectedIndex";
// The two keys of _likeImageProxies. The header looks an image up by them, so each map stored
// there needs both.
constexpr const char* kLikedKey = "liked";
constexpr const char* kDefaultKey = "default";
// A move while the metadata is hidden keeps it hidden this much longer.
constexpr double kRedisplayPostponement = 0.4;
// A redisplay right after another waits out the rest of this, then this again.
constexpr double kRedisplaySpacing = 0.2;
// The wait when no redisplay came shortly before.
constexpr double kRedisplayDelay = 0.25;
// The screen reader hears of a new photo or like status once the screen has settled.
constexpr double kFocusContextDelay = 1.0;

// Dwells and the spacing of redisplays are counted on the monotonic clock: a step of the wall date
// neither makes a glance a dwell nor a dwell a glance.
double now() { return pf::Clock::currentUptime(); }

std::map<std::string, pf::IRef<GXImageProxy>> builtInLikeImages() {
    return {{kLikedKey, KRXResourceImageProxy::imageProxyWithImageNameImageType("smile-on", "png")},
            {kDefaultKey, KRXResourceImageProxy::imageProxyWithImageNameImageType("smile-off", "png")}};
}

// Only web addresses: channel scripts hand these in.
pf::URL webURL(const std::optional<std::string>& text) {
    // A missing text, one that does not parse and one with another scheme all give a null URL, so
    // callers have a single test to make.
    if (!text) return {};
    pf::URL url = pf::URL::URLWithString(*text);
    if (!url || (url.scheme() != "http" && url.scheme() != "https")) return {};
    return url;
}

// _itemAtIndex wraps videos, and only videos, in a swap view, so the type of the carousel's item
// tells a video from a photo.
bool isSwapView(GXControl* control) { return dynamic_cast<KRXPhotoSwapView*>(control) != nullptr; }

std::string axString(const std::string& key) { return GXLocalizedStringManager::accessibilityLocalizedStringForKey(key); }

}  // namespace

// The comments-only type starts in comments mode, the other types in full screen. The transition
// handlers are not installed until wasPushed, so setting the carousel type here does not run this
// controller's transition code.
KRXFullScreenPhotoBrowserController::KRXFullScreenPhotoBrowserController(int32_t type) : _type(type) {
    _detailView = pf::make<KRXPhotoDetailView>();
    setView(_detailView);
    KRXCarouselView* carousel = _detailView->carousel();
    // Through this binding a move made in the carousel reaches setSelectedIndex by way of
    // setValueForKey.
    carousel->bindSelectedIndexBindingToObjectWithKeyPathOptions(*this, kSelectedIndexKey, pf::Value());
    // Held weakly: the controller owns the view, and a strong reference back would keep both alive
    // for good.
    carousel->setDataSource(pf::IWeak<KRXCarouselViewDataSource>(this));
    _detailView->setTypeChangeFadeDuration(0.2);
    _detailView->setTypeChangeAnimationDuration(0.7);
    _detailView->setCarouselType(type == KRXFullScreenPhotoBrowserTypeCommentsOnly ? KRXPhotoCarouselTypeComments
                                                                                  : KRXPhotoCarouselTypeFullScreen);
    _detailView->metadataView()->setFadeTransitionDuration(0.2);
    _likeImageProxies = builtInLikeImages();
}

KRXFullScreenPhotoBrowserController::~KRXFullScreenPhotoBrowserController() {
    // The timer has this controller as its target, so it must not fire after the controller is
    // gone.
    if (pf::Ref<pf::Timer> timer = _photoMetadataViewRedisplayTimer.strongRef()) timer->invalidate();
}

pf::Ref<KRXFullScreenPhotoBrowserController> KRXFullScreenPhotoBrowserController::initWithType(int32_t type) {
    return pf::make<KRXFullScreenPhotoBrowserController>(type);
}

// Properties.

pf::Value KRXFullScreenPhotoBrowserController::selectedPhoto() const {
    // Any index can be stored as the selection, so one outside the list gives a null value here
    // instead of an invalid access.
    return _isWithinPhotos(_selectedIndex) ? _photos[size_t(_selectedIndex)] : pf::Value();
}

KRXPhotoMetadataViewConfigurator* KRXFullScreenPhotoBrowserController::photoMetadataView() const {
    return _detailView->metadataView();
}

bool KRXFullScreenPhotoBrowserController::shouldDisplayContributorLine() const {
    return photoMetadataView()->headerPart()->shouldDisplayContributorLine();
}

void KRXFullScreenPhotoBrowserController::setShouldDisplayContributorLine(bool display) {
    photoMetadataView()->headerPart()->setShouldDisplayContributorLine(display);
}

// The custom images are used only as a pair. If either address is missing or not a web address,
// both built-in images come back, so the two states never mix styles. The change shows at the next
// header update, which is when the map is read.
void KRXFullScreenPhotoBrowserController::setLikeImageUrlDefaultURL(const std::optional<std::string>& likedURL,
                                                                     const std::optional<std::string>& defaultURL) {
    const pf::URL liked = webURL(likedURL), plain = webURL(defaultURL);
    if (liked && plain)
        _likeImageProxies = {{kLikedKey, GXURLImageProxy::proxyWithURL(liked)}, {kDefaultKey, GXURLImageProxy::proxyWithURL(plain)}};
    else
        _likeImageProxies = builtInLikeImages();
    _likeGap = 8.0f;
}

// Null unless a redisplay is still to come; a timer that is no longer valid counts as none. The
// pointer is borrowed, for use at once and not for storing.
pf::Timer* KRXFullScreenPhotoBrowserController::photoMetadataViewRedisplayTimer() const {
    pf::Ref<pf::Timer> timer = _photoMetadataViewRedisplayTimer.strongRef();
    return timer && timer->isValid() ? timer.get() : nullptr;
}

// Built on first use and kept, since the attributes are the same for each photo.
const pf::Value& KRXFullScreenPhotoBrowserController::contributorLineAttributes() {
    if (_contributorLineAttributes.isNull())
        _contributorLineAttributes =
            GXTextAttributesForFontStyle(12, 1, PFColor::colorWithRGBA(0.73, 0.73, 0.73, 1.0).get(), 0, 3);
    return _contributorLineAttributes;
}

pf::Value KRXFullScreenPhotoBrowserController::valueForKey(const std::string& key) const {
    if (key == kSelectedIndexKey) return pf::Value(int64_t(_selectedIndex));
    return GXViewController::valueForKey(key);
}

void KRXFullScreenPhotoBrowserController::setValueForKey(const pf::Value& value, const std::string& key) {
    if (key == kSelectedIndexKey) {
        setSelectedIndex(int32_t(value.intValue()));
        return;
    }
    GXViewController::setValueForKey(value, key);
}

// The early return also ends the round trip of the binding: if the carousel writes back the index
// it was just told, nothing more happens. The two change notices must enclose the assignment, so
// that observers can see the old and the new value.
void KRXFullScreenPhotoBrowserController::setSelectedIndex(int32_t index) {
    if (index == _selectedIndex) return;
    willChangeValueForKey(kSelectedIndexKey);
    _selectedIndex = index;
    didChangeValueForKey(kSelectedIndexKey);
    _handleSelectionChangeWithPhotosUpdated(false);
}

// Replaces the whole list. The selection handler runs even when the index stays the same, because
// the photo behind it may differ.
void KRXFullScreenPhotoBrowserController::setPhotosInitialIndex(std::vector<pf::Value> photos, int32_t initialIndex) {
    // The owner's blocks run further down and may release the last outside reference to this
    // controller.
    pf::Ref<KRXFullScreenPhotoBrowserController> protectedThis(this);
    _photos = std::move(photos);
    // Starts the dwell anew, so that time spent on a photo of the old list is never credited to an
    // index of the new one.
    _photoSelectionMemento = {now(), initialIndex};
    _detailView->updatePhotos();
    // Assigned directly, without change notices, and before the carousel is told. If the carousel
    // writes this index back, setSelectedIndex finds it unchanged, and the handler runs once, with
    // the photos marked as updated.
    _selectedIndex = initialIndex;
    _detailView->carousel()->setSelectedIndex(initialIndex);
    _handleSelectionChangeWithPhotosUpdated(true);
}

// Replaces the data only; controls and metadata already on screen stay until they are reloaded. An
// index outside the list is ignored.
void KRXFullScreenPhotoBrowserController::updatePhotoAtIndexUpdatedPhoto(int32_t index, pf::Value photo) {
    if (_isWithinPhotos(index)) _photos[size_t(index)] = std::move(photo);
}

// Answers of the owner, with what a missing block stands for.

bool KRXFullScreenPhotoBrowserController::_inCommentsMode() const {
    return _detailView->carouselType() == KRXPhotoCarouselTypeComments;
}

bool KRXFullScreenPhotoBrowserController::_isWithinPhotos(int32_t index) const {
    return index >= 0 && size_t(index) < _photos.size();
}

KRXFullScreenPhotoBrowserController::PhotoDetails KRXFullScreenPhotoBrowserController::_detailsOf(const pf::Value& photo) const {
    return _photoDetails ? _photoDetails(photo) : PhotoDetails{};
}

KRXFullScreenPhotoBrowserController::PhotoAssetDetails KRXFullScreenPhotoBrowserController::_assetDetailsOf(
    const pf::Value& photo) const {
    return _photoAssetDetails ? _photoAssetDetails(photo) : PhotoAssetDetails{};
}

// The carousel keeps its preferred size in normalized units; the items need it converted.
pf::Size KRXFullScreenPhotoBrowserController::_commentsImageSize() const {
    const KRXCarouselView* carousel = _detailView->carousel();
    return KRXNormToSize({carousel->preferredWidth(), carousel->preferredHeight()});
}

// Width over height: 3000 by 2000 pixels give 1.5. The cast comes before the division, which would
// otherwise be done in integers and give 1. When the box has no height either, 1.5 is the last
// resort.
double KRXFullScreenPhotoBrowserController::_aspectOf(const PhotoAssetDetails& details) const {
    if (details.pixelWidth > 0 && details.pixelHeight > 0) return double(details.pixelWidth) / details.pixelHeight;
    // Not known yet: the comments box's own shape.
    const pf::Size box = _commentsImageSize();
    return box.height > 0 ? box.width / box.height : 1.5;
}

// The carousel's items and UI delegates.

uint32_t KRXFullScreenPhotoBrowserController::numberOfItemsForCarouselView(KRXCarouselView&) {
    return uint32_t(_photos.size());
}

// The carousel's own request, which may use the controls kept for a transition and may move the
// playing video into the new item.
pf::Ref<GXControl> KRXFullScreenPhotoBrowserController::carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) {
    return _itemAtIndex(index, true);
}

// Makes the control for one photo. During a transition the carousel gets posters that are kept and
// handed out again; otherwise the mode decides between a poster of the comments size and a
// full-screen item. Videos are then wrapped in a swap view. With forCarousel false, neither the
// kept controls nor the player are touched. An index past the end gives null.
pf::Ref<GXControl> KRXFullScreenPhotoBrowserController::_itemAtIndex(uint32_t index, bool forCarousel) {
    if (index >= _photos.size()) return nullptr;
    const pf::Value& photo = _photos[index];
    const PhotoDetails details = _detailsOf(photo);
    const PhotoAssetDetails asset = _assetDetailsOf(photo);
    const double aspect = _aspectOf(asset);
    const pf::Size commentsSize = _commentsImageSize();
    const pf::Size fullSize = items::fullScreenPhotoSize(commentsSize, _detailView->carousel()->bounds().size, aspect);
    const bool selected = int32_t(index) == _selectedIndex;

    pf::Ref<GXControl> item;
    bool fullSized = false;
    if (forCarousel && _detailView->isTransitioning()) {
        // Image "abc" at index 3 is kept under "abc|3". The index separates two entries that show
        // the same image, and an entry without an image still gets a key of its own, "|3".
        std::string key = asset.imageProxy ? asset.imageProxy->imageIDForImageSize(GXImageSizeDefault).value_or("") : "";
        // Large enough for the longest case, "|4294967295", which takes 11 characters and the
        // terminator.
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "|%u", index);
        key += suffix;
        auto found = _transitioningInfo.controls.find(key);
        if (found != _transitioningInfo.controls.end()) {
            item = found->second;
            fullSized = true;
        } else {
            const int32_t leaving = _transitioningInfo.fromType.value_or(0);
            // Only the selected photo starts at full size, and only when full screen is being
            // left. Its neighbours are built at the comments size.
            fullSized = selected && leaving == KRXPhotoCarouselTypeFullScreen;
            auto poster = items::posterItem(asset.imageProxy, photo, aspect, fullSized ? fullSize : commentsSize, details.isVideo);
            if (selected) {
                // The centre photo and its counterpart in the mode entered load first.
                poster->setIgnoreLoadAndDisplayOnDemandDisableAnimations(true);
                if (leaving == KRXPhotoCarouselTypeComments) {
                    auto counterpart = items::fullScreenItem(asset.imageProxy, photo, aspect, fullSize, details.isVideo);
                    // Loading starts now, although this control is not the one returned. Storing
                    // it in _transitioningInfo keeps it alive until that record is reset.
                    if (auto* image = dynamic_cast<GXAsyncImageControl*>(counterpart.get())) image->loadImage();
                    _transitioningInfo.centerCounterPartControl = counterpart;
                } else {
                    auto counterpart = items::posterItem(asset.imageProxy, photo, aspect, commentsSize, details.isVideo);
                    pf::Weak<KRXFullScreenPhotoBrowserController> weakThis(this);
                    // The neighbours wait for the centre photo. Once its counterpart is loaded,
                    // the posters kept so far are allowed to load, the active ones at once, and
                    // loadFlyouts gives the same permission to those built later.
                    counterpart->loadWithCompletionBlock([weakThis](GXControl*) {
                        pf::Ref<KRXFullScreenPhotoBrowserController> strong = weakThis.strongRef();
                        if (!strong) return;
                        strong->_transitioningInfo.loadFlyouts = true;
                        for (auto& [storedKey, control] : strong->_transitioningInfo.controls) {
                            auto* other = dynamic_cast<GXPosterControl*>(control.get());
                            if (!other) continue;
                            other->setIgnoreLoadAndDisplayOnDemandDisableAnimations(true);
                            if (other->active()) other->loadWithCompletionBlock(nullptr);
                        }
                    });
                    _transitioningInfo.centerCounterPartControl = counterpart;
                }
            } else {
                // When comments mode is left, the neighbours may load at once. When full screen is
                // left, they are held back until the centre photo's counterpart has loaded.
                poster->setIgnoreLoadAndDisplayOnDemandDisableAnimations(
                    leaving == KRXPhotoCarouselTypeComments ? true : _transitioningInfo.loadFlyouts);
            }
            // Kept so that a repeated request for this index during the transition returns the
            // same control and does not load the image again.
            _transitioningInfo.controls[key] = poster;
            item = poster;
        }
    } else if (_inCommentsMode()) {
        auto poster = items::posterItem(asset.imageProxy, photo, aspect, commentsSize, details.isVideo);
        poster->setIgnoreLoadAndDisplayOnDemandDisableAnimations(true);
        item = poster;
    } else {
        item = items::fullScreenItem(asset.imageProxy, photo, aspect, fullSize, details.isVideo);
        fullSized = true;
    }
    if (!details.isVideo) return item;
    // The swap view has to match the size its item was built with, hence the record in fullSized.
    auto swap = items::swapViewForVideoItem(item, fullSized ? fullSize : commentsSize);
    // A reload replaces the swap view of a video that is playing, so the player is given the new
    // one for the selected item.
    if (forCarousel && int32_t(index) == _detailView->carousel()->selectedIndex() && _playerVC)
        _playerVC->setSwapView(pf::checkedCast<KRXPhotoSwapView>(swap));
    return swap;
}

// Chooses how the carousel lays out and moves its items. The transition is tested first, because
// carouselType() already names the mode being entered while it runs; testing the mode first would
// pick the final delegate too early.
pf::IRef<KRXCarouselViewUIDelegate> KRXFullScreenPhotoBrowserController::carouselUIDelegateWithSetupAnimationDuration(
    double setupAnimationDuration) {
    const KRXCarouselView* carousel = _detailView->carousel();
    const pf::Size preferred{carousel->preferredWidth(), carousel->preferredHeight()};
    if (_detailView->isTransitioning()) {
        auto delegate = pf::make<KRXPhotoCarouselViewUIDelegateTransitionImpl>();
        delegate->setTransitioningTo(_detailView->carouselType());
        delegate->setOriginallyTransitioningFrom(_transitioningInfo.fromType.value_or(0));
        delegate->setSetupAnimationDuration(setupAnimationDuration);
        const PhotoAssetDetails asset = _assetDetailsOf(selectedPhoto());
        delegate->setCenterImageSize(
            KRXNormFromSize({asset.pixelWidth, asset.pixelHeight}, kKRXReferenceResolutionScreen));
        delegate->setPreferredImageSize(preferred);
        delegate->setReflectionAmount(float(items::kReflectionAmount));
        return delegate;
    }
    if (_inCommentsMode()) {
        auto delegate = pf::make<KRXPhotoCarouselViewUIDelegateCommentsImpl>();
        delegate->setEventAnimationDuration(0.45);
        delegate->setRetriggerEventAnimationDuration(0.4);
        delegate->setPreferredImageSize(preferred);
        delegate->setReflectionAmount(float(items::kReflectionAmount));
        return delegate;
    }
    auto delegate = pf::make<KRXPhotoCarouselViewUIDelegateFullScreenImpl>();
    delegate->setEventAnimationDuration(0.5);
    // Full-screen items vary with the shape of their photos, so the delegate asks for each item's
    // own bounds and image frame instead of using one preferred size.
    delegate->setImagePositioningDetails([](GXControl& item, pf::Rect& bounds, pf::Rect& imageFrame) {
        bounds = items::photoBounds(item);
        imageFrame = items::photoImageFrame(item);
    });
    return delegate;
}

// Selection.

void KRXFullScreenPhotoBrowserController::_handleSelectionChangeWithPhotosUpdated(bool photosUpdated) {
    pf::Ref<KRXFullScreenPhotoBrowserController> protectedThis(this);
    // The asset carries the index it was started for. A video started at 3 stops when 4 is
    // selected; an asset without a recorded index reads as -1 and does not match a valid
    // selection.
    if (_playerVC && (!_playerVC->mediaAsset() ||
                      _playerVC->mediaAsset()->playbackMetadata()[kSwapPlayerActiveIndexKey].intValue(-1) != _selectedIndex))
        _stopPlayer();
    if (!_inCommentsMode()) {
        _updateCommentsBadgeWithAnimationDuration(photosUpdated ? 0 : 0.5);
    } else {
        if (!photosUpdated) {
            _hidePhotoMetadataViewOnSelectionChange();
            _markCommentsViewedIfDwelled();
        }
        // Emptied before the owner is asked, so that the former photo's actions, badges and
        // comments do not stand beside the new photo while the answer is on its way.
        // reloadPhotoMetadata fills them in again.
        _clearPhotoMetadataView();
        if (_onMetadataRequiresUpdate) _onMetadataRequiresUpdate(*this);
    }
    _postFocusContextChangeLater(_detailView.get());
}

// Returns the index being left if it was shown for at least kCommentsViewedDwell, otherwise
// kNotFound. The record is replaced in either case, so the time counts afresh from this call, and
// a second call right after it does not report the same stay again.
int32_t KRXFullScreenPhotoBrowserController::_updatePhotoSelectionTimestamp() {
    const double t = now();
    const int32_t dwelled =
        t - _photoSelectionMemento.timeStamp >= kCommentsViewedDwell ? _photoSelectionMemento.index : kNotFound;
    _photoSelectionMemento = {t, _selectedIndex};
    return dwelled;
}

// The index goes to the owner as an argument because on a move _selectedIndex is already the next
// photo, not the one whose comments were read.
void KRXFullScreenPhotoBrowserController::_markCommentsViewedIfDwelled() {
    const int32_t index = _updatePhotoSelectionTimestamp();
    if (index != kNotFound && _onMarkCommentsAsViewed) _onMarkCommentsAsViewed(*this, index);
}

// Hides the metadata while the user moves through the photos. The first move hides it and starts a
// timer; further moves before the timer fires only push the date back, so quick browsing causes
// one redisplay at the end.
void KRXFullScreenPhotoBrowserController::_hidePhotoMetadataViewOnSelectionChange() {
    if (pf::Timer* pending = photoMetadataViewRedisplayTimer()) {
        // At most this long after the last move, never piling onto the old date.
        pending->setFireDate(pf::Clock::currentDate().dateByAddingTimeInterval(kRedisplayPostponement));
        return;
    }
    photoMetadataView()->setDisplayDisabled(true);
    double rest = 0;
    // If the last redisplay was 0.05 seconds ago, 0.15 are left of the spacing and the delay
    // becomes 0.35. If it was 0.3 seconds ago, or there was none, nothing is left and the delay is
    // 0.25.
    if (_photoMetadataViewRedisplayTime) rest = std::max(0.0, kRedisplaySpacing - (now() - *_photoMetadataViewRedisplayTime));
    const double delay = rest > 0 ? rest + kRedisplaySpacing : kRedisplayDelay;
    _photoMetadataViewRedisplayTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
        delay, this, &KRXFullScreenPhotoBrowserController::_handlePhotoMetadataViewRedisplayTimer, pf::Value(), false);
}

// Noting the time lets the next hide keep its distance from this redisplay.
void KRXFullScreenPhotoBrowserController::_handlePhotoMetadataViewRedisplayTimer(pf::Timer*) {
    photoMetadataView()->setDisplayDisabled(false);
    _photoMetadataViewRedisplayTime = now();
}

// Removes the actions, the badges and the comments. The contributor line is not touched here; the
// next header update replaces it.
void KRXFullScreenPhotoBrowserController::_clearPhotoMetadataView() {
    KRXPhotoMetadataHeaderView* header = photoMetadataView()->headerPart();
    header->setActionsView(nullptr);
    header->setPhotoBadgeViews({});
    photoMetadataView()->commentsPart()->setCommentsView(nullptr);
}

// Metadata.

void KRXFullScreenPhotoBrowserController::reloadPhotoMetadata() {
    if (!_inCommentsMode()) {
        _updateCommentsBadgeWithAnimationDuration(0);
        return;
    }
    if (!_isWithinPhotos(_selectedIndex)) return;
    const pf::Value photo = selectedPhoto();
    const PhotoAssetDetails asset = _assetDetailsOf(photo);
    KRXPhotoMetadataCommentView* commentsPart = photoMetadataView()->commentsPart();
    auto* current = dynamic_cast<KRXScrollingCommentsView*>(commentsPart->commentsView());
    // The position counts comments only, without the caption page. With a caption showing, page 3
    // is comment 2, and page 0, the caption itself, is -1. When no comments view exists, the owner
    // may set the starting position through the pointer instead.
    int32_t index = kNotFound;
    if (current)
        index = current->currentIndex() - (current->valueForKey(kCaptionIsShowingInCommentsKey).boolValue() ? 1 : 0);
    const PhotoMetadataDetails details =
        _photoMetadataDetails ? _photoMetadataDetails(photo, current ? nullptr : &index) : PhotoMetadataDetails{};
    const int32_t count = int32_t(details.commentViews.size());
    // Comments may have been removed since: position 4 with three comments left becomes 2. With
    // none left it becomes -1, which the caption's extra page below turns into page 0.
    if (index >= 0 && index >= count) index = count - 1;

    // Only ever switches the line on. A photo without a contributor does not change the setting.
    if (details.contributorLine) photoMetadataView()->headerPart()->setShouldDisplayContributorLine(true);
    _updateHeaderWithContributorLineLikedLikeStatusCommentsBadgeCount(details.contributorLine, details.liked,
                                                                      details.likeStatus, details.totalCommentCount);
    if (details.captionView || !details.commentViews.empty()) {
        std::vector<pf::Ref<GXControl>> views;
        // The caption takes the first page, which is why 1 is added to the comment position when
        // the view is made.
        if (details.captionView) views.push_back(details.captionView);
        views.insert(views.end(), details.commentViews.begin(), details.commentViews.end());
        auto comments = KRXScrollingCommentsView::commentsViewWithCommentViewsInitialIndex(
            std::move(views), int64_t(index) + (details.captionView ? 1 : 0));
        comments->setPageOverlap(KRXNormFromHeight(23, kKRXReferenceResolution720));
        // Recorded on the view itself, because the next reload must know whether the pages it
        // finds there include a caption.
        comments->setValueForKey(pf::Value(bool(details.captionView)), kCaptionIsShowingInCommentsKey);
        commentsPart->setCommentsView(comments);
    } else {
        commentsPart->setCommentsView(nullptr);
    }
    // Stays zero while the pixel size is unknown, rather than taking the substitute shape that
    // _aspectOf would give.
    pf::Size render{0, 0};
    if (asset.pixelWidth > 0 && asset.pixelHeight > 0) {
        const pf::Size box = _commentsImageSize();
        render = GXCenteredRectWithAspectRatio(_aspectOf(asset), box.width, box.height).size;
    }
    photoMetadataView()->headerPart()->setImageRenderSize(KRXNormFromSize(render, kKRXReferenceResolutionScreen));
}

// For a change of likes or counts: the comments view and the reader's place in it are left alone,
// so no position is asked for.
void KRXFullScreenPhotoBrowserController::reloadPhotoMetadataHeader() {
    if (!_inCommentsMode()) {
        _updateCommentsBadgeWithAnimationDuration(0);
        return;
    }
    if (!_isWithinPhotos(_selectedIndex)) return;
    const PhotoMetadataDetails details =
        _photoMetadataDetails ? _photoMetadataDetails(selectedPhoto(), nullptr) : PhotoMetadataDetails{};
    _updateHeaderWithContributorLineLikedLikeStatusCommentsBadgeCount(details.contributorLine, details.liked,
                                                                      details.likeStatus, details.totalCommentCount);
}

// Absent values and false ones differ here. An absent liked state shows no like image, while false
// shows the default image. An absent contributor line removes the one displayed before.
void KRXFullScreenPhotoBrowserController::_updateHeaderWithContributorLineLikedLikeStatusCommentsBadgeCount(
    const std::optional<std::string>& contributorLine, std::optional<bool> liked,
    const std::optional<std::string>& likeStatus, uint32_t commentCount) {
    KRXPhotoMetadataHeaderView* header = photoMetadataView()->headerPart();
    pf::Ref<GXTextControl> line;
    if (contributorLine) {
        line = GXTextControl::textControl();
        line->setTextWithAttributes(*contributorLine, contributorLineAttributes());
    }
    header->setContributorLineView(line);

    pf::Ref<GXImageControl> likeImage;
    if (liked) {
        likeImage = GXImageControl::imageControl();
        auto found = _likeImageProxies.find(*liked ? kLikedKey : kDefaultKey);
        if (found != _likeImageProxies.end()) likeImage->setImageProxy(found->second);
    }
    pf::Ref<GXTextControl> status;
    if (likeStatus) {
        status = GXTextControl::textControl();
        status->setTextWithAttributes(*likeStatus, GXThemeInfo::sharedTheme()->photoMetadataHeaderAttributes());
        // Set when the photo is not liked and also when the like state is absent.
        if (!liked.value_or(false)) status->setAccessibilityLabel(axString("DontLikePhoto"));
    }
    if (likeImage || status) {
        auto panel = pf::make<GXPanelControl>();
        panel->setPanelMode(0);
        panel->setHorizontalSpacing(_likeGap);
        if (likeImage) panel->addSubview(likeImage);
        if (status) panel->addSubview(status);
        // The panel takes the focus as a whole, so image and text act as one button for the
        // selection handler.
        panel->setAcceptsFocus(true);
        auto handler = pf::make<GXBlockSelectionHandler>();
        pf::Weak<KRXFullScreenPhotoBrowserController> weakThis(this);
        // Weak, because the controller owns the view that holds this panel and its handler; a
        // strong capture would close a reference cycle. If the controller is gone, the selection
        // counts as not handled.
        handler->setSelectBlock([weakThis](GXControl&) {
            pf::Ref<KRXFullScreenPhotoBrowserController> strong = weakThis.strongRef();
            return strong && strong->_handleLikeSelection();
        });
        panel->setSelectionHandler(pf::IRef<GXSelectionHandler>(handler));
        header->setActionsView(panel);
    }
    if (commentCount > 0) {
        auto badge = KRXPhotoCommentCountBadgeView::badgeViewWithStyle(KRXPhotoCommentCountBadgeView::kStyleCountBubble);
        badge->setCountUnread(commentCount, false);
        header->setPhotoBadgeViews({badge});
    } else {
        header->setPhotoBadgeViews({});
    }
}

// Tells the owner, then has the like status announced after a delay. It reports the selection as
// handled even without a like block.
bool KRXFullScreenPhotoBrowserController::_handleLikeSelection() {
    pf::Ref<KRXFullScreenPhotoBrowserController> protectedThis(this);
    if (_onLikeSelection) _onLikeSelection(*this);
    pf::Weak<KRXFullScreenPhotoBrowserController> weakThis(this);
    pf::RunLoop::main()->performAfterDelay(kFocusContextDelay, [weakThis] {
        pf::Ref<KRXFullScreenPhotoBrowserController> strong = weakThis.strongRef();
        if (!strong) return;
        // Looked up again after the delay and not captured beforehand, since the owner's answer to
        // the like may have replaced the panel. The first text in the panel is announced; a panel
        // with only an image announces nothing.
        GXControl* actions = strong->photoMetadataView()->headerPart()->actionsView();
        if (!actions) return;
        for (const auto& child : actions->subviews()) {
            if (auto* text = dynamic_cast<GXTextControl*>(child.get())) {
                text->setAccessibilityOutputsRange(false);
                GXAXPostFocusContextChange(text);
                return;
            }
        }
    });
    return true;
}

// Does nothing unless the owner has switched this badge on. A selection outside the list uses
// default details, so the badge of an earlier photo does not remain.
void KRXFullScreenPhotoBrowserController::_updateCommentsBadgeWithAnimationDuration(double duration) {
    if (!_shouldDisplayFullScreenCommentsBadge) return;
    const PhotoDetails details = _isWithinPhotos(_selectedIndex) ? _detailsOf(selectedPhoto()) : PhotoDetails{};
    auto badge = KRXPhotoCommentCountBadgeView::badgeViewWithStyle(KRXPhotoCommentCountBadgeView::kStyleSlideshow);
    badge->setCommentStyle(details.commentStatus);
    _detailView->updateCommentsBadgeWithAnimationDuration(badge, duration);
}

// The object is held weakly, so a waiting announcement neither prolongs its life nor reaches it
// after its end.
void KRXFullScreenPhotoBrowserController::_postFocusContextChangeLater(pf::Object* object) {
    pf::Weak<pf::Object> weakObject(object);
    pf::RunLoop::main()->performAfterDelay(kFocusContextDelay, [weakObject] {
        if (pf::Ref<pf::Object> strong = weakObject.strongRef()) GXAXPostFocusContextChange(strong.get());
    });
}

// Videos.

void KRXFullScreenPhotoBrowserController::startPlaybackForSelectedPhotoWithMediaAsset(pf::IRef<GXMediaAsset> asset) {
    if (!asset) return;
    if (_playerVC && _playerVC->mediaAsset() && _playerVC->mediaAsset().object()->isEqual(*asset.object())) {
        // Without the new index, the next selection check would compare against the old one and
        // stop a video that belongs to the selected photo.
        _playerVC->mediaAsset()->setPlaybackMetadataValueForKey(pf::Value(_selectedIndex), kSwapPlayerActiveIndexKey);
        return;
    }
    // Null when the selected item is not a swap view, as for a plain photo.
    pf::Ref<KRXPhotoSwapView> swap(dynamic_cast<KRXPhotoSwapView*>(_detailView->carousel()->selectedItem()));
    // Recorded before the switch, so that a selection check made from then on finds the index with
    // the asset.
    asset->setPlaybackMetadataValueForKey(pf::Value(_selectedIndex), kSwapPlayerActiveIndexKey);
    if (!_playerVC) {
        _playerVC = pf::make<KRXPhotoPlayerSwapViewController>();
        // The transport controls belong to full screen at rest; the transition methods switch them
        // off and on afterwards.
        _playerVC->setTransportEnabled(!_inCommentsMode() && !_detailView->isTransitioning());
    }
    _playerVC->switchToMediaAsset(std::move(asset), swap);
}

// The player is taken out of the member first. Code that runs during stop() then finds no current
// player, and the local reference keeps the object alive until stop() returns.
void KRXFullScreenPhotoBrowserController::_stopPlayer() {
    if (!_playerVC) return;
    pf::Ref<KRXPhotoPlayerSwapViewController> player = std::move(_playerVC);
    player->stop();
}

// Events, menus and the screen's life.

bool KRXFullScreenPhotoBrowserController::gxEventAction(GXEvent& event) {
    pf::Ref<KRXFullScreenPhotoBrowserController> protectedThis(this);
    const bool comments = _inCommentsMode();
    // The order depends on the mode: in full screen the player comes before the base class, in
    // comments mode after it.
    if (!comments && _playerVC && _playerVC->gxEventAction(event)) return true;
    if (GXViewController::gxEventAction(event)) return true;
    if (comments && _playerVC && _playerVC->gxEventAction(event)) return true;
    if (event.value() != kGXEventValueButtonDown) return false;

    const int32_t action = event.remoteAction();
    const bool video = isSwapView(_detailView->carousel()->selectedItem());
    // Select starts playback on a video, or on anything in the full-screen-only type. Elsewhere a
    // photo leaves Select free to open the comments below. Play starts from photos too, except in
    // the comments-only type, where it needs a video.
    const bool select = action == kGXRemotePlayPauseSelectButton &&
                        (_type == KRXFullScreenPhotoBrowserTypeFullScreenOnly || video);
    const bool play = (action == kGXRemotePlay || action == kGXRemotePlayPauseButton) &&
                      (_type != KRXFullScreenPhotoBrowserTypeCommentsOnly || video);
    if (select || play) {
        if (_onPhotoSelection) {
            _onPhotoSelection(*this);
            GXSoundHandler::playSound(kSelectionSound);
        }
        return true;
    }
    if (!comments && _type != KRXFullScreenPhotoBrowserTypeFullScreenOnly &&
        (action == kGXRemoteDownButton || action == kGXRemotePlayPauseSelectButton || action == kGXRemoteTouchDown)) {
        // The type changes before the owner is asked. If the owner answers at once with
        // reloadPhotoMetadata, that method must already see comments mode, or it would refresh
        // only the badge.
        _detailView->setCarouselType(KRXPhotoCarouselTypeComments);
        _clearPhotoMetadataView();
        if (_onMetadataRequiresUpdate) _onMetadataRequiresUpdate(*this);
        GXSoundHandler::playSound(kSelectionSound);
        return true;
    }
    if (comments && action == kGXRemoteMenuButton) {
        // Leaving the comments ends the stay on the current photo just as a move does, so it is
        // settled here as well.
        _markCommentsViewedIfDwelled();
        // This type has no full-screen mode to return to, so the event is left unhandled for the
        // sender to deal with.
        if (_type == KRXFullScreenPhotoBrowserTypeCommentsOnly) return false;
        _detailView->setCarouselType(KRXPhotoCarouselTypeFullScreen);
        GXSoundHandler::playSound(kBackSound);
        return true;
    }
    return false;
}

std::vector<pf::IRef<GXProvider>> KRXFullScreenPhotoBrowserController::providersForContextMenu() {
    if (!_isWithinPhotos(_selectedIndex) || !_onContextMenu) return {};
    return _onContextMenu(*this, _selectedIndex);
}

void KRXFullScreenPhotoBrowserController::wasPushed() {
    GXViewController::wasPushed();
    pf::Weak<KRXFullScreenPhotoBrowserController> weakThis(this);
    // These handlers are stored in a view the controller owns, so they capture it weakly;
    // wasPopped removes them again.
    _detailView->setCarouselUIViewDelegateHandler([weakThis](KRXPhotoDetailView&, double setup) {
        pf::Ref<KRXFullScreenPhotoBrowserController> strong = weakThis.strongRef();
        return strong ? strong->carouselUIDelegateWithSetupAnimationDuration(setup) : nullptr;
    });
    _detailView->setTransitionBeginHandler([weakThis](KRXPhotoDetailView&) {
        if (pf::Ref<KRXFullScreenPhotoBrowserController> strong = weakThis.strongRef()) strong->_transitionBegan();
    });
    _detailView->setTransitionEndHandler([weakThis](KRXPhotoDetailView&) {
        if (pf::Ref<KRXFullScreenPhotoBrowserController> strong = weakThis.strongRef()) strong->_transitionEnded();
    });
}

// Starts with an empty record, so that controls of an earlier transition are not handed out again.
void KRXFullScreenPhotoBrowserController::_transitionBegan() {
    _transitioningInfo = {};
    _detailView->reloadCarousel();
    // The detail view already reports the mode being entered, so the mode being left is the other
    // of the two: entering comments means leaving full screen.
    _transitioningInfo.fromType =
        _detailView->carouselType() == KRXPhotoCarouselTypeComments ? KRXPhotoCarouselTypeFullScreen : KRXPhotoCarouselTypeComments;
    if (_playerVC) _playerVC->setTransportEnabled(false);
}

// The record is emptied before the reloads, which then build the items of the final mode. The
// delegate is replaced before the carousel is reloaded, so that the new items are laid out by the
// new mode's rules.
void KRXFullScreenPhotoBrowserController::_transitionEnded() {
    _transitioningInfo = {};
    _detailView->reloadCarouselUIDelegate();
    _detailView->reloadCarousel();
    if (!_inCommentsMode()) {
        if (_playerVC) _playerVC->setTransportEnabled(true);
        _updateCommentsBadgeWithAnimationDuration(0.2);
    } else if (_playerVC) {
        _playerVC->setTransportEnabled(false);
    }
    GXAXPostFocusContextChange(_detailView.get());
}

// Undoes wasPushed and ends what could outlast the screen: the waiting redisplay, the transition's
// controls and the video.
void KRXFullScreenPhotoBrowserController::wasPopped() {
    GXViewController::wasPopped();
    // Fired rather than cancelled, because its handler is what enables the metadata's display
    // again.
    if (pf::Timer* pending = photoMetadataViewRedisplayTimer()) pending->fire();
    _detailView->setCarouselUIViewDelegateHandler(nullptr);
    _detailView->setTransitionBeginHandler(nullptr);
    _detailView->setTransitionEndHandler(nullptr);
    _transitioningInfo = {};
    _stopPlayer();
}

// Accessibility.

std::string KRXFullScreenPhotoBrowserController::accessibilityLabel() const {
    if (!_isWithinPhotos(_selectedIndex)) return {};
    // A fresh item of its own, kept from the change's controls and from a playing video.
    auto* self = const_cast<KRXFullScreenPhotoBrowserController*>(this);
    pf::Ref<GXControl> item = self->_itemAtIndex(uint32_t(_selectedIndex), false);
    const std::string itemLabel = item ? item->accessibilityLabel() : std::string();
    KRXPhotoMetadataHeaderView* header = photoMetadataView()->headerPart();
    std::vector<std::string> labels;
    if (!_inCommentsMode()) {
        const PhotoDetails details = _detailsOf(selectedPhoto());
        labels = {details.captionText.value_or(""), details.captionFooter.value_or(""), itemLabel};
        const auto& badges = header->photoBadgeViews();
        auto* last = badges.empty() ? nullptr : dynamic_cast<KRXPhotoCommentCountBadgeView*>(badges.back().get());
        // Only a count bubble in last place adds this text; a badge of another style does not.
        if (last && last->style() == KRXPhotoCommentCountBadgeView::kStyleCountBubble) labels.push_back(axString("UnreadComments"));
    } else {
        labels.push_back(itemLabel);
        if (GXControl* actions = header->actionsView())
            for (const auto& child : actions->subviews()) labels.push_back(child->accessibilityLabel());
        for (const auto& badge : header->photoBadgeViews()) labels.push_back(badge->accessibilityLabel());
    }
    return GXAXJoinLabels(labels);
}

std::string KRXFullScreenPhotoBrowserController::accessibilityHint() const {
    return axString(_inCommentsMode() ? "FotorillFullScreenPhotoWithCommentsHint" : "FotorillFullScreenPhotoHint");
}

// The comments are read separately from the main label, and only in the mode that shows them.
std::string KRXFullScreenPhotoBrowserController::accessibilitySecondaryLabel() const {
    if (!_inCommentsMode()) return {};
    GXControl* comments = photoMetadataView()->commentsPart()->commentsView();
    return comments ? comments->accessibilityLabel() : std::string();
}

// The position counts from one: index 2 in a list of 10 photos passes 3 and 10 to the format.
std::optional<std::string> KRXFullScreenPhotoBrowserController::accessibilityRangeString() const {
    return pf::format(axString("indexAndTotal"), _selectedIndex + 1, int32_t(_photos.size()));
}
