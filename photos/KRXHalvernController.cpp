/*
 * Lists the cloud photo collections and, depending on the mode, opens the chosen one, gives it to
 * the screen saver or lets the user pick one photo from it. The list query's results are sorted by
 * type into _sectionsData, and the list callbacks read their rows from it through
 * _sectionItemsForSectionIndex, so a row number counts shown entries only. An invitation first
 * goes through a proxy screen that asks the user and submits the answer. When the data client
 * reports a change, one entry is reloaded if possible; otherwise the base class refreshes the
 * list. Query completions run on the main queue and hold the screen weakly.
 */
#include "photos/KRXHalvernController.h"

#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/KRXBackgroundPhotoReceiver.h"
#include "photos/KRXDefaultPhotosCollection.h"
#include "photos/KRXHalvernAccounts.h"
#include "photos/KRXHalvernPhotoBatchBrowserController.h"
#include "photos/KRXHalvernPhotoGridController.h"
#include "photos/KRXHalvernSelectionHandler.h"
#include "photos/KRXHalvernUtils.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXProxyViewController.h"

namespace {

constexpr uint32_t kCloudPhotosClientType = 16;
constexpr int32_t kUpdateQuery = 15;
constexpr int kPriority = 1;
constexpr int32_t kSelectionSound = 1;
constexpr int32_t kEmptyCollectionSound = 17;
constexpr int32_t kNoPhotosSound = 18;
constexpr int32_t kNoContentError = 301;
constexpr const char* kInternetAppliance = "com.zelto.dorvane.appliance.internet";

using Collections = std::vector<pf::Ref<KRXDataCollection>>;


// A missing type, or one that is not a string, reads as empty.
std::string typeOf(const KRXDataObject& item) {
    const pf::Value type = item.valueForProperty(kKRXDataPropertyFotorillCollectionType);
    return type.isString() ? type.stringValue() : std::string();
}

bool isInvitation(const KRXDataObject& item) { return typeOf(item) == kKRXDataPropertyFotorillInvitationCollectionType; }

// A missing value or one that is not a number counts as false.
bool isTrue(const pf::Value& value) { return value.isNumber() && value.boolValue(); }

std::string idOf(const KRXDataObject& item) {
    const pf::Value id = item.valueForProperty(kKRXDataPropertyID);
    return id.isString() ? id.stringValue() : std::string();
}

pf::Ref<KRXDataQueryFilter> equalFilter(const char* property, pf::Value value) {
    return KRXDataQueryFilter::filterWithPropertyOpValue(property, kKRXDataQueryFilterOpEqual, std::move(value));
}

// The entry carries the action as its identifier and the collection as its object, because the
// selection handler is later given nothing but the control.
pf::Ref<GXMenuItem> contextEntry(const pf::Ref<KRXDataCollection>& item, const char* titleKey, const char* action,
                                 const pf::Weak<KRXHalvernController>& screen) {
    auto entry = GXMenuItem::control();
    entry->setTextWithAttributes(localizedStoreString(titleKey), entry->centeredTextAttributes());
    entry->setIdentifier(action);
    entry->setObject(pf::Value(pf::Ref<pf::Object>(item)));
    entry->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation(
        [screen](GXControl& sender) {
            auto self = screen.strongRef();
            return self ? self->_handleContextMenuSelection(sender) : false;
        })));
    return entry;
}

}  // namespace

pf::Ref<KRXHalvernController> KRXHalvernController::rootControllerWithMode(int64_t mode) {
    auto controller = pf::make<KRXHalvernController>(int32_t(mode), localizedStoreString("Fotorill"));
    // _handleShowInAlbum pops back to this screen by the label.
    controller->addLabel(kRootControllerLabel);
    return controller;
}

KRXHalvernController::KRXHalvernController(int32_t mode, const std::string& title)
    : GXDataQueryController(KRXDataServer::defaultServer()->dataClientOfType(kCloudPhotosClientType), kCloudPhotosClientType),
      _mode(mode) {
    setTitle(title);
    mediaMenuView()->setTitle(title);
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXHalvernController::_handleMembershipQueryResults,
                                          KRXHalvernSelectionHandler::kMembershipQueryResultsNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXHalvernController::_handleShowInAlbum,
                                          KRXHalvernSelectionHandler::kShowInAlbumNotification, nullptr);
}

// Ends both registrations made in the constructor.
KRXHalvernController::~KRXHalvernController() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

// Empty while the cloud account type has no manager registered.
pf::IRef<GXAuthenticatorInterface> KRXHalvernController::secureResourceAuthenticator() {
    return halvernaccounts::authenticator();
}

// MARK: Queries

