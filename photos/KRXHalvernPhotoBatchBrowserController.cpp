#include "photos/KRXHalvernPhotoBatchBrowserController.h"

#include "media/model/GXKRXDataImageProxy.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/KRXHalvernSelectionHandler.h"
#include "photos/KRXHalvernUtils.h"
#include "platform/base/Format.h"
#include "photos/KRXPhotoBatchBrowserView.h"
#include "photos/KRXPhotoBatchCarouselViewUIDelegate.h"
#include "photos/KRXPhotoBatchDescriptionView.h"
#include "photos/KRXPhotoBatchView.h"
#include "photos/KRXPhotoCommentCountBadgeView.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXNormalization.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/lists/GXInvocation.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <algorithm>

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr const char* kSelectedBatchIndexKey = "selectedBatchIndex";
constexpr const char* kScreensaverActionID = "KRXHalvernActionUseForScreensaverWithUserConfirmation";
constexpr const char* kUnsubscribeActionID = "kKRXHalvernActionItemUnsubscribeFotorillWithUserConfirmation";
constexpr double kCaptionFade = 0.2;

using Batches = std::vector<pf::Ref<KRXHalvernPhotoBatch>>;

std::string batchIDOf(const KRXDataItem& photo) {
    const pf::Value id = photo.valueForProperty(kKRXDataPropertyFotorillBatchID);
    return id.isString() ? id.stringValue() : KRXHalvernPhotoBatchBrowserController::kDefaultBatchID;
}

// A batch's creation value is a date for shared albums and a text for the personal stream, whose
// three texts sort as their ages do. Later first; a date never meets a text, dates come first.
bool newerThan(const pf::Value& a, const pf::Value& b) {
    if (a.isDate() != b.isDate()) return a.isDate();
    if (a.isDate()) return a.dateValue().timeIntervalSinceReferenceDate() > b.dateValue().timeIntervalSinceReferenceDate();
    return a.stringValue() > b.stringValue();
}

bool isTrue(const pf::Value& value) { return value.isNumber() && value.boolValue(); }

bool contains(const pf::Value& list, const pf::Value& value) {
    const auto& values = list.arrayValue();
    return !value.isNull() && std::find(values.begin(), values.end(), value) != values.end();
}

// The photos come back as new objects from every query: the same photo is the one with the same ID.
bool samePhoto(const KRXDataItem* a, const KRXDataItem* b) {
    if (!a || !b) return false;
    if (a == b) return true;
    const pf::Value id = a->valueForProperty(kKRXDataPropertyID);
    return id.isString() && !id.stringValue().empty() && id == b->valueForProperty(kKRXDataPropertyID);
}

int32_t indexIn(const std::vector<pf::Ref<KRXDataItem>>& photos, const KRXDataItem* photo) {
    for (size_t i = 0; i < photos.size(); ++i)
        if (samePhoto(photos[i].get(), photo)) return int32_t(i);
    return -1;
}

// Regular comments after the last-read one, all of them when it is not among them; likes and
// captions are not shown as comments, so they are not counted as new.
uint32_t unreadComments(const KRXDataItem& photo) {
    const auto& comments = photo.valueForProperty(kKRXDataPropertyComments).arrayValue();
    const pf::Value lastRead = photo.valueForProperty(kKRXDataPropertyLastAccessedItem);
    size_t from = 0;
    for (size_t j = 0; j < comments.size(); ++j)
        if (!lastRead.isNull() && comments[j].objectForKey(kKRXDataPropertyID) == lastRead) {
            from = j + 1;
            break;
        }
    uint32_t count = 0;
    for (size_t j = from; j < comments.size(); ++j) {
        const pf::Value& type = comments[j].objectForKey(kKRXDataPropertyFotorillCommentType);
        if (type.isString() && type.stringValue() == kKRXDataPropertyFotorillRegularCommentType) ++count;
    }
    return count;
}

