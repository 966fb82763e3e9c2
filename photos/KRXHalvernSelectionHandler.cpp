/*
 * Turns the identifier of a chosen menu item into an action on the object that item carries.
 * Deletions, likes and membership changes become queries with one target, submitted to the data
 * client of the object itself, and return before the result is known. Showing an album is passed
 * on as a notification, while signing out and choosing a screen saver go through the shared
 * settings. Two actions can first ask the user in a modal dialog and go on only when the first
 * option is chosen.
 */
#include "photos/KRXHalvernSelectionHandler.h"

#include "media/model/GXStreamingPhotoCollection.h"
#include "photos/KRXHalvernAccounts.h"
#include "photos/KRXHalvernDataClient.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr int32_t kDeleteQuery = 14;
constexpr int32_t kUpdateQuery = 15;
constexpr int kPriority = 1;

// A change of one item: the item is the query's one target.
pf::Ref<KRXDataQuery> targetedQuery(int32_t type, const pf::Ref<KRXDataObject>& item) {
    auto query = pf::make<KRXDataQuery>(type);
    // The asset filter takes a list, so even a single item is wrapped in an array.
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
        kKRXDataPropertyAssets, kKRXDataQueryFilterOpEqual, pf::Value::array({pf::Value(pf::Ref<pf::Object>(item))})));
    return query;
}

pf::Ref<KRXDataCollection> collectionOf(GXControl& menuItem) { return menuItem.object().objectValueAs<KRXDataCollection>(); }

}  // namespace

bool KRXHalvernSelectionHandler::handleSelectionForControl(GXControl& menuItem) {
    // Holds a reference for the whole call, so the handler outlives an action during which its
    // owner lets go of it, for instance while a modal dialog is open.
    pf::Ref<KRXHalvernSelectionHandler> protectedThis(this);
    const std::string identifier = menuItem.identifier();
    if (identifier == kSignOut) return _handleSignOut(menuItem);
    if (identifier == kDeletePhoto) return _handleDeletePhoto(menuItem);
    if (identifier == kShowInAlbum) return _handleShowInAlbum(menuItem);
    if (identifier == kDeleteFotorill) return _handleDeleteFotorill(menuItem);
    // Accepting, rejecting and unsubscribing differ only in the collection type that the update
    // query writes.
    if (identifier == kAcceptInvitation)
        return _handleMembershipQueryOfTypeCollection(kKRXDataPropertyFotorillSubscribedCollectionType, collectionOf(menuItem));
    if (identifier == kRejectInvitation)
        return _handleMembershipQueryOfTypeCollection(kKRXDataPropertyFotorillRejectedCollectionType, collectionOf(menuItem));
    if (identifier == kUnsubscribeFotorill)
        return _handleMembershipQueryOfTypeCollection(kKRXDataPropertyFotorillUnsubscribedCollectionType, collectionOf(menuItem));
    // Asks first, then takes the same path as the plain unsubscribe action above.
    if (identifier == kUnsubscribeFotorillWithUserConfirmation)
        return _handleUserConfirmedUnsubscribeMembershipForCollection(collectionOf(menuItem));
    if (identifier == kLike) return _handleLikeByLikingDataItem(true, menuItem.object().objectValueAs<KRXDataObject>());
    if (identifier == kRemoveLike) return _handleLikeByLikingDataItem(false, menuItem.object().objectValueAs<KRXDataObject>());
    if (identifier == kUseForScreensaver) return _handleUseForScreensaverShowConfirmation(collectionOf(menuItem), false);
    if (identifier == kUseForScreensaverWithUserConfirmation)
        return _handleUseForScreensaverShowConfirmation(collectionOf(menuItem), true);
    // An unknown identifier is reported as not handled, and nothing has been changed.
    return false;
}

// The account manager may be absent, but both photo features are switched off in the settings
// either way.
bool KRXHalvernSelectionHandler::_handleSignOut(GXControl&) {
    if (auto* manager = halvernaccounts::manager()) manager->removeCurrentAccount();
    auto settings = KRXSettingsFacade::sharedInstance();
    settings->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream, false);
    settings->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums, false);
    return true;
}

// Shared by photos and albums, since the query needs only a data object and its client. Without an
// object or a client nothing is sent and the result is false.
bool KRXHalvernSelectionHandler::_delete(GXControl& menuItem) {
    auto item = menuItem.object().objectValueAs<KRXDataObject>();
    pf::Ref<KRXDataClient> client = item ? item->dataClient() : nullptr;
    if (!client) return false;
    // No completion handler is given, so true means that the deletion was submitted, not that it
    // succeeded.
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(targetedQuery(kDeleteQuery, item), kPriority, nullptr,
                                                                        nullptr);
    return true;
}

bool KRXHalvernSelectionHandler::_handleDeletePhoto(GXControl& menuItem) { return _delete(menuItem); }

bool KRXHalvernSelectionHandler::_handleDeleteFotorill(GXControl& menuItem) { return _delete(menuItem); }

bool KRXHalvernSelectionHandler::_handleShowInAlbum(GXControl& menuItem) {
    // The photo travels as the notification's object, with no further info.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kShowInAlbumNotification, menuItem.object().objectValueAs<pf::Object>().get(), pf::Value());
    // The caller keeps its menu; the root screen takes the user to the album.
    return false;
}