pf::Ref<KRXDataQuery> KRXHalvernController::newDataQuery() {
    // The query does not separate the collections by type; _parseSectionsDataFromDataQuery does
    // that when the results arrive.
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addProperty(kKRXDataPropertyMetadataOnly);
    query->setGroupingProperty(kKRXDataPropertyName);
    query->setGroupingDirection(1);
    return query;
}

bool KRXHalvernController::dataQueryComplete(KRXDataQuery& query) {
    // Replaces the section data as a whole, including any entry that a single reload has put in
    // since the last list query.
    _sectionsData = _parseSectionsDataFromDataQuery(query);
    return false;
}

bool KRXHalvernController::isQueryResultValid(KRXDataQuery& query) {
    // An account without collections still has a list to show.
    if (query.queryType() == kKRXDataQueryTypeCollections) return true;
    return GXDataQueryController::isQueryResultValid(query);
}

pf::Ref<KRXDataQuery> KRXHalvernController::newPreviewQueryForIndexPath(const pf::IndexPath& path) {
    pf::Ref<KRXDataCollection> collection = _itemAtIndexPath(path);
    // A path that no longer leads to a collection gets no query.
    if (!collection) return nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(equalFilter(kKRXDataPropertyID, pf::Value(idOf(*collection))));
    return query;
}

pf::Ref<KRXDataQuery> KRXHalvernController::newPlayQueryForIndexPath(const pf::IndexPath& path) {
    // Playing belongs to browsing; the modes that choose something get no query.
    if (_mode != kModeBrowse) return nullptr;
    pf::Ref<KRXDataCollection> collection = _itemAtIndexPath(path);
    if (!collection) return nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addProperty(kKRXDataPropertyAllData);
    query->addDataQueryFilter(equalFilter(kKRXDataPropertyID, pf::Value(idOf(*collection))));
    // Limits the results to photos, since playQueryComplete builds a photo asset from each item.
    query->addDataQueryFilter(equalFilter(kKRXDataPropertyMediaType, pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto))));
    return query;
}

void KRXHalvernController::playQueryComplete(KRXDataQuery& query) {
    GXMediaPlayer::AssetList assets;
    for (const pf::Value& value : query.results().arrayValue()) {
        auto item = value.objectValueAs<KRXDataItem>();
        if (!item) continue;
        // Items that yield no asset are left out, so the track list can be shorter than the
        // results. The reference keeps the asset alive, and the pointer beside it is the same
        // object seen as a media asset.
        if (auto asset = GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(item, pf::Ref<KRXDataClient>(dataClient())))
            assets.emplace_back(pf::Ref<pf::Object>(asset), static_cast<GXMediaAsset*>(asset.get()));
    }
    // With nothing to play, a sound is the only answer and no player appears.
    if (assets.empty()) {
        GXSoundHandler::playSound(kNoPhotosSound);
        return;
    }
    auto manager = GXMediaPlayerManager::sharedInstance();
    if (auto player = manager->playerForMediaAssetAtIndexInTrackList(0, assets, nullptr)) manager->presentPlayer(player, pf::Value());
}

pf::Ref<pf::Error> KRXHalvernController::errorForNoContent() { return errorWithGXError(kNoContentError); }

// MARK: Sections

bool KRXHalvernController::invitationsRestricted() {
    GXParentalControlManagerInterface* parental = GXParentalControlManagerInterface::shared();
    // Without the parental controls nothing says invitations may show.
    if (!parental) return true;
    // Any access mode other than 0 counts as restricted.
    return parental->accessModeForApplianceCategoryIdentifier(kInternetAppliance, pf::format("%@.%@", "fotorill", "invitation")) != 0;
}

pf::Value KRXHalvernController::_parseSectionsDataFromDataQuery(KRXDataQuery& query) const {
    pf::Value sections = pf::Value::array();
    // Each section starts as a null placeholder, so section numbers are valid from the start and a
    // section without entries stays null.
    for (int32_t i = 0; i < kSectionCount; ++i) sections.append(pf::Value());
    const bool hideInvitations = invitationsRestricted();
    size_t invitations = 0;
    auto insert = [&](size_t section, const pf::Value& item, std::optional<size_t> at) {
        pf::Value entry = sections[section];
        if (!entry.isArray()) entry = pf::Value::array();
        if (at) entry.insert(*at, item);
        else entry.append(item);
        // A section's first entry creates a new array, which reaches the result only by being
        // stored back here.
        sections.setAt(section, entry);
    };
    for (const pf::Value& value : query.results().arrayValue()) {
        auto item = value.objectValueAs<KRXDataCollection>();
        if (!item) continue;
        const std::string type = typeOf(*item);
        // A collection without a type is dropped, whereas one with an unknown type joins section 0
        // at the end of the chain.
        if (type.empty()) continue;
        if (type == kKRXDataPropertyFotorillLegacyCollectionType) insert(0, value, std::nullopt);
        else if (type == kKRXDataPropertyFotorillRecentsCollectionType) insert(1, value, std::nullopt);
        else if (type == kKRXDataPropertyFotorillSharedCollectionType || type == kKRXDataPropertyFotorillSubscribedCollectionType)
            insert(2, value, std::nullopt);
        else if (type == kKRXDataPropertyFotorillInvitationCollectionType) {
            // The counter puts invitations at the head of the section in their order of arrival.
            // Results of shared A, invitation X, shared B, invitation Y become X, Y, A, B: X goes
            // in at 0 and Y at 1.
            if (!hideInvitations) insert(2, value, invitations++);
        } else insert(0, value, std::nullopt);
    }
    return sections;
}