std::string countText(const KRXHalvernPhotoBatch& batch) {
    pf::Ref<KRXDataType> type;
    for (size_t i = 0; i < batch.photos.size(); ++i) {
        auto own = batch.photos[i]->valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
        if (i == 0) type = own;
        else if (own != type) type = nullptr;
    }
    const bool single = batch.photos.size() == 1;
    const char* key = "PhotoBatchMultipleItemCountDescription";
    if (type && type == kKRXDataTypePhoto)
        key = single ? "PhotoBatchSinglePhotoCountDescription" : "PhotoBatchMultiplePhotoCountDescription";
    else if (type && type == kKRXDataTypeVideoClip)
        key = single ? "PhotoBatchSingleVideoCountDescription" : "PhotoBatchMultipleVideoCountDescription";
    return pf::format(localizedStoreString(key), int(batch.photos.size()));
}

pf::Ref<GXPhotoBrowserBannerButton> actionButton(const char* identifier, const pf::Ref<KRXDataCollection>& collection,
                                                 const char* textKey) {
    auto button = GXPhotoBrowserBannerButton::button();
    button->setIdentifier(identifier);
    button->setObject(pf::Value(pf::Ref<pf::Object>(collection)));
    button->setText(localizedStoreString(textKey));
    button->setSelectionHandler(pf::IRef<GXSelectionHandler>(KRXHalvernSelectionHandler::selectionHandler()));
    return button;
}

std::vector<pf::Ref<KRXDataItem>> itemsOf(const pf::Value& list) {
    std::vector<pf::Ref<KRXDataItem>> items;
    for (const pf::Value& value : list.arrayValue())
        if (auto item = value.objectValueAs<KRXDataItem>()) items.push_back(item);
    return items;
}

}  // namespace

KRXHalvernPhotoBatchBrowserController::KRXHalvernPhotoBatchBrowserController() = default;

KRXHalvernPhotoBatchBrowserController::~KRXHalvernPhotoBatchBrowserController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void KRXHalvernPhotoBatchBrowserController::initForCollectionDataClient(pf::Ref<KRXDataCollection> collection,
                                                                        pf::Ref<KRXDataClient> dataClient) {
    KRXHalvernPhotoBrowserTemplate::initForCollectionDataClient(std::move(collection), std::move(dataClient));
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXHalvernPhotoBatchBrowserController::_screensaverPhotosDidChange,
        KRXSettingsFacadeScreenSaverArchiveChangedNotification, nullptr);
}

void KRXHalvernPhotoBatchBrowserController::_screensaverPhotosDidChange(pf::Notification*) { _updateButtons(); }

void KRXHalvernPhotoBatchBrowserController::setSelectedBatchIndex(int32_t index) {
    if (index == _selectedBatchIndex) return;
    changeValueForKey(kSelectedBatchIndexKey, [&] { _selectedBatchIndex = index; });
}

pf::Value KRXHalvernPhotoBatchBrowserController::valueForKey(const std::string& key) const {
    if (key == kSelectedBatchIndexKey) return pf::Value(int64_t(_selectedBatchIndex));
    return KRXHalvernPhotoBrowserTemplate::valueForKey(key);
}

void KRXHalvernPhotoBatchBrowserController::setValueForKey(const pf::Value& value, const std::string& key) {
    if (key == kSelectedBatchIndexKey) {
        // The carousel clamps its selection while it reloads; the screen carries its own over.
        if (_reloadingCarousel || !value.isNumber()) return;
        const int64_t index = value.intValue();
        setSelectedBatchIndex(index < 0 || index > kNotFound ? kNotFound : int32_t(index));
        return;
    }
    KRXHalvernPhotoBrowserTemplate::setValueForKey(value, key);
}

std::string KRXHalvernPhotoBatchBrowserController::_collectionID() const {
    return collection() ? collection()->valueForProperty(kKRXDataPropertyID).stringValue() : std::string();
}

bool KRXHalvernPhotoBatchBrowserController::_isCollectionType(const char* type) const {
    if (!collection()) return false;
    const pf::Value value = collection()->valueForProperty(kKRXDataPropertyFotorillCollectionType);
    return value.isString() && value.stringValue() == type;
}

// Batches.

