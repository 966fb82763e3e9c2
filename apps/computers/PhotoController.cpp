#include "apps/computers/PhotoController.h"

#include "apps/computers/COMPUTERSAppliance.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXPhotoProvider.h"
#include "media/model/GXPhotoProviderForCollection.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserController.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "photos/GXPhotoControlFactory.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr uint32_t kPhotoClientType = 4;
constexpr int32_t kEventsSection = 0, kAllPhotosSection = 1, kFacesSection = 2, kAlbumsSection = 3;
constexpr int32_t kSectionCount = 4;
constexpr int32_t kEventsAccessory = 30, kPhotosAccessory = 29, kFacesAccessory = 31;
constexpr size_t kPreviewItemCount = 50;
constexpr float kAlbumRowHeight = 75, kRowHeight = 52;
constexpr double kFacesIconOffset = -15;

const char* typeOfSection(int32_t section) {
    switch (section) {
    case kEventsSection: return kKRXDataPropertyCollectionTypePhotoEvent;
    case kAllPhotosSection: return kKRXDataPropertyCollectionTypePhotoAll;
    case kFacesSection: return kKRXDataPropertyCollectionTypePhotoFaces;
    default: return kKRXDataPropertyCollectionTypePhotoAlbum;
    }
}

std::string computersString(const std::string& key) {
    return GXApplianceLocalizedString(key, kCOMPUTERSApplianceIdentifier);
}

pf::Ref<GXStreamingPhotoCollection> streamingCollection(const pf::Ref<KRXDataCollection>& collection) {
    return GXStreamingPhotoCollection::collectionWithKRXMediaCollection(collection);
}

pf::IRef<GXProvider> providerForCollection(const pf::Ref<GXPhotoMediaCollection>& collection) {
    auto provider = GXPhotoProviderForCollection::providerForCollectionControlFactory(
        collection, GXPhotoControlFactory::standardFactory());
    return pf::IRef<GXProvider>(provider.object(), provider.get());
}

}  // namespace

PhotoController::PhotoController(int32_t mode, pf::Value dataServerID)
    : GXDataQueryController(std::move(dataServerID), kPhotoClientType), _mode(mode) {
    const char* title = mode == chooseSinglePhoto    ? "ChooseSinglePhotoTitle"
                        : mode == chooseScreenSaver ? "ChooseScreenSaverPhotos"
                                                    : "PhotosListName";
    mediaMenuView()->setTitle(computersString(title));
}

PhotoController::~PhotoController() = default;

bool PhotoController::_isPhotoApplicationClient() const {
    pf::Ref<KRXDataServer> server = dataServer();
    return dataClient() && server && server->serverType() == kKRXDataServerTypePhotoApp;
}

pf::Ref<KRXDataQuery> PhotoController::newDataQuery() {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyMediaType, kKRXDataQueryFilterOpEqual, pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto))));
    query->setProperties({kKRXDataPropertyName, kKRXDataPropertyCollectionType, kKRXDataPropertyCollectionCount,
                          kKRXDataPropertyCollectionPrimaryItemID, kKRXDataPropertyCollectionPrimaryItem});
    query->setGroupingProperty(kKRXDataPropertyCollectionType);
    query->setGroupingDirection(1);
    return query;
}

void PhotoController::_returnHereWithSpinner() {
    pf::Ref<PhotoController> protectedThis(this);
    if (GXControllerStack* controllers = stack()) controllers->popToController(protectedThis);
    _showSpinnerDelayDisplayLoadingText(true, false, true);
}

bool PhotoController::dataClientUpdated(pf::Notification*) {
    _returnHereWithSpinner();
    restartDataQueryProcess();
    return true;
}

bool PhotoController::dataQueryComplete(KRXDataQuery&) {
    _collectionsByTypeCache.reset();
    return false;
}

pf::Ref<GXControl> PhotoController::errorControlForQuery(KRXDataQuery& query) {
    if (!query.results().arrayValue().empty()) return nullptr;
    auto alert = pf::make<GXAlertControl>(0);
    alert->setTitle(computersString("SetUpPhotosTitle"));
    alert->setPrimaryText(computersString("SetUpPhotosExplanation"));
    alert->setImage(GXThemeInfo::sharedTheme()->photosImage());
    return alert;
}