std::optional<Collections> KRXHalvernController::_sectionItemsForSectionIndex(int32_t section) const {
    // Covers the time before the first query has completed as well, when there are no sections
    // yet.
    if (section < 0 || size_t(section) >= _sectionsData.count()) return std::nullopt;
    const pf::Value& entry = _sectionsData[size_t(section)];
    if (!entry.isArray()) return std::nullopt;
    Collections items;
    for (const pf::Value& value : entry.arrayValue()) {
        auto item = value.objectValueAs<KRXDataCollection>();
        if (!item) continue;
        // Invitations are hidden here when choosing, but stay in _sectionsData, so a row can
        // differ from its place in the stored array. With invitation X before album A stored, row
        // 0 is X when browsing and A when choosing.
        if (section == 2 && _mode != kModeBrowse && isInvitation(*item)) continue;
        items.push_back(item);
    }
    return items;
}

// The row callbacks, selection and context menu all resolve their paths here. A path left over
// from before a refresh may point past the end and gives null.
pf::Ref<KRXDataCollection> KRXHalvernController::_itemAtIndexPath(const pf::IndexPath& path) const {
    auto items = _sectionItemsForSectionIndex(path.section());
    if (!items || path.row() < 0 || size_t(path.row()) >= items->size()) return nullptr;
    return (*items)[size_t(path.row())];
}

std::optional<int32_t> KRXHalvernController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    auto items = _sectionItemsForSectionIndex(section);
    return items ? int32_t(items->size()) : 0;
}

std::optional<pf::Ref<GXControl>> KRXHalvernController::listSectionHeaderForSection(GXListView& list, int32_t section) {
    // A section without rows gets a null header, so no divider stands over nothing.
    if (listNumberOfRowsInSection(list, section).value_or(0) == 0) return pf::Ref<GXControl>();
    if (section == 2) return pf::Ref<GXControl>(pf::make<GXHorizontalDividerControl>());
    // The labelled divider separates section 1 from section 0, so it appears only when both have
    // rows. Section 2 gets its plain divider whenever it has rows.
    if (section == 1 && listNumberOfRowsInSection(list, 0).value_or(0) > 0) {
        auto divider = pf::make<GXHorizontalDividerControl>();
        divider->setLabel(localizedStoreString("FotorillSharedSectionHeader"));
        return pf::Ref<GXControl>(divider);
    }
    return pf::Ref<GXControl>();
}

std::optional<float> KRXHalvernController::listHeightForSectionHeader(GXListView&, int32_t section) {
    auto theme = GXThemeInfo::sharedTheme();
    return section == 1 ? theme->smallHeightDividerRowHeight() : theme->dividerRowHeight();
}

// The counterpart of listIndexPathForItemID: the ID taken from a row leads back to the same
// collection after rows have moved.
std::optional<std::string> KRXHalvernController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    pf::Ref<KRXDataCollection> item = path.section() <= 2 ? _itemAtIndexPath(path) : nullptr;
    if (!item) return std::nullopt;
    return idOf(*item);
}

// Searches the shown rows, section by section, and takes the first match. A miss is a filled
// optional holding a null path, so callers must test both levels, as in !path || !*path.
std::optional<pf::Ref<pf::IndexPath>> KRXHalvernController::listIndexPathForItemID(GXListView&, const std::string& itemID) {
    for (int32_t section = 0; section < kSectionCount; ++section) {
        auto items = _sectionItemsForSectionIndex(section);
        if (!items) continue;
        for (size_t row = 0; row < items->size(); ++row)
            if (idOf(*(*items)[row]) == itemID) return pf::IndexPath::make(section, int32_t(row));
    }
    return pf::Ref<pf::IndexPath>();
}