std::vector<pf::Ref<KRXHalvernPhotoBatch>> KRXHalvernPhotoBatchBrowserController::_batchesForPhotos(const Results& photos) {
    Batches batches;
    for (const auto& photo : photos) {
        const std::string id = batchIDOf(*photo);
        auto it = std::find_if(batches.begin(), batches.end(), [&](const auto& batch) { return batch->ID == id; });
        if (it == batches.end()) {
            auto batch = pf::make<KRXHalvernPhotoBatch>();
            batch->ID = id;
            const pf::Value description = photo->valueForProperty(kKRXDataPropertyFotorillBatchDescription);
            if (description.isString()) batch->batchDescription = description.stringValue();
            batch->modifiedDate = pf::Value(pf::Date::distantPast());
            batches.push_back(batch);
            it = batches.end() - 1;
        }
        (*it)->photos.push_back(photo);
        const pf::Value created = photo->valueForProperty(kKRXDataPropertyFotorillBatchCreationDate);
        (*it)->modifiedDate = created.isDate() || created.isString() ? created : pf::Value(pf::Date::distantPast());
    }
    std::stable_sort(batches.begin(), batches.end(),
                     [](const auto& a, const auto& b) { return newerThan(a->modifiedDate, b->modifiedDate); });
    return batches;
}

KRXHalvernPhotoBrowserTemplate::Results KRXHalvernPhotoBatchBrowserController::_sortedResultForResult(
    const Results& results) {
    Results sorted;
    sorted.reserve(results.size());
    for (const auto& batch : _batchesForPhotos(results)) sorted.insert(sorted.end(), batch->photos.begin(), batch->photos.end());
    return sorted;
}

// The carousel.

uint32_t KRXHalvernPhotoBatchBrowserController::numberOfItemsForCarouselView(KRXCarouselView&) {
    return uint32_t(_photoBatches.size());
}

pf::Ref<GXControl> KRXHalvernPhotoBatchBrowserController::_photoControl(KRXDataItem& photo) {
    // The template's actions take the photo as a notice's object; the poster carries it.
    pf::Weak<KRXHalvernPhotoBatchBrowserController> weak(this);
    auto action = [weak](void (KRXHalvernPhotoBrowserTemplate::*member)(pf::Notification*)) {
        return pf::make<GXInvocation>(3, 0, [weak, member](GXControl* control) -> std::optional<uint64_t> {
            auto self = weak.strongRef();
            if (!self || !control) return std::nullopt;
            auto notice = pf::make<pf::Notification>("", control->object().objectValue());
            ((*self).*member)(notice.get());
            return 1;
        });
    };
    auto handler = GXInvocationSelectionAndPlayHandler::handlerWithSelectionInvocationPlayInvocation(
        action(&KRXHalvernPhotoBrowserTemplate::_handleItemSelection),
        action(&KRXHalvernPhotoBrowserTemplate::_handleItemPlay));
    pf::Ref<KRXDataItem> item(&photo);
    auto poster = GXPosterControl::posterButtonWithImageProxyTitle(
        pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(item)), nullptr);
    poster->setReflectionAmount(0);
    poster->setCropAndFill(true);
    poster->setBackgroundColor(pf::Ref<PFColor>(GXColorGray10()));
    poster->setBorderWidth(0);
    poster->setIgnoreLoadAndDisplayOnDemand();
    poster->setObject(pf::Value(pf::Ref<pf::Object>(item)));
    poster->setSelectionHandler(pf::IRef<GXSelectionHandler>(handler));
    poster->setFocusCursorHaloAdjustment(float(KRXNormFromWidth(-2, kKRXReferenceResolution1080)));
    poster->setAccessibilityHint(GXLocalizedStringManager::accessibilityLocalizedStringForKey("FotorillSmallToFullScreenPhotoHint"));
    const pf::Value comments = photo.valueForProperty(kKRXDataPropertyTotalCommentCount);
    if (comments.isNumber() && comments.intValue() != 0) {
        auto badge = KRXPhotoCommentCountBadgeView::badgeViewWithStyle(KRXPhotoCommentCountBadgeView::kStyleSingle);
        badge->setCommentStyle(isTrue(photo.valueForProperty(kKRXDataPropertyHasNewContent))
                                   ? KRXPhotoCommentCountBadgeView::kCommentStyleUnread
                                   : KRXPhotoCommentCountBadgeView::kCommentStyleRead);
        poster->setBadgeControlAtPositionBadgeInset(badge, 1, {0, 0});
    }
    auto type = photo.valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
    if (type && kKRXDataTypeVideo->includes(type.get())) {
        auto mark = GXImageControl::imageControl();
        mark->setImageProxy(KRXResourceImageProxy::imageProxyWithImageNameImageType("PlayIndicator", "png"));
        poster->setBadgeControlAtPositionBadgeInset(mark, 0, {0, 0});
    }
    return poster;
}