void PhotoController::_collectionsByType() {
    std::map<std::string, std::vector<pf::Ref<KRXDataCollection>>> byType;
    for (const auto& value : data().arrayValue()) {
        auto collection = value.objectValueAs<KRXDataCollection>();
        if (!collection) continue;
        pf::Value type = collection->valueForProperty(kKRXDataPropertyCollectionType);
        if (!type.isString()) continue;
        const std::string& name = type.stringValue();
        // Events and faces without photos have nothing to show.
        if ((name == kKRXDataPropertyCollectionTypePhotoEvent || name == kKRXDataPropertyCollectionTypePhotoFaces) &&
            collection->valueForProperty(kKRXDataPropertyCollectionCount).intValue() <= 0)
            continue;
        byType[name].push_back(collection);
    }
    _collectionsByTypeCache = std::move(byType);
}

const std::vector<pf::Ref<KRXDataCollection>>& PhotoController::collectionsForType(const std::string& type) {
    static const std::vector<pf::Ref<KRXDataCollection>> none;
    if (!_collectionsByTypeCache) _collectionsByType();
    auto found = _collectionsByTypeCache->find(type);
    return found == _collectionsByTypeCache->end() ? none : found->second;
}

std::vector<pf::Ref<GXPhotoMediaCollection>> PhotoController::_GXMediaCollectionsForType(const std::string& type) {
    std::vector<pf::Ref<GXPhotoMediaCollection>> wrapped;
    for (const auto& collection : collectionsForType(type)) wrapped.push_back(streamingCollection(collection));
    return wrapped;
}

int32_t PhotoController::_numberOfItemsInSection(int32_t section) {
    if (data().arrayValue().empty()) return 0;
    if (section == kAllPhotosSection) return 1;
    if (section < kEventsSection || section > kAlbumsSection) return 0;
    return int32_t(collectionsForType(typeOfSection(section)).size());
}

pf::Ref<KRXDataCollection> PhotoController::_collectionForRow(const pf::IndexPath& path) {
    if (path.section() == kAllPhotosSection) {
        const auto& all = collectionsForType(kKRXDataPropertyCollectionTypePhotoAll);
        return all.size() == 1 ? all[0] : nullptr;
    }
    if (path.section() != kAlbumsSection) return nullptr;
    const auto& albums = collectionsForType(kKRXDataPropertyCollectionTypePhotoAlbum);
    return path.row() >= 0 && size_t(path.row()) < albums.size() ? albums[size_t(path.row())] : nullptr;
}

std::optional<int32_t> PhotoController::numberOfSectionsInList(GXListView&) {
    return data().arrayValue().empty() ? 0 : kSectionCount;
}

std::optional<int32_t> PhotoController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    int32_t count = _numberOfItemsInSection(section);
    if (section == kEventsSection || section == kFacesSection) return count > 0 ? 1 : 0;
    return count;
}

std::optional<pf::Ref<GXControl>> PhotoController::listSectionHeaderForSection(GXListView&, int32_t section) {
    if (section != kAlbumsSection || _numberOfItemsInSection(section) == 0) return std::nullopt;
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(GXLocalizedString("PhotoAlbums"));
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<float> PhotoController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    return GXScaleHeightToScreen(path.section() == kAlbumsSection ? kAlbumRowHeight : kRowHeight);
}

std::optional<pf::Ref<GXControl>> PhotoController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    switch (path.section()) {
    case kEventsSection:
        item->setText(GXLocalizedString("PhotoEvents"));
        item->addAccessoryOfType(kEventsAccessory);
        break;
    case kAllPhotosSection:
        item->setText(GXLocalizedString("Photos"));
        item->addAccessoryOfType(kPhotosAccessory);
        break;
    case kFacesSection:
        item->setText(GXLocalizedString("PhotoFaces"));
        item->addAccessoryOfType(kFacesAccessory);
        break;
    default: {
        pf::Ref<KRXDataCollection> album = _collectionForRow(path);
        if (!album) return std::nullopt;
        item->setText(album->valueForProperty(kKRXDataPropertyName).stringValue());
        int64_t count = album->valueForProperty(kKRXDataPropertyCollectionCount).intValue();
        if (count > 0) item->setRightJustifiedText(pf::format("(%d)", int(count)));
        item->setImageProxy(pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(album)));
        break;
    }
    }
    return pf::Ref<GXControl>(item);
}