std::optional<float> KRXHalvernController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(75);
}

std::optional<pf::Ref<GXControl>> KRXHalvernController::listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) {
    auto row = GXMenuItem::control();
    pf::Ref<KRXDataCollection> item = path.section() <= 2 ? _itemAtIndexPath(path) : nullptr;
    // A path without a collection still gets a row, only a blank one.
    if (!item) return pf::Ref<GXControl>(row);
    const pf::Value name = item->valueForProperty(kKRXDataPropertyName);
    // A collection without a name shows a single space in its place.
    row->setText(name.isString() ? name.stringValue() : std::string(" "));
    row->setRightJustifiedText(pf::format("%ld", int64_t(uint64_t(item->valueForProperty(kKRXDataPropertyCollectionCount).intValue()))));
    row->setImageProxy(pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(item)));
    row->setForceBlueDotLayout(true);
    row->setDotsTrailImage(true);
    row->setDetailedText(KRXHalvernUtils::detailedTextForStream(item.get()));
    if (path.section() == 2 && isInvitation(*item)) {
        // From here on the invitation replaces what was set above: no photo count, a cloud as
        // default picture, and a line with the full name stored in the collection.
        row->setRightJustifiedText(std::nullopt);
        row->setDefaultImage(imageFromPrimaryBundle("FotorillAlbumThumbCloud", "png"));
        row->setDetailedText(pf::format(localizedStoreString("FotorillPendingDescriptionFormat"),
                                        item->valueForProperty(kKRXDataPropertyFullName).stringValue()));
        row->addAccessoryOfType(kGXMenuItemAccessoryUnplayedDot);
    } else if (path.section() != 0 && isTrue(item->valueForProperty(kKRXDataPropertyHasNewContent))) {
        // Section 0 is excluded, so its collections show no dot even when they report new content.
        row->addAccessoryOfType(kGXMenuItemAccessoryUnplayedDot);
    }
    return pf::Ref<GXControl>(row);
}

// MARK: Choosing

bool KRXHalvernController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // The list may pass no path at all, which is treated like a path without a collection.
    pf::Ref<KRXDataCollection> collection = path && path->section() <= 2 ? _itemAtIndexPath(*path) : nullptr;
    if (!collection) return false;
    // Pushing a controller or calling the settings block may release this screen while it is still
    // working.
    pf::Ref<KRXHalvernController> protectedThis(this);
    // An empty collection only makes a sound, yet counts as handled. An invitation passes even
    // with a count of zero, because choosing it leads to a question and not straight to photos.
    if (collection->valueForProperty(kKRXDataPropertyCollectionItemCount).intValue() == 0 && !isInvitation(*collection)) {
        GXSoundHandler::playSound(kEmptyCollectionSound);
        return true;
    }
    GXSoundHandler::playSound(kSelectionSound);
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (_mode == kModeBrowse) {
        if (stack) stack->pushController(_photoBrowserControllerForCollectionInitialSelection(collection, nullptr));
    } else if (_mode == kModeScreenSaverChoice) {
        _setScreenSaverPhotoCollection(collection);
    } else if (_mode == kModeSinglePhotoChoice) {
        auto grid = KRXHalvernPhotoGridController::controllerForCollectionDataClient(collection, pf::Ref<KRXDataClient>(dataClient()));
        // The grid keeps this block, and a strong reference would keep the whole screen alive as
        // long as the grid.
        pf::Weak<KRXHalvernController> weak(this);
        grid->setSelectionBlock([weak](const pf::Ref<KRXDataItem>& photo) {
            if (auto self = weak.strongRef()) self->_setSelectedSinglePhoto(photo);
        });
        if (stack) stack->pushController(grid);
    }
    return true;
}

// An ordinary collection gets its browser directly. An invitation gets a proxy screen instead, and
// the initial selection is not used for it.
pf::Ref<GXController> KRXHalvernController::_photoBrowserControllerForCollectionInitialSelection(
    const pf::Ref<KRXDataCollection>& collection, const pf::Ref<KRXDataItem>& initialSelection) {
    pf::Ref<KRXDataClient> client(dataClient());
    if (!isInvitation(*collection)) {
        auto browser = KRXHalvernPhotoBatchBrowserController::controllerForCollectionDataClient(collection, client);
        browser->setInitialSelection(initialSelection);
        return browser;
    }
    pf::Weak<KRXHalvernController> weak(this);
    // The first block asks the user and submits the answer; the second puts the browser in the
    // proxy's place, so going back from the photos does not return to the proxy.
    auto proxy = pf::make<KRXProxyViewController>(
        [weak, collection](KRXProxyViewController& proxy) {
            if (auto self = weak.strongRef()) self->_runInvitation(proxy, collection);
        },
        [collection, client](KRXProxyViewController& proxy) {
            // Only the proxy itself, and only while it is on its stack, gives way.
            if (GXControllerStack* stack = proxy.stack())
                stack->replaceController(pf::Ref<GXController>(&proxy),
                                         KRXHalvernPhotoBatchBrowserController::controllerForCollectionDataClient(collection, client));
        });
    proxy->setCancelHandler([weak](KRXProxyViewController&) {
        auto self = weak.strongRef();
        // While the question is still open this proxy has no query to cancel, as one is created
        // only after an answer.
        if (!self || !self->_membershipQuery) return;
        self->_membershipQuery->cancelProcessing();
        self->_membershipQuery = nullptr;
    });
    return proxy;
}