pf::Ref<GXControl> KRXHalvernPhotoBatchBrowserController::carouselViewItemAtIndex(KRXCarouselView&, uint32_t index) {
    if (index >= _photoBatches.size()) return nullptr;
    pf::Ref<KRXHalvernPhotoBatch> batch = _photoBatches[index];
    auto view = pf::make<KRXPhotoBatchView>();
    // The view's photos follow the batch's, which a single photo's update replaces; the binding
    // lives as long as the view (its size handler holds it).
    auto itemsBinding = pf::make<KRXBindingAdaptor>();
    pf::Weak<KRXPhotoBatchView> weakView(view.get());
    pf::Weak<KRXHalvernPhotoBatch> weakBatch(batch.get());
    itemsBinding->establishBinding("items", *batch, "photos", pf::Value(), [weakView, weakBatch] {
        auto shown = weakView.strongRef();
        auto source = weakBatch.strongRef();
        if (shown && source) shown->setItems(std::vector<pf::Ref<pf::Object>>(source->photos.begin(), source->photos.end()));
    });
    view->setPhotoSizeHandler([itemsBinding](pf::Object& item) {
        auto* photo = dynamic_cast<KRXDataItem*>(&item);
        return photo ? pf::sizeFromValue(photo->valueForProperty(kKRXDataPropertyAssetImageSize)).value_or(pf::Size{})
                     : pf::Size{};
    });
    pf::Weak<KRXHalvernPhotoBatchBrowserController> weak(this);
    view->setPhotoControlHandler([weak](pf::Object& item) -> pf::Ref<GXControl> {
        auto self = weak.strongRef();
        auto* photo = dynamic_cast<KRXDataItem*>(&item);
        return self && photo ? self->_photoControl(*photo) : nullptr;
    });
    view->setItems(std::vector<pf::Ref<pf::Object>>(batch->photos.begin(), batch->photos.end()));
    view->setSelectedIndex(batch->selectedIndex);
    view->bindSelectedIndexBindingToObjectWithKeyPath(*batch, "selectedIndex", pf::Value());

    auto caption = pf::make<KRXPhotoBatchDescriptionView>();
    caption->setAnchorPoint({0, 0});
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setDuration(kCaptionFade);
    caption->setActions(pf::Value::dictionary({{"opacity", pf::Value(fade)}}));
    const std::string count = countText(*batch);
    if (!batch->batchDescription.empty()) {
        caption->updatePhotoCountDescription(count, batch->batchDescription);
    } else {
        std::optional<std::string> albumName;
        if (!batch->photos.empty()) {
            const KRXDataItem& first = *batch->photos.front();
            const pf::Value parent = first.valueForProperty(kKRXDataPropertyParentContainerID);
            const pf::Value name = first.valueForProperty(kKRXDataPropertyCollectionName);
            if (parent.stringValue() != _collectionID() && name.isString()) albumName = name.stringValue();
        }
        // A text standing for the date is never shown as one.
        std::optional<pf::Date> date;
        if (batch->modifiedDate.isDate()) date = batch->modifiedDate.dateValue();
        caption->updatePhotoCountAlbumNameModifiedDate(count, albumName, date);
    }
    view->setDescriptionView(caption);
    return view;
}

// The hooks.