// Sends the new membership type for the collection and announces the outcome later on the main
// queue. The returned true says only that the query was submitted; observers of the results
// notification learn how it ended.
bool KRXHalvernSelectionHandler::_handleMembershipQueryOfTypeCollection(const std::string& type,
                                                                         const pf::Ref<KRXDataCollection>& collection) {
    pf::Ref<KRXDataClient> client = collection ? collection->dataClient() : nullptr;
    if (!client) return false;
    pf::Ref<KRXDataQuery> query = targetedQuery(kUpdateQuery, collection);
    query->setObjectForKey(pf::Value(type), kKRXDataPropertyFotorillCollectionType);
    // The completion handler captures this reference, which keeps the handler alive until it can
    // post itself as the notification's object.
    pf::Ref<KRXHalvernSelectionHandler> self(this);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kPriority, pf::DispatchQueue::main(), [self, query, type] {
            // On success the info stays an empty value. On failure it is a dictionary with the
            // error and the type that was asked for, so an observer tells the two apart by the
            // presence of "error".
            pf::Value info;
            if (pf::Ref<pf::Error> error = query->error())
                info = pf::Value::dictionary(
                    {{"error", pf::Value(pf::Ref<pf::Object>(error))}, {"updatedZFCollectionType", pf::Value(type)}});
            pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(kMembershipQueryResultsNotification,
                                                                                        self.get(), info);
        });
    return true;
}

bool KRXHalvernSelectionHandler::_handleUserConfirmedUnsubscribeMembershipForCollection(
    const pf::Ref<KRXDataCollection>& collection) {
    // A missing collection leaves the name empty here. The dialog still appears, and the
    // membership call at the end then returns false.
    const pf::Value name = collection ? collection->valueForProperty(kKRXDataPropertyName) : pf::Value();
    auto dialog = pf::make<GXModalOptionDialog>();
    dialog->setTitle(localizedStoreString("FotorillUnsubscribeAlertTitle"));
    dialog->setPrimaryInfoText(pf::format(localizedStoreString("FotorillUnsubscribeAlertMessage"), name.stringValue()));
    dialog->addOptionTextIsDefault(localizedStoreString("FotorillUnsubscribeFromMembershipTitle"), true);
    dialog->addOptionText(localizedStoreString("Cancel"));
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    // Options are numbered in the order they were added: 0 unsubscribes and 1 cancels. Cancelling
    // and automatic dismissal both give 1, so the membership changes only on an explicit choice.
    // Reordering the options means changing these indexes and the test below.
    dialog->setCancelIndex(1);
    dialog->setAllowAutoDismissWithResult(true, 1);
    pf::Ref<KRXHalvernSelectionHandler> protectedThis(this);
    // Declining returns false, which tells the caller that the action was not carried out.
    if (dialog->runModal() != 0) return false;
    return _handleMembershipQueryOfTypeCollection(kKRXDataPropertyFotorillUnsubscribedCollectionType, collection);
}

// Liking and unliking use the same update query and differ only in the boolean it stores. As with
// deletion, the outcome is not reported back.
bool KRXHalvernSelectionHandler::_handleLikeByLikingDataItem(bool liking, const pf::Ref<KRXDataObject>& item) {
    pf::Ref<KRXDataClient> client = item ? item->dataClient() : nullptr;
    if (!client) return false;
    pf::Ref<KRXDataQuery> query = targetedQuery(kUpdateQuery, item);
    query->setObjectForKey(pf::Value(liking), kKRXDataPropertyLiked);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, kPriority, nullptr, nullptr);
    return true;
}

// Returns true on every path, even without a collection or after the user answers No, unlike the
// unsubscribe dialog, where declining gives false.
bool KRXHalvernSelectionHandler::_handleUseForScreensaverShowConfirmation(const pf::Ref<KRXDataCollection>& collection,
                                                                         bool showConfirmation) {
    if (!collection) return true;
    if (showConfirmation) {
        const std::string name = collection->valueForProperty(kKRXDataPropertyName).stringValue();
        auto dialog = pf::make<GXModalOptionDialog>();
        dialog->setTitle(pf::format(localizedStoreString("PhotoCollectionUseForScreensaverDialogTitle"), name));
        dialog->setPrimaryInfoText(pf::format(localizedStoreString("PhotoCollectionUseForScreensaverDialogMessage"), name));
        dialog->addOptionTextIsDefault(localizedStoreString("Yes"), true);
        dialog->addOptionText(localizedStoreString("No"));
        dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
        pf::Ref<KRXHalvernSelectionHandler> protectedThis(this);
        // Option 0 is Yes; any other result leaves the screen saver as it was.
        if (dialog->runModal() != 0) return true;
    }
    // The settings supply the block that applies the choice, and it may be unset, in which case
    // nothing happens. The collection is wrapped as a streaming photo collection before it is
    // handed over.
    const auto& setCollection = KRXSettingsFacade::sharedInstance()->screenSaverSetCollectionBlock();
    if (setCollection) setCollection(pf::Ref<pf::Object>(GXStreamingPhotoCollection::collectionWithKRXMediaCollection(collection)));
    return true;
}