void KRXHalvernController::_runInvitation(KRXProxyViewController& proxy, pf::Ref<KRXDataCollection> collection) {
    // The alert below is modal and other events can run before it returns, so the screen and the
    // proxy are both held until the end.
    pf::Ref<KRXHalvernController> protectedThis(this);
    pf::Ref<KRXProxyViewController> heldProxy(&proxy);
    auto removeProxy = [](const pf::Ref<KRXProxyViewController>& shown) {
        if (GXControllerStack* stack = shown->stack()) stack->removeController(pf::Ref<GXController>(shown));
    };
    bool accepted = false, declined = false;
    _runInvitationAlertForCollection(*collection, &accepted, &declined);
    // The user cancelled: nothing is submitted, so the invitation stays as it was and can be
    // chosen again.
    if (!accepted && !declined) {
        removeProxy(heldProxy);
        return;
    }
    // Accepting and declining are the same update and differ only in the new type: subscribed or
    // rejected.
    const char* newType = accepted ? kKRXDataPropertyFotorillSubscribedCollectionType : kKRXDataPropertyFotorillRejectedCollectionType;
    auto query = pf::make<KRXDataQuery>(kUpdateQuery);
    // The filter names the collection to change, and the value set below is what its type becomes.
    query->addDataQueryFilter(equalFilter(kKRXDataPropertyAssets, pf::Value::array({pf::Value(pf::Ref<pf::Object>(collection))})));
    query->setObjectForKey(pf::Value(newType), kKRXDataPropertyFotorillCollectionType);
    _membershipQuery = query;
    pf::Ref<KRXDataClient> client(dataClient());
    if (!client) {
        removeProxy(heldProxy);
        return;
    }
    pf::Weak<KRXHalvernController> weak(this);
    pf::Weak<KRXProxyViewController> weakProxy(heldProxy);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kPriority, pf::DispatchQueue::main(), [weak, weakProxy, query, accepted, removeProxy] {
            auto self = weak.strongRef();
            auto shown = weakProxy.strongRef();
            // A later invitation may have put its own query here, which this completion must not
            // clear.
            if (self && self->_membershipQuery == query) self->_membershipQuery = nullptr;
            // Without the proxy the user has left, so neither an error dialog nor the browser is
            // shown.
            if (!shown) return;
            if (pf::Ref<pf::Error> error = query->error()) {
                // The dialog is modal, so the proxy stays underneath until the error has been
                // acknowledged.
                if (self) self->_showMembershipQueryErrorDialog(error.get());
                removeProxy(shown);
            } else if (accepted) {
                // Only an accepted invitation goes on to the photos; a declined one just takes the
                // proxy away.
                shown->loadCompleted();
            } else {
                removeProxy(shown);
            }
        });
}

// Reports the choice through two flags, either of which may be null. Both false means that the
// user neither accepted nor declined.
void KRXHalvernController::_runInvitationAlertForCollection(const KRXDataCollection& collection, bool* accepted, bool* declined) {
    auto dialog = pf::make<GXModalOptionDialog>();
    dialog->setTitle(localizedStoreString("FotorillInvitationAlertTitle"));
    dialog->setPrimaryInfoText(pf::format(localizedStoreString("FotorillInvitationAlertMessage"),
                                          collection.valueForProperty(kKRXDataPropertyFullName).stringValue(),
                                          collection.valueForProperty(kKRXDataPropertyEmail).stringValue(),
                                          collection.valueForProperty(kKRXDataPropertyName).stringValue()));
    dialog->addOptionTextIsDefault(localizedStoreString("FotorillInvitationAlertAcceptTitle"), true);
    dialog->addOptionText(localizedStoreString("FotorillInvitationAlertRejectTitle"));
    dialog->addOptionText(localizedStoreString("Cancel"));
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    dialog->setAllowAutoDismissWithResult(false, -1);
    const int64_t result = dialog->runModal();
    // Results follow the order in which the options were added: 0 accepts, 1 declines. Cancel, or
    // any other value, leaves both flags false.
    if (accepted) *accepted = result == 0;
    if (declined) *declined = result == 1;
}