void KRXHalvernPhotoBatchBrowserController::_reloadView() {
    if (!_photoBatchBrowserView) return;
    if (view() != _photoBatchBrowserView.get()) setView(_photoBatchBrowserView);
    if (const auto& shown = collection()) {
        GXPhotoBrowserHeaderControl* header = _photoBatchBrowserView->header();
        header->setTitle(shown->valueForProperty(kKRXDataPropertyName).stringValue());
        header->setCount(shown->valueForProperty(kKRXDataPropertyCollectionCount).intValue());
        header->setSubtitle(KRXHalvernUtils::detailedTextForStream(shown.get()).value_or(""));
    }

    // What to keep selected across the rebuild: the photo and its place in its batch.
    std::string targetID;
    int32_t targetIndex = 0;
    pf::Ref<KRXDataItem> targetPhoto;
    bool hasTarget = false;
    if (auto initial = initialSelection()) {
        targetPhoto = initial;
        targetID = batchIDOf(*initial);
        hasTarget = true;
        setInitialSelection(nullptr);
    } else if (_selectedBatchIndex >= 0 && size_t(_selectedBatchIndex) < _photoBatches.size()) {
        const auto& batch = _photoBatches[size_t(_selectedBatchIndex)];
        targetID = batch->ID;
        targetIndex = batch->selectedIndex;
        if (targetIndex >= 0 && size_t(targetIndex) < batch->photos.size()) targetPhoto = batch->photos[size_t(targetIndex)];
        hasTarget = true;
    }

    _photoBatches = _batchesForPhotos(resultData());
    if (auto* carousel = _photoBatchBrowserView->carousel()) {
        _reloadingCarousel = true;
        carousel->reload();
        _reloadingCarousel = false;
    }

    if (_photoBatches.empty()) {
        setSelectedBatchIndex(kNotFound);
    } else if (!hasTarget) {
        setSelectedBatchIndex(0);
    } else {
        auto it = std::find_if(_photoBatches.begin(), _photoBatches.end(),
                               [&](const auto& batch) { return batch->ID == targetID; });
        if (it != _photoBatches.end()) {
            const auto& batch = *it;
            int32_t index = indexIn(batch->photos, targetPhoto.get());
            if (index < 0) index = std::min(targetIndex, int32_t(batch->photos.size()) - 1);
            batch->setSelectedIndex(std::max(index, 0));
            setSelectedBatchIndex(int32_t(it - _photoBatches.begin()));
        } else if (_selectedBatchIndex == kNotFound || size_t(_selectedBatchIndex) >= _photoBatches.size()) {
            const auto& last = _photoBatches.back();
            last->setSelectedIndex(int32_t(last->photos.size()) - 1);
            setSelectedBatchIndex(int32_t(_photoBatches.size()) - 1);
        }
    }
    // Told again even when it stayed, as the carousel may have moved its own while reloading.
    changeValueForKey(kSelectedBatchIndexKey, [] {});
    _updateNewCommentsButton();
}

void KRXHalvernPhotoBatchBrowserController::_focusPhotoAtIndex(int32_t index) {
    if (index < 0 || size_t(index) >= resultData().size()) return;
    const auto& photo = resultData()[size_t(index)];
    const std::string id = batchIDOf(*photo);
    for (size_t b = 0; b < _photoBatches.size(); ++b) {
        if (_photoBatches[b]->ID != id) continue;
        const int32_t position = indexIn(_photoBatches[b]->photos, photo.get());
        if (position >= 0) _photoBatches[b]->setSelectedIndex(position);
        setSelectedBatchIndex(int32_t(b));
        return;
    }
}

int32_t KRXHalvernPhotoBatchBrowserController::_fullScreenControllerType() {
    return _isCollectionType(kKRXDataPropertyFotorillLegacyCollectionType) ? KRXFullScreenPhotoBrowserTypeFullScreenOnly
                                                                           : KRXFullScreenPhotoBrowserTypeSwitchable;
}

