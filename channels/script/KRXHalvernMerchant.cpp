/*
 * Observes four notifications and turns them into two effects: a recount of the badge and a reset
 * of the screen saver. Data updates, a new connection and a changed parental-control mode pass
 * through _coalesceNewUpdate, whose one-shot timer ends in _updateFotorillMainMenuIconBadge; that
 * submits a collections query and sets the badge from its results on the main queue. A lost
 * connection clears the badge at once. Account changes and deleted collections lead to the screen
 * saver reset. The timer, the pending query and the invitation mode are shared by these paths
 * without a lock.
 */
#include "channels/script/KRXHalvernMerchant.h"

#include "accounts/GXAccountType.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchantCoordinator.h"

#include <cmath>

namespace {

// A parent container ID marks the entry as something inside a collection rather than a collection
// itself. A null part answers false, so an absent section never counts as inside one.
bool hasParentContainer(const pf::Value& part) {
    return part.isDictionary() && !part[kKRXDataPropertyParentContainerID].isNull();
}

// Anything but an array holds nothing, so callers can pass an absent list without checking it
// first.
bool listContains(const pf::Value& list, const pf::Value& wanted) {
    if (!list.isArray()) return false;
    for (const pf::Value& member : list.arrayValue())
        if (member == wanted) return true;
    return false;
}

// A result may be a data object or a plain dictionary; the object form is tried first, and a value
// that is neither gives a null value.
pf::Value propertyOf(const pf::Value& result, const char* property) {
    if (auto* object = dynamic_cast<const KRXDataObject*>(result.objectValue().get())) return object->valueForProperty(property);
    return result.isDictionary() ? result[property] : pf::Value();
}

// The string check comes first, so the null that propertyOf may give matches no name.
bool isType(const pf::Value& type, const char* name) { return type.isString() && type.stringValue() == name; }

}  // namespace

KRXHalvernMerchant::KRXHalvernMerchant(pf::Ref<GXMerchantInfo> info) : KRXNativeMerchant(std::move(info)) {
    _configureRuntimeSupport();
}

// The timer and query blocks hold the merchant weakly, so neither keeps it alive and a late one
// finds nothing to act on. Stopping both here spares work that no longer has a badge to set.
KRXHalvernMerchant::~KRXHalvernMerchant() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (pf::Ref<pf::Timer> timer = _updateCoalescingTimer.strongRef()) timer->invalidate();
    if (_pendingDataQuery) _pendingDataQuery->cancelProcessing();
}

// Runs from the constructor. The invitation mode is read before the first badge count because that
// count depends on it; the change report is declined, as no badge has been shown yet.
void KRXHalvernMerchant::_configureRuntimeSupport() {
    // A stored 2.5 is kept, while 0, -3 or NaN falls back to the default of 5.0 seconds.
    const double duration = sharedDorvanePreferences()->doubleForKeyDefaultValue(kCoalescingDurationKey, kDefaultCoalescingDuration);
    // A duration that is no positive number would fire at once on every update or never.
    _coalescingDuration = std::isfinite(duration) && duration > 0 ? duration : kDefaultCoalescingDuration;

    // Every sender is observed and the cloud photo client picked out when a notification comes:
    // the client may be registered after this merchant is made, or replaced.
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXHalvernMerchant::_dataClientUpdatedNotification,
                                          kKRXDataClientDataUpdateNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXHalvernMerchant::_dataClientConnectionChanged,
                                          kKRXDataClientStatusDidChangeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXHalvernMerchant::_fotorillAccountActivity,
                                          kGXAuthenticationManagerAccountActivityNotification, nullptr);
    (void)_updatePCAccessModeForInvitations(false);
    center->addObserverSelectorNameObject(this, &KRXHalvernMerchant::_pcAppliancesAccessChanged,
                                          GXParentalControlAppliancesAccessChanged, nullptr);
    // A client that is already connected may have no status change left to announce, so the first
    // count is asked for directly and without the coalescing delay.
    pf::Ref<KRXDataClient> client = cloudPhotoClient();
    if (client && client->status() == kKRXDataClientStatusConnected) _updateFotorillMainMenuIconBadge();
}

pf::Ref<GXController> KRXHalvernMerchant::rootController() { return makeRootController(0); }

// The cast gives null for a missing sender as well as for one of another class.
// _dataClientConnectionChanged relies on this check before it casts the sender statically.
bool KRXHalvernMerchant::isCloudPhotoClient(const pf::Object* sender) {
    auto* client = dynamic_cast<const KRXDataClient*>(sender);
    return client && client->clientType() == kCloudPhotoClientType;
}

pf::Ref<KRXDataClient> KRXHalvernMerchant::cloudPhotoClient() {
    return KRXDataServer::defaultServer()->dataClientOfType(kCloudPhotoClientType);
}