// The error may be null or carry no texts: the main text then falls back to the generic message,
// and the second line is left out.
void KRXHalvernController::_showMembershipQueryErrorDialog(const pf::Error* error) {
    const pf::Value description = error ? error->userInfo().objectForKey(pf::PFLocalizedDescriptionKey) : pf::Value();
    const pf::Value suggestion = error ? error->userInfo().objectForKey(PFLocalizedRecoverySuggestionErrorKey) : pf::Value();
    auto dialog = pf::make<GXModalOptionDialog>();
    dialog->setTitle(localizedStoreString("FotorillErrorDialogTitle"));
    dialog->setPrimaryInfoText(description.isString() ? description.stringValue() : localizedStoreString("GenericError"));
    dialog->setSecondaryInfoText(suggestion.isString() ? std::optional<std::string>(suggestion.stringValue()) : std::nullopt);
    dialog->addOptionTextIsDefault(localizedStoreString("OK"), true);
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    (void)dialog->runModal();  // one answer: OK
}

void KRXHalvernController::_setScreenSaverPhotoCollection(const pf::Ref<KRXDataCollection>& collection) {
    pf::Ref<pf::Object> chosen;
    // Without a collection, the default photos of the unset type take its place.
    if (collection) chosen = GXStreamingPhotoCollection::collectionWithKRXMediaCollection(collection);
    else chosen = KRXDefaultPhotosCollection::zeltoDefaultPhotosCollection(KRXDefaultPhotosCollection::unsetDefaultPhotosType());
    const auto& setCollection = KRXSettingsFacade::sharedInstance()->screenSaverSetCollectionBlock();
    // The settings may have no block installed; the choice then has no effect.
    if (setCollection) setCollection(chosen);
}

void KRXHalvernController::_setSelectedSinglePhoto(const pf::Ref<KRXDataItem>& photo) {
    // A block set on this screen takes precedence, and the controller stack is not searched at
    // all. A null photo is then ignored without a log entry.
    if (_singlePhotoSelectionBlock) {
        if (photo) _singlePhotoSelectionBlock(pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(photo)));
        return;
    }
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    auto labelled = stack ? stack->controllersLabeled(KRXBackgroundPhotoReceiver::kControllerLabel)
                          : std::vector<pf::Ref<GXController>>();
    // Takes the last controller with the label. The cast is checked because a label alone does not
    // prove that the controller can receive a photo.
    auto* receiver = labelled.empty() ? nullptr : dynamic_cast<KRXBackgroundPhotoReceiver*>(labelled.back().get());
    if (!receiver || !photo) {
        _KRXLog(3, kKRXSystemLog, "Single photo selection controller used out of context.");
        return;
    }
    receiver->selectedBackgroundImageProxy(pf::IRef<GXImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(photo)));
}

// MARK: Context menu and typeahead

std::vector<pf::IRef<GXProvider>> KRXHalvernController::providersForContextMenu() {
    pf::Ref<pf::IndexPath> path = mediaMenuView()->list()->selectedIndexPath();
    // The menu belongs to the selected row; without a selection, or with a path that leads
    // nowhere, there is none.
    pf::Ref<KRXDataCollection> item = path && path->section() <= 2 ? _itemAtIndexPath(*path) : nullptr;
    if (!item) return {};
    pf::Weak<KRXHalvernController> weak(this);
    std::vector<pf::Ref<GXMenuItem>> entries;
    auto add = [&](const char* titleKey, const char* action) { entries.push_back(contextEntry(item, titleKey, action, weak)); };
    // The type decides the entries: a shared album can be deleted, a subscribed one unsubscribed
    // from, and an invitation accepted or rejected. Each type handled here except an invitation
    // can feed the screen saver; an unknown type gets no entries.
    const std::string type = typeOf(*item);
    if (type == kKRXDataPropertyFotorillLegacyCollectionType || type == kKRXDataPropertyFotorillRecentsCollectionType) {
        add("PhotoCollectionUseForScreensaverTitle", KRXHalvernSelectionHandler::kUseForScreensaver);
    } else if (type == kKRXDataPropertyFotorillSharedCollectionType) {
        add("FotorillDeleteFotorillTitle", KRXHalvernSelectionHandler::kDeleteFotorill);
        add("PhotoCollectionUseForScreensaverTitle", KRXHalvernSelectionHandler::kUseForScreensaver);
    } else if (type == kKRXDataPropertyFotorillInvitationCollectionType) {
        add("FotorillAcceptMembershipTitle", KRXHalvernSelectionHandler::kAcceptInvitation);
        add("FotorillRejectMembershipTitle", KRXHalvernSelectionHandler::kRejectInvitation);
    } else if (type == kKRXDataPropertyFotorillSubscribedCollectionType) {
        add("PhotoCollectionUseForScreensaverTitle", KRXHalvernSelectionHandler::kUseForScreensaver);
        add("FotorillUnsubscribeFromMembershipTitle", KRXHalvernSelectionHandler::kUnsubscribeFotorill);
    }
    std::vector<pf::IRef<GXProvider>> providers;
    for (const auto& entry : entries)
        providers.emplace_back(GXMediatorProvider::providerWithMediator(GXControlMediator::mediatorWithControlIdentifier(entry, std::nullopt)));
    return providers;
}