bool KRXHalvernPhotoBatchBrowserController::_dataRequiresUpdateWithNotification(pf::Notification* notification) {
    if (!notification) return false;
    const pf::Value info = notification->userInfo().objectForKey(kKRXDataClientDataUpdateDataInfo);
    const pf::Value id = pf::Value(_collectionID());
    bool answer = false;
    const pf::Value& changed = info.objectForKey(kKRXDataPropertyDataClientDataUpdateDataChanged);
    if (changed.isDictionary()) {
        const pf::Value parent = changed.objectForKey(kKRXDataPropertyParentContainerID);
        const bool derived = contains(changed.objectForKey(kKRXDataPropertyDerivedIDs), id);
        if (parent.isNull()) {
            if (changed.objectForKey(kKRXDataPropertyID) == id || derived)
                answer = contains(changed.objectForKey(kKRXDataPropertyDataClientDataUpdateChangedProperties),
                                  pf::Value(kKRXDataPropertyCollectionMediaItems));
        } else if (parent == id || derived) {
            if (auto item = changed.objectForKey(kKRXDataPropertyDataItem).objectValueAs<KRXDataItem>()) {
                _updateItemInResultDataWithItem(item);
                const std::string batchID = batchIDOf(*item);
                for (const auto& batch : _photoBatches) {
                    if (batch->ID != batchID) continue;
                    const int32_t at = indexIn(batch->photos, item.get());
                    if (at >= 0) {
                        auto photos = batch->photos;
                        photos[size_t(at)] = item;
                        batch->setPhotos(std::move(photos));
                    }
                    break;
                }
                if (const auto& browser = fullScreenController()) {
                    if (samePhoto(browser->selectedPhoto().objectValueAs<KRXDataItem>().get(), item.get())) {
                        const pf::Value& list = changed.objectForKey(kKRXDataPropertyDataClientDataUpdateChangedProperties);
                        std::optional<std::vector<std::string>> properties;
                        if (list.isArray()) {
                            properties.emplace();
                            for (const pf::Value& name : list.arrayValue()) properties->push_back(name.stringValue());
                        }
                        _updateFullScreenPhotoMetadataWithProperties(properties);
                    }
                    _commentButtonUpdatePending = true;
                } else {
                    _updateNewCommentsButton();
                }
            }
        }
    }
    const pf::Value& deleted = info.objectForKey(kKRXDataPropertyDataClientDataUpdateDataDeleted);
    if (deleted.isDictionary() && deleted.objectForKey(kKRXDataPropertyParentContainerID).isNull() &&
        contains(deleted.objectForKey(kKRXDataPropertyIDs), id)) {
        if (auto* own = stack()) own->popToControllerWithLabel(kRootControllerLabel);
        return false;
    }
    return answer;
}

// Buttons.

bool KRXHalvernPhotoBatchBrowserController::_shouldDisplayScreensaverButton() const {
    auto* archiver = KRXScreenSaverArchiverInterface::shared();
    if (!archiver) return true;
    const pf::Value archive = KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
    if (archiver->screenSaverTypeFromArchive(archive) != KRXScreenSaverArchiverTypeHalvern) return true;
    return archiver->screenSaverCollectionIDFromArchive(archive) != std::optional<std::string>(_collectionID());
}

void KRXHalvernPhotoBatchBrowserController::_updateButtons() {
    if (!_photoBatchBrowserView) return;
    GXPhotoBrowserHeaderControl::Buttons buttons;
    auto slideshow = GXPhotoBrowserBannerButton::slideshowButton();
    pf::Weak<KRXHalvernPhotoBatchBrowserController> weak(this);
    slideshow->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation(
        [weak](GXControl& control) {
            auto self = weak.strongRef();
            return self && self->_handleSlideshowSelection(control);
        })));
    buttons.push_back(slideshow);
    if (_shouldDisplayScreensaverButton())
        buttons.push_back(actionButton(kScreensaverActionID, collection(), "PhotoCollectionUseForScreensaverTitle"));
    if (_isCollectionType(kKRXDataPropertyFotorillSubscribedCollectionType))
        buttons.push_back(actionButton(kUnsubscribeActionID, collection(), "FotorillUnsubscribeFromMembershipTitle"));
    GXPhotoBrowserHeaderControl* header = _photoBatchBrowserView->header();
    header->setButtons(buttons);
    if (!_isCollectionType(kKRXDataPropertyFotorillLegacyCollectionType)) _updateNewCommentsButton();
    header->setAcceptsFocus(true);
}

KRXHalvernPhotoBrowserTemplate::Results KRXHalvernPhotoBatchBrowserController::_photosWithNewComments(
    uint32_t* total) const {
    Results list;
    if (_commentsButton) list = itemsOf(_commentsButton->object());
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto& photo) { return indexIn(resultData(), photo.get()) < 0; }),
               list.end());
    uint32_t sum = 0;
    size_t i = 0;
    for (const auto& photo : resultData()) {
        const bool listedHere = i < list.size() && samePhoto(list[i].get(), photo.get());
        if (isTrue(photo->valueForProperty(kKRXDataPropertyHasNewContent))) {
            sum += unreadComments(*photo);
            if (listedHere) {
                list[i] = photo;
            } else {
                // Listed further on (the collection's order changed): it moves here, listed once.
                const int32_t later = indexIn(list, photo.get());
                if (later >= 0) list.erase(list.begin() + later);
                list.insert(list.begin() + long(i), photo);
            }
            ++i;
        } else if (listedHere) {
            list[i] = photo;
            ++i;
        }
    }
    if (total) *total = sum;
    return list;
}