// The weak member may still reach a timer that has fired or was invalidated. Without the isValid
// check _coalesceNewUpdate would move the date of a dead timer and the update would be lost.
pf::Ref<pf::Timer> KRXHalvernMerchant::updateCoalescingTimer() const {
    pf::Ref<pf::Timer> timer = _updateCoalescingTimer.strongRef();
    return timer && timer->isValid() ? timer : nullptr;
}

// MARK: notifications

void KRXHalvernMerchant::_fotorillAccountActivity(pf::Notification* notification) {
    // Only the cloud photo account's manager counts.
    GXAuthenticationManagerInterface* manager =
        GXAuthenticationManagerInterface::managerForAccountType(GXAccountType::halvern().get());
    // Senders are compared by identity; the null check keeps a missing sender from matching a
    // manager whose notification object is null.
    if (!manager || !notification->object() || notification->object() != manager->notificationObject()) return;
    const pf::Value activity = notification->userInfo()[kGXAuthenticationManagerAccountActivityKey];
    // The whole account changed, so no list is passed and any cloud photo collection on show is
    // reset.
    if (activity.isNumber() && activity.intValue() == kGXAuthenticationManagerAccountActivityAccountChanged)
        _resetFotorillScreenSaverWithCollectionIDContainedInArray(nullptr);
}

void KRXHalvernMerchant::_dataClientUpdatedNotification(pf::Notification* notification) {
    if (!isCloudPhotoClient(notification->object())) return;
    const pf::Value& info = notification->userInfo()[kKRXDataClientDataUpdateDataInfo];
    const pf::Value& changed = info[kKRXDataPropertyDataClientDataUpdateDataChanged];
    const pf::Value& added = info[kKRXDataPropertyDataClientDataUpdateDataAdded];
    const pf::Value& deleted = info[kKRXDataPropertyDataClientDataUpdateDataDeleted];
    // Changes to photos inside collections leave the collections' news alone.
    const bool changedKeepsNews =
        hasParentContainer(changed) ||
        !listContains(changed[kKRXDataPropertyDataClientDataUpdateChangedProperties], pf::Value(kKRXDataPropertyHasNewContent));
    // The recount is skipped only when all three conditions hold. If deleted and added both carry
    // a parent ID and changed does not list kKRXDataPropertyHasNewContent, nothing is scheduled;
    // if the update has no deleted part, the first condition is false and a recount follows.
    // Missing information therefore leads to a count, not to a stale badge.
    if (!(hasParentContainer(deleted) && hasParentContainer(added) && changedKeepsNews)) _coalesceNewUpdate();
    // Without an array the reset must not be called at all: a null list there means any
    // collection.
    const pf::Value& deletedIDs = deleted[kKRXDataPropertyIDs];
    if (deletedIDs.isArray()) _resetFotorillScreenSaverWithCollectionIDContainedInArray(&deletedIDs);
}

void KRXHalvernMerchant::_dataClientConnectionChanged(pf::Notification* notification) {
    if (!isCloudPhotoClient(notification->object())) return;
    const pf::Value to = notification->userInfo()[kKRXDataClientStatusChangeToInfo];
    // The status carried by the notification is preferred, since the client may have moved on by
    // now. A status that is neither of the two lost ones nor connected leaves the badge as it is.
    const int64_t status = to.isNumber() ? to.intValue() : static_cast<KRXDataClient*>(notification->object())->status();
    if (status == kKRXDataClientStatusNotConnected || status == kKRXDataClientStatusFailed) {
        if (pf::Ref<GXMerchantInfo> merchantInfo = info()) merchantInfo->setIconBadgeCount(0);
        KRXMerchantCoordinator::sharedInstance()->merchantChanged(pf::Ref<KRXMerchant>(this));
    } else if (status == kKRXDataClientStatusConnected) {
        _coalesceNewUpdate();
    }
}

void KRXHalvernMerchant::_pcAppliancesAccessChanged(pf::Notification*) {
    if (_updatePCAccessModeForInvitations(true)) _coalesceNewUpdate();
}

// Stores the mode in any case, but answers true only if it differs and the caller wants a report.
// With 0 stored, mode 2 gives true when reportChange is true; a second call with mode 2 gives
// false. Without a parental-control manager the mode is 0, which lets invitations count.
bool KRXHalvernMerchant::_updatePCAccessModeForInvitations(bool reportChange) {
    GXParentalControlManagerInterface* parental = GXParentalControlManagerInterface::shared();
    const int32_t mode = parental ? parental->accessModeForApplianceCategoryIdentifier(
                                        kInvitationAppliance, pf::format("%@.%@", "fotorill", "invitation"))
                                  : 0;
    const bool changed = mode != _accessModeForInvitations;
    _accessModeForInvitations = mode;
    return reportChange && changed;
}