bool KRXHalvernController::_handleContextMenuSelection(GXControl& menuItem) {
    // The chosen action may take this screen off the stack before dismissContextMenu is called.
    pf::Ref<KRXHalvernController> protectedThis(this);
    const bool handled = KRXHalvernSelectionHandler::selectionHandler()->handleSelectionForControl(menuItem);
    // An action that was not handled leaves the menu open.
    if (handled) dismissContextMenu();
    return handled;
}

bool KRXHalvernController::typeaheadPhraseAccumulatorPhraseChanged(GXTypeaheadPhraseAccumulator&,
                                                                   const std::optional<std::string>& phrase) {
    if (!phrase) return false;
    for (int32_t section = 0; section < kSectionCount; ++section) {
        auto items = _sectionItemsForSectionIndex(section);
        if (!items || items->empty()) continue;
        // Built from the shown items only, so the index found in it is also the row to select.
        pf::Value list = pf::Value::array();
        for (const auto& item : *items) list.append(pf::Value(pf::Ref<pf::Object>(item)));
        const int32_t index = itemIndexForPhraseInItems(*phrase, list);
        // Moves on to the next section, so the first section with a match wins even if a later one
        // has a match too.
        if (index == kItemNotFound) continue;
        mediaMenuView()->list()->selectRowAtIndexPath(*pf::IndexPath::make(section, index));
        return true;
    }
    return false;
}

// MARK: Following the data client

bool KRXHalvernController::dataClientUpdated(pf::Notification* notification) {
    const pf::Value changed = notification ? notification->userInfo()
                                                 .objectForKey(kKRXDataClientDataUpdateDataInfo)
                                                 .objectForKey(kKRXDataPropertyDataClientDataUpdateDataChanged)
                                           : pf::Value();
    // A change that names a parent container concerns something inside a collection. It is
    // reported as dealt with, so the list is not refreshed for it.
    if (!changed.objectForKey(kKRXDataPropertyParentContainerID).isNull()) return true;
    const pf::Value id = changed.objectForKey(kKRXDataPropertyID);
    if (!id.isString()) return false;
    // A query is already running, so the update is left to the base class.
    if (isProcessingQuery()) return false;
    const bool derived = changed.objectForKey(kKRXDataPropertyDerivedIDs).count() > 0;
    // A single reload is pending. Another change to the same collection restarts it, since its
    // answer could be out of date. Any other change gives it up for a full refresh: with A
    // pending, an update for B cancels A's query and returns false, and the list query then covers
    // both.
    if (_collectionIDToReload) {
        if (_reloadCollectionQuery) _reloadCollectionQuery->cancelProcessing();
        _reloadCollectionQuery = nullptr;
        if (*_collectionIDToReload == id.stringValue() && !derived) {
            _reloadCollectionForCollectionID(id.stringValue());
            return true;
        }
        _collectionIDToReload.reset();
        return false;
    }
    // A change with derived IDs touches more than one entry, so reloading a single one would not
    // be enough.
    if (derived) return false;
    // Only a root that shows: one covered by a window of its own (its slideshow) stays on top of
    // its stack, and leaves the refresh to the base's list query.
    if (!active()) return false;
    _reloadCollectionForCollectionID(id.stringValue());
    return true;
}