void KRXHalvernPhotoBatchBrowserController::_updateNewCommentsButton() {
    _commentButtonUpdatePending = false;
    if (!_photoBatchBrowserView || _isCollectionType(kKRXDataPropertyFotorillLegacyCollectionType)) return;
    uint32_t total = 0;
    const Results list = _photosWithNewComments(&total);
    if (!_commentsButton && total > 0) {
        _commentsButton = GXPhotoBrowserBannerButton::button();
        pf::Weak<KRXHalvernPhotoBatchBrowserController> weak(this);
        _commentsButton->setSelectionHandler(pf::IRef<GXSelectionHandler>(
            GXInvocationSelectionHandler::handlerWithInvocation([weak](GXControl& control) {
                auto self = weak.strongRef();
                return self && self->_handleNewCommentsSelection(control);
            })));
    }
    if (!_commentsButton) return;
    _commentsButton->setText(pf::format(localizedStoreString("FotorillNewCommentsButtonTitle"), int(total)));
    pf::Value::Array objects;
    for (const auto& photo : list) objects.emplace_back(pf::Ref<pf::Object>(photo));
    _commentsButton->setObject(pf::Value(std::move(objects)));
    GXPhotoBrowserHeaderControl* header = _photoBatchBrowserView->header();
    auto buttons = header->buttons();
    if (std::find(buttons.begin(), buttons.end(), _commentsButton) == buttons.end()) {
        buttons.insert(buttons.begin(), _commentsButton);
        header->setButtons(buttons);
    }
}

bool KRXHalvernPhotoBatchBrowserController::_handleNewCommentsSelection(GXControl& button) {
    const Results photos = itemsOf(button.object());
    if (photos.empty()) return false;
    _pushFullScreenControllerWithTypeResultSubsetInitialIndex(KRXFullScreenPhotoBrowserTypeCommentsOnly, &photos, 0);
    GXSoundHandler::playSound(kSelectionSound);
    return true;
}

// The screen.

std::vector<pf::IRef<GXProvider>> KRXHalvernPhotoBatchBrowserController::providersForContextMenu() {
    if (!_photoBatchBrowserView || _selectedBatchIndex < 0 || size_t(_selectedBatchIndex) >= _photoBatches.size())
        return {};
    KRXCarouselView* carousel = _photoBatchBrowserView->carousel();
    if (!carousel || !carousel->isFocused()) return {};
    const auto& batch = _photoBatches[size_t(_selectedBatchIndex)];
    if (batch->selectedIndex < 0 || size_t(batch->selectedIndex) >= batch->photos.size()) return {};
    return _standardProvidersForPhotoContextMenuPhotoAtIndex(
        indexIn(resultData(), batch->photos[size_t(batch->selectedIndex)].get()));
}

void KRXHalvernPhotoBatchBrowserController::wasPushed() {
    if (!_photoBatchBrowserView) {
        _selectedBatchIndex = kNotFound;
        _carouselDelegate = pf::make<KRXPhotoBatchCarouselViewUIDelegate>();
        _photoBatchBrowserView = pf::make<KRXPhotoBatchBrowserView>();
        _photoBatchBrowserView->configureCarouselAsPhotoContainer();
        KRXCarouselView* carousel = _photoBatchBrowserView->carousel();
        carousel->setSubfocusChangeTriggersRelayout(true);
        carousel->setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate>(_carouselDelegate));
        pf::Ref<KRXHalvernPhotoBatchBrowserController> self(this);
        carousel->setDataSource(pf::IWeak<KRXCarouselViewDataSource>(self));
        carousel->bindSelectedIndexBindingToObjectWithKeyPathOptions(*this, kSelectedBatchIndexKey, pf::Value());
        _updateButtons();
    }
    KRXHalvernPhotoBrowserTemplate::wasPushed();
}

void KRXHalvernPhotoBatchBrowserController::wasExhumed() {
    KRXHalvernPhotoBrowserTemplate::wasExhumed();
    if (_commentButtonUpdatePending) _updateNewCommentsButton();
}