// MARK: badge

void KRXHalvernMerchant::_coalesceNewUpdate() {
    // With a duration of 5 seconds, updates at 0, 2 and 4 s set the fire date to 5, 7 and 9 s. One
    // at 8 s finds the timer 8 s old and leaves it alone, so the count still runs at 9 s.
    const double now = pf::Clock::currentUptime();
    if (pf::Ref<pf::Timer> timer = updateCoalescingTimer()) {
        // A young timer waits for the burst to end; an old one fires as planned, so a steady
        // stream of updates still shows within about two durations.
        if (now - _timerCreatedUptime < _coalescingDuration)
            timer->setFireDate(pf::Clock::currentDate().dateByAddingTimeInterval(_coalescingDuration));
        return;
    }
    pf::Weak<KRXHalvernMerchant> weak(this);
    // Set only when a timer is made, not when one is moved: the age counts from the first update
    // of a burst, and that is what bounds the delay.
    _timerCreatedUptime = now;
    _updateCoalescingTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        _coalescingDuration, false, [weak](pf::Timer*) {
            if (pf::Ref<KRXHalvernMerchant> self = weak.strongRef()) self->_updateFotorillMainMenuIconBadge();
        });
}

// Cancels and forgets a count still under way before starting another, so at most one query can
// decide the badge. Without a client the badge stays as it was.
void KRXHalvernMerchant::_updateFotorillMainMenuIconBadge() {
    if (_pendingDataQuery) _pendingDataQuery->cancelProcessing();
    _pendingDataQuery = nullptr;
    pf::Ref<KRXDataClient> client = cloudPhotoClient();
    if (!client) return;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    // Stored before the submission, because the completion handler acts only for the query it
    // finds here.
    _pendingDataQuery = query;
    pf::Weak<KRXHalvernMerchant> weak(this);
    pf::Weak<KRXDataQuery> weakQuery(query.get());
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(), [weak, weakQuery] {
        pf::Ref<KRXHalvernMerchant> self = weak.strongRef();
        pf::Ref<KRXDataQuery> done = weakQuery.strongRef();
        // A query that was replaced or cancelled says nothing about the badge.
        if (!self || !done || self->_pendingDataQuery != done) return;
        // The local reference still holds the query, so its status and results can be read after
        // the member is cleared.
        self->_pendingDataQuery = nullptr;
        // A failed query keeps the badge it had rather than claiming there is no news.
        if (done->status() != kKRXDataQueryStatusFinished) return;
        // Recents is left out whatever its flag says, and an invitation counts by being there at
        // all. Recents, one invitation and two other collections, one of them with new content,
        // give 2 in mode 0 and 1 in any other mode.
        int32_t count = 0;
        const pf::Value results = done->results();
        for (const pf::Value& collection : results.arrayValue()) {
            const pf::Value type = propertyOf(collection, kKRXDataPropertyFotorillCollectionType);
            if (isType(type, kKRXDataPropertyFotorillRecentsCollectionType)) continue;
            if (isType(type, kKRXDataPropertyFotorillInvitationCollectionType)) {
                if (self->_accessModeForInvitations == 0) ++count;
            } else if (propertyOf(collection, kKRXDataPropertyHasNewContent).boolValue()) {
                ++count;
            }
        }
        if (pf::Ref<GXMerchantInfo> merchantInfo = self->info()) merchantInfo->setIconBadgeCount(count);
        KRXMerchantCoordinator::sharedInstance()->merchantChanged(pf::Ref<KRXMerchant>(self));
    });
}

// MARK: screen saver

void KRXHalvernMerchant::_resetFotorillScreenSaverWithCollectionIDContainedInArray(const pf::Value* identifiers) {
    // Touches the setting only if the archive names a cloud photo collection, so another kind of
    // screen saver stays. With a list, the shown collection must also be in it, and an archive
    // without a collection ID is left alone; with null the type alone decides.
    KRXScreenSaverArchiverInterface* archiver = KRXScreenSaverArchiverInterface::shared();
    KRXDefaultPhotos* photos = KRXDefaultPhotos::shared();
    if (!archiver || !photos) return;
    pf::Ref<KRXSettingsFacade> facade = KRXSettingsFacade::sharedInstance();
    const pf::Value archive = facade->screenSaverCollectionArchive();
    if (archiver->screenSaverTypeFromArchive(archive) != KRXScreenSaverArchiverTypeHalvern) return;
    if (identifiers) {
        const std::optional<std::string> shown = archiver->screenSaverCollectionIDFromArchive(archive);
        if (!shown || !listContains(*identifiers, pf::Value(*shown))) return;
    }
    facade->screenSaverSetCollectionBlock()(photos->zeltoDefaultPhotosCollection(photos->unsetDefaultPhotosType()));
}