bool PhotoController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path || _isPhotoApplicationClient()) return GXDataQueryController::listDidFocusItemAtIndexPath(list, path);
    pf::Value items = pf::Value::array();
    if (path->section() == kAlbumsSection) {
        if (auto album = _collectionForRow(*path)) items = album->valueForProperty(kKRXDataPropertyCollectionMediaItems);
    } else {
        // Whole collections while fewer than the preview shows: the last may take it past that.
        for (const auto& collection : collectionsForType(typeOfSection(path->section()))) {
            if (items.arrayValue().size() > kPreviewItemCount) break;
            for (const auto& item : collection->valueForProperty(kKRXDataPropertyCollectionMediaItems).arrayValue())
                items.append(item);
        }
    }
    mediaMenuView()->setPreview(previewForItems(items));
    return true;
}

pf::Ref<KRXImage> PhotoController::_iconWithName(const std::string& name) { return imageFromPrimaryBundle(name, "png"); }

PhotoController::CollectionBlock PhotoController::_screenSaverBlock() const {
    if (_screenSaverSelectionBlock) return _screenSaverSelectionBlock;
    auto settings = KRXSettingsFacade::sharedInstance()->screenSaverSetCollectionBlock();
    if (!settings) return nullptr;
    return [settings](const pf::Ref<GXPhotoMediaCollection>& collection) { settings(pf::Ref<pf::Object>(collection)); };
}

void PhotoController::_selectedScreenSaverCollection(const pf::Ref<KRXDataCollection>& collection) {
    if (CollectionBlock block = _screenSaverBlock()) block(streamingCollection(collection));
}

void PhotoController::_addButtonsToBrowser(GXPhotoBrowserController& browser,
                                           const pf::Ref<GXPhotoMediaCollection>& collection) {
    browser.setOnUpdateButtons(GXPhotoBrowserController::slideshowAndScreenSaverButtonsForCollection(collection));
}

bool PhotoController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    pf::Ref<PhotoController> protectedThis(this);
    pf::Ref<GXPhotoBrowserController> browser;
    const int32_t section = path->section();
    if (section == kEventsSection || section == kFacesSection) {
        auto provider = GXPhotoProvider::providerWithCollectionsControlFactory(_GXMediaCollectionsForType(typeOfSection(section)),
                                                                               GXPhotoControlFactory::standardFactory());
        const bool events = section == kEventsSection;
        browser = GXPhotoBrowserController::controllerForProviderStyle(
            pf::IRef<GXProvider>(provider), events ? GXPhotoBrowserController::StyleEvents : GXPhotoBrowserController::StyleFaces);
        browser->setIcon(_iconWithName(events ? "EventsIcon_WithReflection" : "FacesIcon_WithNOReflection"));
        if (!events) browser->header()->setIconVerticalOffset(KRXNormFromHeight(kFacesIconOffset, 1));
    } else {
        pf::Ref<KRXDataCollection> collection = _collectionForRow(*path);
        if (!collection) return false;
        if (_mode == chooseScreenSaver) {
            _selectedScreenSaverCollection(collection);
            return true;
        }
        auto wrapped = streamingCollection(collection);
        browser = GXPhotoBrowserController::controllerForProviderStyle(providerForCollection(wrapped),
                                                                       GXPhotoBrowserController::StyleAlbum);
        if (section == kAllPhotosSection) browser->setIcon(_iconWithName("PhotosIcon_WithReflection"));
        if (_mode == browse) _addButtonsToBrowser(*browser, wrapped);
    }
    browser->setPhotoSelectionBlock(_photoSelectionBlock);
    browser->setScreenSaverSetCollectionBlock(_screenSaverSelectionBlock);
    if (GXControllerStack* controllers = stack()) controllers->pushController(browser);
    return true;
}

bool PhotoController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (_mode != browse) return true;
    if (_isPhotoApplicationClient()) return GXDataQueryController::listDidPlayItemAtIndexPath(list, path);
    pf::Ref<KRXDataCollection> collection = path ? _collectionForRow(*path) : nullptr;
    if (!collection) return true;
    auto wrapped = streamingCollection(collection);
    GXMediaPlayerManager::sharedInstance()->presentMediaAssetAtIndexInCollection(-1, pf::IRef<GXMediaCollection>(wrapped));
    return true;
}