void KRXHalvernController::_reloadCollectionForCollectionID(const std::string& collectionID) {
    pf::Ref<KRXDataClient> client(dataClient());
    if (!client) return;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(equalFilter(kKRXDataPropertyID, pf::Value(collectionID)));
    query->setObjectForKey(pf::Value(collectionID), kKRXDataPropertyID);
    _reloadCollectionQuery = query;
    // The ID is kept beside the query because it outlives a cancel: wasBuried drops the query, and
    // wasExhumed starts again from the ID.
    _collectionIDToReload = collectionID;
    pf::Weak<KRXHalvernController> weak(this);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kPriority, pf::DispatchQueue::main(), [weak, query] {
        auto self = weak.strongRef();
        // A refresh cancelled or replaced meanwhile is not this screen's any more.
        if (!self || self->_reloadCollectionQuery != query) return;
        self->_reloadCollectionQuery = nullptr;
        self->_collectionIDToReload.reset();
        const auto& results = query->results().arrayValue();
        auto fresh = results.empty() ? nullptr : results[0].objectValueAs<KRXDataCollection>();
        GXListView* list = self->mediaMenuView()->list();
        // A collection that was not found leaves the old entry in place.
        if (!fresh || !list) return;
        // The row is looked up only now, because the sections may have been rebuilt while the
        // query ran. A collection that is not shown, such as an invitation when choosing, ends the
        // refresh here.
        auto path = self->listIndexPathForItemID(*list, idOf(*fresh));
        if (!path || !*path) return;
        const int32_t section = (*path)->section();
        pf::Value entry = self->_sectionsData[size_t(section)];
        // The row counts only the entries shown; find the entry by ID among all of them.
        for (size_t i = 0; i < entry.count(); ++i) {
            auto old = entry[i].objectValueAs<KRXDataCollection>();
            if (old && idOf(*old) == idOf(*fresh)) {
                entry.setAt(i, pf::Value(pf::Ref<pf::Object>(fresh)));
                break;
            }
        }
        pf::Value sections = self->_sectionsData;
        sections.setAt(size_t(section), entry);
        // Stored before the row is reloaded, since the list callbacks build the row from
        // _sectionsData.
        self->_sectionsData = sections;
        list->reloadItemAtIndexPath(**path);
    });
}

// Leaves _collectionIDToReload set, which is how wasExhumed knows that a reload is still owed.
void KRXHalvernController::_cancelReload() {
    if (_reloadCollectionQuery) _reloadCollectionQuery->cancelProcessing();
    _reloadCollectionQuery = nullptr;
}

void KRXHalvernController::_handleShowInAlbum(pf::Notification* notification) {
    auto photo = notification ? pf::dynamicCast<KRXDataItem>(pf::Ref<pf::Object>(notification->object())) : nullptr;
    GXListView* list = mediaMenuView()->list();
    if (!photo || !list) return;
    // The photo's parent container is its album, and the album's row is found by that ID. A photo
    // whose album is not listed here changes nothing.
    const pf::Value album = photo->valueForProperty(kKRXDataPropertyParentContainerID);
    auto path = album.isString() ? listIndexPathForItemID(*list, album.stringValue()) : std::nullopt;
    if (!path || !*path) return;
    // Collection and stack are both checked before anything is popped, so a failure leaves the
    // user on the current screen.
    pf::Ref<KRXDataCollection> collection = _itemAtIndexPath(**path);
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!collection || !stack) return;
    pf::Ref<KRXHalvernController> protectedThis(this);
    // Popping first puts the album's browser directly above the list. The row is selected before
    // the push, so going back lands on that album, and the browser opens at the photo.
    stack->popToControllerWithLabel(kRootControllerLabel);
    list->selectRowAtIndexPath(**path);
    stack->pushController(_photoBrowserControllerForCollectionInitialSelection(collection, photo));
}

void KRXHalvernController::_handleMembershipQueryResults(pf::Notification* notification) {
    const pf::Value error = notification ? notification->userInfo().objectForKey("error") : pf::Value();
    // Only a failure needs a message; results without an error are passed over.
    if (error.isNull()) return;
    pf::Ref<KRXHalvernController> protectedThis(this);
    // A value that is not an error object arrives as null, and the dialog then shows its generic
    // text.
    _showMembershipQueryErrorDialog(error.objectValueAs<pf::Error>().get());
}

// MARK: Life cycle

void KRXHalvernController::wasPushed() {
    GXDataQueryController::wasPushed();
    KRXHalvernUtils::setCommentsScreenTransitionInstructionsDisplayCount(1);
}

void KRXHalvernController::wasBuried() {
    GXDataQueryController::wasBuried();
    // A covered screen needs no fresh row yet, so the running query is dropped and repeated when
    // the screen shows again.
    _cancelReload();
}

void KRXHalvernController::wasExhumed() {
    GXDataQueryController::wasExhumed();
    // Repeats the reload that was cut off when the screen was covered. Without a pending ID
    // nothing is asked for.
    if (_collectionIDToReload) _reloadCollectionForCollectionID(*_collectionIDToReload);
}
