/*
 * Answers media queries from two photo services, the account's personal stream and its shared
 * albums, each reached through a synchronizer that hands out an access object. Connecting waits
 * for a usable account and starts the services that the settings enable. A query becomes a chain
 * of steps; completing one step's context starts the next, and the root context's completion
 * finishes the query. In the other direction, the access objects report changes through delegate
 * calls, which become data updates. The two service slots are shared between threads, so take
 * _servicesMutex before _slotsMutex where both are needed.
 */
#include "photos/KRXHalvernDataClient.h"

#include "accounts/GXAccountType.h"
#include "accounts/KRXParvelAccount.h"
#include "media/images/GXImageManager.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "photos/KRXHalvernAOSynchronizer.h"
#include "photos/KRXHalvernAsset.h"
#include "photos/KRXHalvernDataClientInterface.h"
#include "photos/KRXHalvernDataQueryContext.h"
#include "photos/KRXHalvernMyFotorill.h"
#include "photos/KRXHalvernRecentUpdatesStream.h"
#include "photos/KRXHalvernSharedFotorill.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/base/Error.h"
#include "platform/cloudphotos/CloudAlbumObjects.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>

namespace {

// The code given to a playback URL request when the client, or the shared albums service, isn't
// connected.
constexpr int32_t kNotConnectedError = 300;

// Looked up afresh on each call and possibly null, which is why the callers test it before use.
GXAuthenticationManagerInterface* halvernManager() {
    return GXAuthenticationManagerInterface::managerForAccountType(GXAccountType::halvern().get());
}

// The first filter on the property (with operator 0 when `equalOnly`) whose value passes `accept`.
const KRXDataQueryFilter* findFilter(const std::vector<pf::Ref<KRXDataQueryFilter>>& filters, const char* property,
                                     bool equalOnly, bool (*accept)(const pf::Value&)) {
    for (const auto& filter : filters) {
        if (!filter || filter->property() != property) continue;
        if (equalOnly && filter->op() != kKRXDataQueryFilterOpEqual) continue;
        // A filter with the right name but the wrong kind of value is passed over, and the search
        // goes on. The returned pointer is borrowed from the query's filter, so don't keep it
        // beyond the query.
        if (accept(filter->value())) return filter.get();
    }
    return nullptr;
}

bool isString(const pf::Value& value) { return value.isString(); }
bool isDataType(const pf::Value& value) { return bool(value.objectValueAs<KRXDataType>()); }
bool isArray(const pf::Value& value) { return value.isArray(); }

// Gives an empty string both when no filter matches and when the filter's own value is empty.
// Callers that must tell these apart ask hasFilter as well.
std::string stringFilter(const KRXDataQuery& query, const char* property, bool equalOnly) {
    const KRXDataQueryFilter* filter = findFilter(query.dataQueryFilters(), property, equalOnly, isString);
    return filter ? filter->value().stringValue() : std::string();
}

// Counts only filters with a string value, so an ID filter holding something else is treated as
// absent.
bool hasFilter(const KRXDataQuery& query, const char* property, bool equalOnly) {
    return findFilter(query.dataQueryFilters(), property, equalOnly, isString) != nullptr;
}

// The first object of the target filter, when it is a data object.
pf::Ref<KRXDataObject> queryTarget(const KRXDataQuery& query) {
    // Update, delete and artwork queries name what they act on here. An array under an operator
    // other than equality is ignored, and the query then has no target.
    const KRXDataQueryFilter* filter = findFilter(query.dataQueryFilters(), kKRXDataPropertyAssets, true, isArray);
    return filter ? filter->value()[size_t(0)].objectValueAs<KRXDataObject>() : nullptr;
}

// A strict weak order over the values collections are grouped by: kinds apart, then by value.
bool valueLess(const pf::Value& a, const pf::Value& b) {
    // Numbers compare by value even when their stored types differ, so 2.5 sorts before 3
    // whichever of them is held as an integer.
    bool aNumber = a.isNumber(), bNumber = b.isNumber();
    if (aNumber && bNumber) return a.doubleValue() < b.doubleValue();
    if (aNumber != bNumber || a.type() != b.type()) {
        // All numbers share rank 1, whatever their type. If they were ranked by type, a string
        // could fall between two kinds of number that compare with each other by value, and the
        // order would no longer be consistent, which std::stable_sort requires.
        auto rank = [](const pf::Value& v) { return v.isNumber() ? 1 : int(v.type()) + 2; };
        return rank(a) < rank(b);
    }
    if (a.isString()) return a.stringValue() < b.stringValue();
    if (a.isDate()) return a.dateValue() < b.dateValue();
    // Two values of the same other kind, such as two nulls, count as equal, so a stable sort
    // leaves them in the order they came in.
    return false;
}

// Sorts oldest first. Items without a date compare equal to one another, so they gather at one end
// and keep their relative order.
void sortByDateCreated(pf::Value::Array& items) {
    std::stable_sort(items.begin(), items.end(), [](const pf::Value& a, const pf::Value& b) {
        auto date = [](const pf::Value& item) {
            pf::Ref<KRXDataObject> object = item.objectValueAs<KRXDataObject>();
            return object ? object->valueForProperty(kKRXDataPropertyDateCreated) : pf::Value();
        };
        return valueLess(date(a), date(b));
    });
}

// An entry that isn't a data object has no media type and so doesn't match.
bool hasMediaType(const pf::Value& item, const pf::Ref<KRXDataType>& mediaType) {
    pf::Ref<KRXDataObject> object = item.objectValueAs<KRXDataObject>();
    return object && object->valueForProperty(kKRXDataPropertyMediaType).objectValue() == pf::Ref<pf::Object>(mediaType);
}

// The slice when the range lies wholly inside, else everything.
void applyRange(pf::Value::Array& items, KRXDataQueryRange range) {
    // With 5 items, location 2 and length 3 reach exactly 5 and give items 2 to 4, while location
    // 3 and length 3 reach 6 and leave all 5 in place. A length of 0 means no range was asked for.
    if (range.length < 1 || range.location + range.length > items.size()) return;
    items = pf::Value::Array(items.begin() + long(range.location), items.begin() + long(range.location + range.length));
}

// The test for an empty ID matters: without it, an unknown user would match every like whose
// author is also unknown.
bool isOwnLike(const pf::CloudComment& comment, const std::string& personID) {
    return comment.isLike && !personID.empty() && comment.authorPersonID == personID;
}

// Owns the one client that is registered at startup. Later calls register and connect that same
// client again and don't make a second one.
class StartupService final : public KRXHalvernDataClientInterface {
public:
    void registerWithDefaultServerAndConnect() override {
        pf::Ref<KRXHalvernDataClient> client;
        {
            // The lock covers only the creation of the client. Registering and connecting work on
            // a local reference, so a slow server call can't hold up another caller at the mutex.
            std::lock_guard lock(_mutex);
            if (!_client) _client = pf::make<KRXHalvernDataClient>();
            client = _client;
        }
        if (pf::Ref<KRXDataServer> server = KRXDataServer::defaultServer()) server->registerDataClient(client);
        // Setting the services up opens the personal stream's database: off the main thread, so
        // that the menu never waits.
        pf::DispatchQueue::global()->async([client] { client->connect(); });
    }

private:
    std::mutex _mutex;
    pf::Ref<KRXHalvernDataClient> _client;
};

}  // namespace

// What a query's steps gather, one step after the other.
struct KRXHalvernDataClient::Gathered {
    // Steps append here from different queues without a lock. That holds only because a step
    // finishes its appends before it completes its context, and the next step starts from that
    // completion.
    pf::Value::Array results;
};

void KRXHalvernDataClient::installStartupService() {
    // A function-local static is built once even when threads race to get here, and it lasts until
    // the program ends, so the pointer handed over below stays valid.
    static StartupService service;
    KRXHalvernDataClientInterface::setShared(&service);
}

KRXHalvernDataClient::KRXHalvernDataClient()
    : KRXDataClient(localizedStoreString("Fotorill"), kKRXDataClientTypeCloudPhotos) {
    // This limit matters for artwork queries, since canProcessQueryConcurrently lets no other type
    // overlap.
    setMaxConcurrentQueryCount(kMaximumConcurrentQueries);
    GXAuthenticationManagerInterface* manager = halvernManager();
    // The observer captures a weak reference. A strong one would let the registration keep the
    // client alive, and the destructor that removes the registration might then not run.
    pf::Weak<KRXHalvernDataClient> weak(this);
    _accountObservation = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kGXAuthenticationManagerAccountActivityNotification, manager ? manager->notificationObject() : nullptr, nullptr,
        [weak](pf::Notification* notification) {
            if (auto self = weak.strongRef()) self->_accountActivityHandler(notification);
        });
}

// The settings observation is normally removed on disconnect; this covers a client that is
// destroyed while still connected.
KRXHalvernDataClient::~KRXHalvernDataClient() {
    auto center = pf::NotificationCenter::defaultCenter();
    if (_accountObservation) center->removeObserver(_accountObservation.get());
    if (_settingsObservation) center->removeObserver(_settingsObservation.get());
}

// Gives null when there is no manager, when no account is current, or when the current account is
// of another class.
pf::Ref<KRXParvelAccount> KRXHalvernDataClient::halvernAccount() const {
    GXAuthenticationManagerInterface* manager = halvernManager();
    return manager ? pf::dynamicCast<KRXParvelAccount>(manager->currentAccount()) : nullptr;
}

// Copies the reference under the lock, so the caller can go on using the synchronizer even if the
// slot is emptied a moment later. Null means the service isn't running.
pf::Ref<KRXHalvernAOSynchronizer> KRXHalvernDataClient::myZFAOSynchronizer() const {
    std::lock_guard lock(_slotsMutex);
    return _myZFAOSynchronizer;
}

pf::Ref<KRXHalvernAOSynchronizer> KRXHalvernDataClient::sharedZFAOSynchronizer() const {
    std::lock_guard lock(_slotsMutex);
    return _sharedZFAOSynchronizer;
}

// Derived from the account that is current at the time of the call. Query steps compare a
// requested collection ID with it to decide whether the personal stream is meant.
std::string KRXHalvernDataClient::personalStreamID() const {
    pf::Ref<KRXParvelAccount> account = halvernAccount();
    pf::Ref<pf::SystemAccount> record = account ? account->zeltoAccount() : nullptr;
    return KRXHalvernMyFotorill::idForZeltoAccount(record.get());
}

// The recent updates collection has no album behind it; its ID comes from the account, in the same
// way as the personal stream's.
std::string KRXHalvernDataClient::recentUpdatesID() const {
    pf::Ref<KRXParvelAccount> account = halvernAccount();
    pf::Ref<pf::SystemAccount> record = account ? account->zeltoAccount() : nullptr;
    return KRXHalvernRecentUpdatesStream::idForZeltoAccount(record.get());
}

// Every property but this one is reported as supported, including names the client has no value
// for.
bool KRXHalvernDataClient::supportsProperty(const std::string& property) const {
    return property != kKRXDataPropertyIsMediaAvailable;
}

bool KRXHalvernDataClient::processQueryAsync(KRXDataQuery*) const { return true; }

// Artwork fetches may overlap one another. Other queries, among them those that change likes or
// albums, are not offered for concurrent running, and neither is a null query.
bool KRXHalvernDataClient::canProcessQueryConcurrently(KRXDataQuery* query) const {
    return query && query->queryType() == kQueryTypeArtwork;
}

// Connecting.

void KRXHalvernDataClient::concreteDataClientConnect() {
    // Each path through this method must either report a connection status or start an
    // authentication whose outcome will; otherwise the client would stay in the connecting state.
    pf::Ref<KRXParvelAccount> account = halvernAccount();
    if (!account || !account->accountOptionsSet()) {
        connectionCompletedWithStatus(kKRXDataClientStatusFailed);
        return;
    }
    if (account->isAuthenticated()) {
        _performConnection();
        return;
    }
    GXAuthenticationManagerInterface* manager = halvernManager();
    pf::IRef<GXAuthenticatorInterface> authenticator = manager ? manager->authenticatorWithAccount(nullptr) : nullptr;
    // Without an authenticator no activity would ever end the attempt.
    if (!authenticator) {
        connectionCompletedWithStatus(kKRXDataClientStatusFailed);
        return;
    }
    // Nothing is reported here. The result arrives as an account activity notification, and
    // _accountActivityHandler completes the connection or fails it.
    authenticator->authenticate();
}

void KRXHalvernDataClient::concreteDataClientDisconnect() { _onDisconnect(); }

// Services are set up before the status becomes connected, so a query accepted once the client is
// connected finds the slots already filled. Change reports that arrive during the setup are
// dropped by the isConnected tests.
void KRXHalvernDataClient::_performConnection() {
    _onConnect();
    connectionCompletedWithStatus(kKRXDataClientStatusConnected);
}

// Decides from the status, the activity and the account together. For example, a connecting client
// whose account has its options set goes on to connect, an idle one starts a new attempt, and a
// connected one is left alone unless the account itself changed.
void KRXHalvernDataClient::_accountActivityHandler(pf::Notification* notification) {
    // A missing notification gives -1, and so does one whose activity entry holds no number.
    int64_t activity = notification ? notification->userInfo()[kGXAuthenticationManagerAccountActivityKey].intValue(-1) : -1;
    int32_t current = status();
    pf::Ref<KRXParvelAccount> account = halvernAccount();
    // Holds the client alive while the status calls below run, since they may lead others to let
    // go of it.
    pf::Ref<KRXHalvernDataClient> self(this);
    if (current == kKRXDataClientStatusConnected && activity == kGXAuthenticationManagerAccountActivityAccountChanged) {
        // A change of account rebuilds both services for the new account while the status stays
        // connected, so the client isn't reported as disconnected in between. With no account left
        // there is nothing to rebuild, and the client disconnects.
        if (account) {
            _onDisconnect();
            _onConnect();
        } else {
            disconnect();
        }
        return;
    }
    // A cancelled sign-in ends only an attempt that is in progress. A client that is already
    // connected, or idle, keeps its state.
    if (activity == kGXAuthenticationManagerAccountActivityCancelled) {
        if (current == kKRXDataClientStatusConnecting) connectionCompletedWithStatus(kKRXDataClientStatusFailed);
        return;
    }
    if (account && account->accountOptionsSet()) {
        if (current == kKRXDataClientStatusConnecting)
            _performConnection();
        else if (current != kKRXDataClientStatusConnected)
            connect();
        return;
    }
    // Reached when there is no account or its options aren't set. An attempt still waiting for the
    // sign-in has to be ended here.
    if (current == kKRXDataClientStatusConnecting) connectionCompletedWithStatus(kKRXDataClientStatusFailed);
}

// Services.

void KRXHalvernDataClient::_onConnect() {
    // Runs before the lock is taken because setting up and tearing down services lock
    // _servicesMutex themselves, and a std::mutex can't be locked twice by one thread.
    matchServicesToSettings();
    std::lock_guard lock(_servicesMutex);
    // The account handler can bring a client through here again, and a second observer would run
    // each settings change twice.
    if (_settingsObservation) return;
    pf::Weak<KRXHalvernDataClient> weak(this);
    _settingsObservation = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXParvelPhotosSettingsDidChange, nullptr, nullptr, [weak](pf::Notification*) {
            if (auto self = weak.strongRef()) self->_parvelPhotosSettingsDidChange();
        });
}

// Used both for a real disconnect and for the first half of an account change, so it leaves the
// connection status to its callers.
void KRXHalvernDataClient::_onDisconnect() {
    _tearDownMyZF();
    _tearDownSharedZF();
    pf::Ref<pf::Object> observation;
    {
        std::lock_guard lock(_servicesMutex);
        // The observation is moved out under the lock but removed after it. A settings handler
        // that is running at that moment may need _servicesMutex, and removing the observer with
        // the mutex held could leave the two waiting for each other.
        observation = std::move(_settingsObservation);
    }
    if (observation) pf::NotificationCenter::defaultCenter()->removeObserver(observation.get());
}

// May be called repeatedly. Setting up a running service and tearing down a stopped one both do
// nothing, so only a feature whose setting changed is affected.
void KRXHalvernDataClient::matchServicesToSettings() {
    pf::Ref<KRXSettingsFacade> settings = KRXSettingsFacade::sharedInstance();
    if (settings->isParvelPhotosFeatureEnabled(kFeaturePersonalStream))
        _setupMyZF();
    else
        _tearDownMyZF();
    if (settings->isParvelPhotosFeatureEnabled(kFeatureSharedAlbums))
        _setupSharedZF();
    else
        _tearDownSharedZF();
}

void KRXHalvernDataClient::_parvelPhotosSettingsDidChange() {
    matchServicesToSettings();
    // The null value names no particular record, because switching a service on or off can affect
    // whole collections.
    postDataUpdate(pf::Value());
}

// Holds _servicesMutex for the whole setup, so two callers can't both find the slot empty and
// build a synchronizer each. The slot is filled only once its synchronizer is ready.
void KRXHalvernDataClient::setUpService(pf::Ref<KRXHalvernAOSynchronizer>& slot, const AccessObjectMaker& make) {
    std::lock_guard lock(_servicesMutex);
    {
        // The slot mutex is held just for this look and again for the assignment. Building the
        // synchronizer can be slow, and queries that read the slot meanwhile see null at once and
        // don't wait.
        std::lock_guard slots(_slotsMutex);
        if (slot) return;
    }
    pf::Ref<KRXParvelAccount> account = halvernAccount();
    pf::Ref<pf::SystemAccount> record = account ? account->zeltoAccount() : nullptr;
    auto synchronizer = KRXHalvernAOSynchronizer::syncAccessObjectWithFactory([&] { return make(record); });
    std::lock_guard slots(_slotsMutex);
    slot = synchronizer;
}

// The caller passes clearDelegate because only it knows the concrete class of the access object,
// and each class has its own setDelegate.
void KRXHalvernDataClient::tearDownService(pf::Ref<KRXHalvernAOSynchronizer>& slot,
                                           const KRXHalvernAOSynchronizer::Operation& clearDelegate) {
    std::lock_guard lock(_servicesMutex);
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer;
    {
        std::lock_guard slots(_slotsMutex);
        // The slot is emptied first, so new queries stop finding the service while its
        // synchronizer is still being shut down. _servicesMutex stays held until that ends, which
        // keeps a new setup from overlapping it.
        synchronizer = std::move(slot);
    }
    if (synchronizer) synchronizer->tearDownWithHandler(clearDelegate);
}

void KRXHalvernDataClient::_setupMyZF() {
    // The access object gets a weak reference to the client. The client already holds the
    // synchronizer, so a strong reference back would tie them into a cycle.
    pf::IWeak<KRXHalvernMyZFAccessObjectDelegate> delegate(this);
    setUpService(_myZFAOSynchronizer, [delegate](const pf::Ref<pf::SystemAccount>& record) {
        pf::Ref<KRXHalvernMyZFAccessObject> accessObject = KRXHalvernMyZFAccessObject::accessObjectWithZeltoAccount(record);
        // The delegate is set inside the factory, before the synchronizer has the access object,
        // so the first operation already finds it in place.
        accessObject->setDelegate(delegate);
        return pf::Ref<KRXHalvernAccessObject>(accessObject);
    });
}

// Works like _setupMyZF, with the shared albums' access object and delegate type. The record is
// null when there is no account.
void KRXHalvernDataClient::_setupSharedZF() {
    pf::IWeak<KRXHalvernSharedZFAccessObjectDelegate> delegate(this);
    setUpService(_sharedZFAOSynchronizer, [delegate](const pf::Ref<pf::SystemAccount>& record) {
        pf::Ref<KRXHalvernSharedZFAccessObject> accessObject =
            KRXHalvernSharedZFAccessObject::accessObjectWithZeltoAccount(record);
        accessObject->setDelegate(delegate);
        return pf::Ref<KRXHalvernAccessObject>(accessObject);
    });
}

void KRXHalvernDataClient::_tearDownMyZF() {
    // The cast relies on this slot having been filled by _setupMyZF alone. Clearing the delegate
    // stops the outgoing access object from reporting to the client.
    tearDownService(_myZFAOSynchronizer, [](KRXHalvernAccessObject* accessObject) {
        static_cast<KRXHalvernMyZFAccessObject*>(accessObject)->setDelegate({});
    });
}

void KRXHalvernDataClient::_tearDownSharedZF() {
    // This slot is filled only by _setupSharedZF, which is what makes the cast valid.
    tearDownService(_sharedZFAOSynchronizer, [](KRXHalvernAccessObject* accessObject) {
        static_cast<KRXHalvernSharedZFAccessObject*>(accessObject)->setDelegate({});
    });
}

// Running queries.

void KRXHalvernDataClient::executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                                            const pf::Ref<pf::DispatchQueue>& queue,
                                                                            const CompletionHandler& handler) {
    // The root context's completion captures this reference, so the client lives at least until
    // the query has been answered.
    pf::Ref<KRXHalvernDataClient> self(this);
    auto root = pf::make<KRXHalvernDataQueryContext>(query, queue, [self, query, handler] {
        // A query that a step has marked as failed is no longer running, so the test keeps that
        // result from being overwritten with finished. The caller's handler runs in both cases.
        if (query->status() == kKRXDataQueryStatusRunning)
            self->queryCompletedWithStatus(query.get(), kKRXDataQueryStatusFinished);
        if (handler) handler();
    });
    _KRXLog(5, "HALVERN", "query of type %d", int(query->queryType()));
    switch (query->queryType()) {
    case kKRXDataQueryTypeItems: _handleItemsQueryWithContext(root); return;
    case kKRXDataQueryTypeCollections: _handleCollectionsQueryWithContext(root); return;
    case kQueryTypeDelete: _handleDeleteQueryWithContext(root); return;
    case kQueryTypeUpdate: _handleUpdateQueryWithContext(root); return;
    case kQueryTypeArtwork: _handleArtworkQueryWithContext(root); return;
    // A type without a handler still has to complete its context, or the caller would wait for an
    // answer that doesn't come.
    default: fail(root); return;
    }
}

// The status is set before the completion on purpose: the root's completion would otherwise find
// the query still running and mark it finished. When the context belongs to a step, completing it
// also moves the chain on.
void KRXHalvernDataClient::fail(const Context& context) {
    queryCompletedWithStatus(context->query().get(), kKRXDataQueryStatusFailed);
    context->performCompletion();
}

// Runs the step at `index` with a subcontext whose completion calls this method for index + 1.
// With three steps the calls go 0, 1, 2, and the call with 3 completes the context that was passed
// in. A step must therefore complete its subcontext on every path, or the chain stops there.
void KRXHalvernDataClient::runSteps(const Context& context, std::shared_ptr<std::vector<Step>> steps, size_t index) {
    if (index >= steps->size()) {
        context->performCompletion();
        return;
    }
    pf::Ref<KRXHalvernDataClient> self(this);
    Context sub = context->subcontextWithCompletionHandler(
        [self, context, steps, index] { self->runSteps(context, steps, index + 1); });
    // Once the query is no longer valid, the remaining steps are skipped but their subcontexts are
    // still completed, so the chain runs to its end and the outer completion is reached.
    if (!sub->isQueryStillValid()) {
        sub->performCompletion();
        return;
    }
    (*steps)[index](sub);
}

// Queues work on a service's access object. The template argument must be the class that the
// synchronizer really holds, or a base of it, since the cast is unchecked. The work takes over the
// duty to complete the context.
template <typename AccessObjectType>
void KRXHalvernDataClient::onService(const pf::Ref<KRXHalvernAOSynchronizer>& synchronizer, const Context& context,
                                     std::function<void(AccessObjectType*)> work) {
    // A null synchronizer isn't an error here. Steps pass null on purpose when they don't apply to
    // the query, and the chain simply goes on.
    if (!synchronizer) {
        context->performCompletion();
        return;
    }
    pf::Ref<KRXHalvernDataClient> self(this);
    synchronizer->queueOperation(
        [work, context](KRXHalvernAccessObject* accessObject) {
            // The query may have become invalid while the operation waited in the queue, so it is
            // tested again just before the access object is used.
            if (!context->isQueryStillValid()) {
                context->performCompletion();
                return;
            }
            work(static_cast<AccessObjectType*>(accessObject));
        },
        [self, context] { self->fail(context); });
}

// Collections.

void KRXHalvernDataClient::_handleCollectionsQueryWithContext(const Context& context) {
    const KRXDataQuery& query = *context->query();
    std::string collectionID = stringFilter(query, kKRXDataPropertyID, false);
    std::string type;
    // An ID filter takes precedence: when one is present, the type stays empty and the steps
    // select by ID alone.
    if (!hasFilter(query, kKRXDataPropertyID, false)) type = stringFilter(query, kKRXDataPropertyFotorillCollectionType, false);
    std::vector<std::string> properties = query.properties();
    // Building an item for every photo is costly, so the collections carry their items only when
    // the query asks for that property.
    bool includeItems = std::find(properties.begin(), properties.end(), kKRXDataPropertyCollectionMediaItems) != properties.end();
    auto gathered = std::make_shared<Gathered>();
    pf::Ref<KRXHalvernDataClient> self(this);
    // The order of the steps is the order of the results when no grouping is asked for: personal
    // stream, recent updates, then shared albums.
    auto steps = std::make_shared<std::vector<Step>>(std::vector<Step>{
        [=](const Context& c) { self->_collectMyFotorill(collectionID, type, includeItems, gathered, c); },
        [=](const Context& c) { self->_collectRecentUpdatesStream(collectionID, type, includeItems, gathered, c); },
        [=](const Context& c) { self->_collectSharedFotorills(collectionID, type, includeItems, gathered, c); },
    });
    // This context sits between the steps and the root, so that the results are stored on the
    // query before the root's completion marks it finished.
    Context finish = context->subcontextWithCompletionHandler([context, gathered] {
        KRXDataQuery& query = *context->query();
        std::string grouping = query.groupingProperty();
        if (!grouping.empty()) {
            bool ascending = query.groupingDirection() == 1;
            auto key = [&](const pf::Value& v) {
                pf::Ref<KRXDataObject> object = v.objectValueAs<KRXDataObject>();
                return object ? object->valueForProperty(grouping) : pf::Value();
            };
            // Descending order swaps the arguments and doesn't reverse the result. Collections
            // with equal keys thus keep the order in which they were gathered in both directions.
            std::stable_sort(gathered->results.begin(), gathered->results.end(),
                             [&](const pf::Value& a, const pf::Value& b) {
                                 return ascending ? valueLess(key(a), key(b)) : valueLess(key(b), key(a));
                             });
        }
        query.setResults(pf::Value(gathered->results));
        context->performCompletion();
    });
    runSteps(finish, steps, 0);
}

// Adds at most one collection, the personal stream. The collection and its items are built inside
// the queued operation, where the access object is available.
void KRXHalvernDataClient::_collectMyFotorill(const std::string& collectionID, const std::string& type, bool includeItems,
                                              const std::shared_ptr<Gathered>& gathered, const Context& context) {
    // Without an ID or a type, everything is wanted. Otherwise the personal stream must be named
    // by its ID or by the legacy type; if it isn't, the null synchronizer below makes the step
    // complete without adding anything.
    bool wanted = (collectionID.empty() && type.empty()) || collectionID == personalStreamID() ||
                  type == kKRXDataPropertyFotorillLegacyCollectionType;
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = wanted ? myZFAOSynchronizer() : nullptr;
    pf::Ref<KRXHalvernDataClient> self(this);
    onService<KRXHalvernMyZFAccessObject>(synchronizer, context, [=](KRXHalvernMyZFAccessObject* accessObject) {
        pf::Ref<KRXHalvernMyFotorill> collection =
            KRXHalvernMyFotorill::collectionWithDataClientAccessObject(self, accessObject);
        collection->setObjectForKey(accessObject->imageManager(), kKRXDataPropertyImageManager);
        const auto& assets = accessObject->assets();
        // The last asset in the access object's order stands for the collection. An empty stream
        // gets no primary item, and an artwork query for it then fails.
        if (!assets.empty())
            collection->setObjectForKey(self->_myFotorillItemForAsset(assets.back(), accessObject),
                                        kKRXDataPropertyCollectionPrimaryItem);
        if (includeItems) {
            pf::Value items = pf::Value::array();
            for (const auto& asset : assets) items.append(self->_myFotorillItemForAsset(asset, accessObject));
            collection->setObjectForKey(items, kKRXDataPropertyCollectionMediaItems);
        }
        gathered->results.push_back(collection);
        context->performCompletion();
    });
}

// Builds one collection out of all the shared albums. It uses the shared service's access object,
// so it is absent when shared albums are switched off, even if the personal stream is on.
void KRXHalvernDataClient::_collectRecentUpdatesStream(const std::string& collectionID, const std::string& type,
                                                       bool includeItems, const std::shared_ptr<Gathered>& gathered,
                                                       const Context& context) {
    bool wanted = (collectionID.empty() && type.empty()) || collectionID == recentUpdatesID() ||
                  type == kKRXDataPropertyFotorillRecentsCollectionType;
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = wanted ? sharedZFAOSynchronizer() : nullptr;
    pf::Ref<KRXHalvernDataClient> self(this);
    onService<KRXHalvernSharedZFAccessObject>(synchronizer, context, [=](KRXHalvernSharedZFAccessObject* accessObject) {
        pf::Ref<KRXHalvernRecentUpdatesStream> collection =
            KRXHalvernRecentUpdatesStream::collectionWithDataClientAccessObject(self, accessObject);
        // Added before the items are ready. The collection is shared by reference and filled in
        // below, and the step isn't complete until that is done.
        gathered->results.push_back(collection);
        auto items = std::make_shared<pf::Value::Array>();
        pf::Ref<KRXDataItem> primary;
        pf::Value primaryDate;
        for (const auto& album : accessObject->albums()) {
            // Leaving the loop early still leads to the completion below, so an invalid query ends
            // in the normal way.
            if (!context->isQueryStillValid()) break;
            if (auto latest = accessObject->latestAssetForAlbumID(album->GUID)) {
                pf::Ref<KRXDataItem> item = self->_sharedFotorillItemForAssetInAlbum(latest, album, accessObject);
                pf::Value date = item->valueForProperty(kKRXDataPropertyFotorillBatchCreationDate);
                // Keeps the item with the latest batch date. With dates 3, 7 and 7 the second
                // album's item wins, because an equal date doesn't replace the one already held.
                if (!primary || valueLess(primaryDate, date)) {
                    primary = item;
                    primaryDate = date;
                }
            }
            if (includeItems)
                for (const auto& asset : accessObject->assetsForAlbumID(album->GUID))
                    items->push_back(self->_sharedFotorillItemForAssetInAlbum(asset, album, accessObject));
        }
        // Sorting a merged list can take long, so it leaves the synchronizer's operation. The
        // block captures the finished items and not the accessObject pointer, which belongs to the
        // operation.
        pf::DispatchQueue::global()->async([collection, items, primary, context] {
            sortByDateCreated(*items);
            if (primary) collection->setObjectForKey(primary, kKRXDataPropertyCollectionPrimaryItem);
            collection->setObjectForKey(pf::Value(*items), kKRXDataPropertyCollectionMediaItems);
            context->performCompletion();
        });
    });
}

// Has no test for being wanted: an ID that belongs to one of the other collections finds no album
// here and adds nothing.
void KRXHalvernDataClient::_collectSharedFotorills(const std::string& collectionID, const std::string& type,
                                                   bool includeItems, const std::shared_ptr<Gathered>& gathered,
                                                   const Context& context) {
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = sharedZFAOSynchronizer();
    pf::Ref<KRXHalvernDataClient> self(this);
    onService<KRXHalvernSharedZFAccessObject>(synchronizer, context, [=](KRXHalvernSharedZFAccessObject* accessObject) {
        std::vector<pf::Ref<pf::CloudAlbum>> albums;
        // With an ID at most one album is looked up. Otherwise all albums are gone through, and a
        // type filter keeps those whose computed collection type equals it.
        if (!collectionID.empty()) {
            if (auto album = accessObject->albumForAlbumID(collectionID)) albums.push_back(album);
        } else {
            for (const auto& album : accessObject->albums())
                if (type.empty() || KRXHalvernSharedFotorill::collectionTypeForAlbum(album.get()) == pf::Value(type))
                    albums.push_back(album);
        }
        for (const auto& album : albums) {
            pf::Ref<KRXHalvernSharedFotorill> collection =
                KRXHalvernSharedFotorill::collectionWithDataClientAlbumAccessObject(self, album, accessObject);
            // The primary item is set apart from the item list, so a query that doesn't ask for
            // the items still gets something to draw artwork from.
            if (auto latest = accessObject->latestAssetForAlbumID(album->GUID))
                collection->setObjectForKey(self->_sharedFotorillItemForAssetInAlbum(latest, album, accessObject),
                                            kKRXDataPropertyCollectionPrimaryItem);
            if (includeItems) {
                pf::Value items = pf::Value::array();
                for (const auto& asset : accessObject->assetsForAlbumID(album->GUID))
                    items.append(self->_sharedFotorillItemForAssetInAlbum(asset, album, accessObject));
                collection->setObjectForKey(items, kKRXDataPropertyCollectionMediaItems);
            }
            gathered->results.push_back(collection);
        }
        context->performCompletion();
    });
}

// Items.

void KRXHalvernDataClient::_handleItemsQueryWithContext(const Context& context) {
    const KRXDataQuery& query = *context->query();
    // Items are listed for one named collection. Without an ID filter the query fails; it doesn't
    // return the items of all collections.
    if (!hasFilter(query, kKRXDataPropertyID, true)) {
        fail(context);
        return;
    }
    std::string collectionID = stringFilter(query, kKRXDataPropertyID, true);
    const KRXDataQueryFilter* typeFilter = findFilter(query.dataQueryFilters(), kKRXDataPropertyMediaType, true, isDataType);
    // Null means that no media type was asked for, and the steps then let every item through.
    pf::Ref<KRXDataType> mediaType = typeFilter ? typeFilter->value().objectValueAs<KRXDataType>() : nullptr;
    KRXDataQueryRange range = query.range();
    auto gathered = std::make_shared<Gathered>();
    pf::Ref<KRXHalvernDataClient> self(this);
    // Each step compares the ID with its own kind of collection. An ID that none of them knows
    // gives an empty result with the finished status, not a failure.
    auto steps = std::make_shared<std::vector<Step>>(std::vector<Step>{
        [=](const Context& c) { self->_collectMyFotorillItems(collectionID, range, gathered, c); },
        [=](const Context& c) { self->_collectRecentUpdatesItems(collectionID, mediaType, range, gathered, c); },
        [=](const Context& c) { self->_collectSharedFotorillItems(collectionID, mediaType, range, gathered, c); },
    });
    // The results are set once, after all the steps, even when the array is empty.
    Context finish = context->subcontextWithCompletionHandler([context, gathered] {
        context->query()->setResults(pf::Value(gathered->results));
        context->performCompletion();
    });
    runSteps(finish, steps, 0);
}

// Contributes only when the ID is the current account's personal stream. Items keep the access
// object's order and aren't sorted by date.
void KRXHalvernDataClient::_collectMyFotorillItems(const std::string& collectionID, KRXDataQueryRange range,
                                                   const std::shared_ptr<Gathered>& gathered, const Context& context) {
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = collectionID == personalStreamID() ? myZFAOSynchronizer() : nullptr;
    pf::Ref<KRXHalvernDataClient> self(this);
    onService<KRXHalvernMyZFAccessObject>(synchronizer, context, [=](KRXHalvernMyZFAccessObject* accessObject) {
        pf::Value::Array items;
        for (const auto& asset : accessObject->assets()) items.push_back(self->_myFotorillItemForAsset(asset, accessObject));
        // The range is cut from this collection's own items before they join the shared results,
        // so what other steps have gathered doesn't shift its positions.
        applyRange(items, range);
        gathered->results.insert(gathered->results.end(), items.begin(), items.end());
        context->performCompletion();
    });
}

// The range refers to positions in the date order across all albums. Every photo therefore has to
// be collected and sorted before the slice can be taken.
void KRXHalvernDataClient::_collectRecentUpdatesItems(const std::string& collectionID,
                                                      const pf::Ref<KRXDataType>& mediaType, KRXDataQueryRange range,
                                                      const std::shared_ptr<Gathered>& gathered, const Context& context) {
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = collectionID == recentUpdatesID() ? sharedZFAOSynchronizer() : nullptr;
    pf::Ref<KRXHalvernDataClient> self(this);
    onService<KRXHalvernSharedZFAccessObject>(synchronizer, context, [=](KRXHalvernSharedZFAccessObject* accessObject) {
        auto items = std::make_shared<pf::Value::Array>();
        for (const auto& album : accessObject->albums()) {
            if (!context->isQueryStillValid()) break;
            for (const auto& asset : accessObject->assetsForAlbumID(album->GUID))
                items->push_back(self->_sharedFotorillItemForAssetInAlbum(asset, album, accessObject));
        }
        // As in the collection step, sorting and filtering leave the synchronizer's operation.
        // Appending to the shared results from here is sound because the next step waits for the
        // completion below.
        pf::DispatchQueue::global()->async([items, mediaType, range, gathered, context] {
            sortByDateCreated(*items);
            applyRange(*items, range);
            // The media type is tested after the range has been applied. With a range of 10 items
            // of which 4 have the wanted type, 4 are returned and not 10.
            for (const auto& item : *items)
                if (!mediaType || hasMediaType(item, mediaType)) gathered->results.push_back(item);
            context->performCompletion();
        });
    });
}

// Unlike the other two steps, this one cuts the range from the assets themselves, so it builds
// items only for the part that was asked for.
void KRXHalvernDataClient::_collectSharedFotorillItems(const std::string& collectionID,
                                                       const pf::Ref<KRXDataType>& mediaType, KRXDataQueryRange range,
                                                       const std::shared_ptr<Gathered>& gathered, const Context& context) {
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = sharedZFAOSynchronizer();
    pf::Ref<KRXHalvernDataClient> self(this);
    onService<KRXHalvernSharedZFAccessObject>(synchronizer, context, [=](KRXHalvernSharedZFAccessObject* accessObject) {
        pf::Ref<pf::CloudAlbum> album = accessObject->albumForAlbumID(collectionID);
        if (album) {
            std::vector<pf::Ref<pf::CloudAlbumAssetCollection>> assets = accessObject->assetsForAlbumID(collectionID);
            // Clamps both ends to the album. With 12 assets, location 10 and length 5 give items
            // 10 and 11, location 20 gives none, and length 0 runs from the location to the end.
            // applyRange differs: it returns everything when the range doesn't fit.
            size_t first = std::min<size_t>(range.location, assets.size());
            size_t end = range.length ? std::min<size_t>(first + range.length, assets.size()) : assets.size();
            for (size_t i = first; i < end; ++i) {
                pf::Value item = pf::Value(self->_sharedFotorillItemForAssetInAlbum(assets[i], album, accessObject));
                // The media type is read from the built item, so items of other types inside the
                // range are made and then dropped.
                if (!mediaType || hasMediaType(item, mediaType)) gathered->results.push_back(item);
            }
        }
        context->performCompletion();
    });
}

pf::Ref<KRXDataItem> KRXHalvernDataClient::_myFotorillItemForAsset(const pf::Ref<KRXHalvernMyZFAsset>& asset,
                                                                   KRXHalvernMyZFAccessObject* accessObject) {
    auto item = pf::make<KRXHalvernMyFotorillItem>(pf::Ref<KRXDataClient>(this), asset);
    // The parent's ID comes from the access object's own account and not from personalStreamID(),
    // which reads the current account and could already belong to another one during a change.
    item->setObjectForKey(KRXHalvernMyFotorill::idForZeltoAccount(accessObject->zeltoAccount().get()),
                          kKRXDataPropertyParentContainerID);
    item->setObjectForKey(accessObject->imageManager(), kKRXDataPropertyImageManager);
    return item;
}

// Builds the item for a shared photo and adds what depends on the album around it. A null album is
// accepted: the name is then empty and only the user's own photo can be deleted.
pf::Ref<KRXDataItem> KRXHalvernDataClient::_sharedFotorillItemForAssetInAlbum(
    const pf::Ref<pf::CloudAlbumAssetCollection>& asset, const pf::Ref<pf::CloudAlbum>& album,
    KRXHalvernSharedZFAccessObject* accessObject) {
    pf::Ref<KRXHalvernSharedFotorillItem> item =
        KRXHalvernSharedFotorillItem::itemWithDataClientAssetAccessObject(pf::Ref<KRXDataClient>(this), asset, accessObject);
    if (!item) return nullptr;
    // State 0 is treated as the user's own album. The user may delete any photo there, and their
    // own photos in albums of others, but not other people's photos in such albums. The delete
    // query reads this flag back from the item.
    bool ownAlbum = album && album->relationshipState == 0;
    item->setObjectForKey(ownAlbum || asset->isMine, kKRXDataPropertyCanBeDeleted);
    item->setObjectForKey(album ? album->name : std::string(), kKRXDataPropertyCollectionName);
    return item;
}

// Looks up both parts by ID and gives null if either is missing, for example because the photo was
// removed in the meantime. postItemChange then drops its report.
pf::Ref<KRXDataItem> KRXHalvernDataClient::_sharedFotorillItemForAssetIDInAlbumWithAlbumID(
    const std::string& assetID, const std::string& albumID, KRXHalvernSharedZFAccessObject* accessObject) {
    pf::Ref<pf::CloudAlbumAssetCollection> asset = accessObject->assetForAssetID(assetID);
    pf::Ref<pf::CloudAlbum> album = accessObject->albumForAlbumID(albumID);
    if (!asset || !album) return nullptr;
    return _sharedFotorillItemForAssetInAlbum(asset, album, accessObject);
}

// Updates.

void KRXHalvernDataClient::_handleUpdateQueryWithContext(const Context& context) {
    pf::Ref<KRXDataObject> target = queryTarget(*context->query());
    // The personal stream's items and the stream itself can't be updated; the steps below all work
    // on the shared albums' service.
    if (!target || pf::dynamicCast<KRXHalvernMyFotorillItem>(target) || pf::dynamicCast<KRXHalvernMyFotorill>(target)) {
        fail(context);
        return;
    }
    std::string targetID = target->valueForProperty(kKRXDataPropertyID).stringValue();
    pf::Ref<KRXHalvernDataClient> self(this);
    // Every step looks for its own property on the query and does nothing when it is absent. One
    // query can thus change several properties, and one that sets none of them still finishes.
    std::vector<Step> steps;
    if (pf::dynamicCast<KRXDataItem>(target)) {
        steps = {[=](const Context& c) { self->_updateLastAccessedItemForAssetID(targetID, c); },
                 [=](const Context& c) { self->_updateLikedForAssetID(targetID, c); }};
    } else {
        steps = {[=](const Context& c) { self->_updateHasNewContentForCollectionID(targetID, c); },
                 [=](const Context& c) { self->_updateZFCollectionTypeForCollectionID(targetID, c); }};
    }
    runSteps(context, std::make_shared<std::vector<Step>>(std::move(steps)), 0);
}

// The query gives the GUID of the comment last seen, while the access object stores a date, so the
// comment is looked up for its timestamp.
void KRXHalvernDataClient::_updateLastAccessedItemForAssetID(const std::string& assetID, const Context& context) {
    pf::Value value = context->query()->objectForKey(kKRXDataPropertyLastAccessedItem);
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = value.isString() ? sharedZFAOSynchronizer() : nullptr;
    onService<KRXHalvernSharedZFAccessObject>(synchronizer, context, [=](KRXHalvernSharedZFAccessObject* accessObject) {
        // An unknown GUID leaves the stored date as it is, and the step completes as usual.
        for (const auto& comment : accessObject->commentsForAssetID(assetID))
            if (comment->GUID == value.stringValue()) {
                accessObject->setLastViewedCommentDateForAssetID(comment->timestamp, assetID);
                break;
            }
        context->performCompletion();
    });
}

// Likes are stored as comments with isLike set, so liking adds a comment and unliking removes one.
void KRXHalvernDataClient::_updateLikedForAssetID(const std::string& assetID, const Context& context) {
    pf::Value value = context->query()->objectForKey(kKRXDataPropertyLiked);
    // A missing or non-numeric value means that the query doesn't touch the like. The null
    // synchronizer then skips the step, which keeps a missing value from being read as false and
    // removing a like.
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = value.isNumber() ? sharedZFAOSynchronizer() : nullptr;
    bool like = value.boolValue();
    onService<KRXHalvernSharedZFAccessObject>(synchronizer, context, [=](KRXHalvernSharedZFAccessObject* accessObject) {
        std::string personID = accessObject->personID();
        // The user's likes are collected first and removed afterwards, so the comments aren't
        // changed while they are being gone through.
        std::vector<pf::Ref<pf::CloudComment>> ownLikes;
        for (const auto& comment : accessObject->commentsForAssetID(assetID))
            if (isOwnLike(*comment, personID)) ownLikes.push_back(comment);
        // Liking twice adds nothing the second time. Unliking removes every like of the user, so
        // duplicates don't leave one behind.
        if (like && ownLikes.empty()) {
            const pf::Ref<pf::SystemAccount>& account = accessObject->zeltoAccount();
            auto comment = pf::make<pf::CloudComment>();
            comment->isLike = true;
            comment->authorPersonID = personID;
            comment->authorFirstName = account ? account->firstName() : std::string();
            comment->authorLastName = account ? account->lastName() : std::string();
            // Marks the new comment as not having a time of its own.
            comment->hasTimestamp = false;
            accessObject->addCommentForAssetID(comment, assetID);
        } else if (!like) {
            for (const auto& comment : ownLikes) accessObject->removeCommentForCommentID(comment->GUID);
        }
        context->performCompletion();
    });
}

// Marks a collection as seen. It goes through the shared service for an album and for the recent
// updates alike.
void KRXHalvernDataClient::_updateHasNewContentForCollectionID(const std::string& collectionID, const Context& context) {
    pf::Value value = context->query()->objectForKey(kKRXDataPropertyHasNewContent);
    // Only the value false has an effect, as it clears the mark for new content. True, or a
    // missing value, skips the step.
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = value.isNumber() && !value.boolValue() ? sharedZFAOSynchronizer() : nullptr;
    onService<KRXHalvernSharedZFAccessObject>(synchronizer, context, [=](KRXHalvernSharedZFAccessObject* accessObject) {
        // The recent updates have no viewed state of their own, so clearing theirs means marking
        // the albums behind them. With 5 albums of which 2 are unviewed, 2 are marked.
        if (collectionID == KRXHalvernRecentUpdatesStream::idForZeltoAccount(accessObject->zeltoAccount().get())) {
            for (const std::string& albumID : accessObject->albumIDs()) {
                if (!context->isQueryStillValid()) break;
                if (accessObject->isAlbumUnviewedForAlbumID(albumID)) accessObject->setAlbumIsViewedForAlbumID(albumID);
            }
        } else {
            accessObject->setAlbumIsViewedForAlbumID(collectionID);
        }
        context->performCompletion();
    });
}

// Setting an album's collection type is how an invitation is answered or a subscription ended: the
// new type is translated into the matching request.
void KRXHalvernDataClient::_updateZFCollectionTypeForCollectionID(const std::string& collectionID,
                                                                  const Context& context) {
    pf::Value value = context->query()->objectForKey(kKRXDataPropertyFotorillCollectionType);
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = value.isString() ? sharedZFAOSynchronizer() : nullptr;
    std::string type = value.stringValue();
    pf::Ref<KRXHalvernDataClient> self(this);
    onService<KRXHalvernSharedZFAccessObject>(synchronizer, context, [=](KRXHalvernSharedZFAccessObject* accessObject) {
        if (type == kKRXDataPropertyFotorillSubscribedCollectionType) {
            accessObject->acceptInvitationForAlbumIDCompletionHandler(collectionID, [self, context](pf::Ref<pf::Error> error) {
                // The error is stored on the query before the status changes, so whoever reacts to
                // the failure can already read it.
                if (error) {
                    context->query()->setError(error);
                    self->queryCompletedWithStatus(context->query().get(), kKRXDataQueryStatusFailed);
                }
                context->performCompletion();
            });
            // Accepting is asynchronous and its handler completes the context. Falling through
            // would complete it a second time, and before the answer is known.
            return;
        }
        // No outcome is awaited for these two requests, so the step completes as soon as they have
        // been made. Any other type string changes nothing.
        if (type == kKRXDataPropertyFotorillRejectedCollectionType)
            accessObject->rejectInvitationForAlbumID(collectionID);
        else if (type == kKRXDataPropertyFotorillUnsubscribedCollectionType)
            accessObject->unsubsribeFromAlbumForAlbumID(collectionID);
        context->performCompletion();
    });
}

// Deletes: only what the user owns.

void KRXHalvernDataClient::_handleDeleteQueryWithContext(const Context& context) {
    // Each branch that can act queues the removal and returns. Everything else reaches the failure
    // at the end: a missing target, a service that isn't running, an item that mustn't be deleted,
    // or a kind of object not listed here.
    pf::Ref<KRXDataObject> target = queryTarget(*context->query());
    std::string targetID = target ? target->valueForProperty(kKRXDataPropertyID).stringValue() : std::string();
    if (pf::dynamicCast<KRXHalvernMyFotorillItem>(target)) {
        // The synchronizer is tested here because onService would treat null as nothing to do, and
        // the deletion would then count as finished.
        if (pf::Ref<KRXHalvernAOSynchronizer> synchronizer = myZFAOSynchronizer()) {
            onService<KRXHalvernMyZFAccessObject>(synchronizer, context, [=](KRXHalvernMyZFAccessObject* accessObject) {
                accessObject->removeAssetForAssetID(targetID);
                context->performCompletion();
            });
            return;
        }
    } else if (pf::dynamicCast<KRXHalvernSharedFotorillItem>(target)) {
        pf::Ref<KRXHalvernAOSynchronizer> synchronizer = sharedZFAOSynchronizer();
        // Uses the flag that was set when the item was built, so it reflects the album's state at
        // that moment.
        if (synchronizer && target->valueForProperty(kKRXDataPropertyCanBeDeleted).boolValue()) {
            onService<KRXHalvernSharedZFAccessObject>(synchronizer, context, [=](KRXHalvernSharedZFAccessObject* accessObject) {
                accessObject->removeAssetForAssetID(targetID);
                context->performCompletion();
            });
            return;
        }
    } else if (auto album = pf::dynamicCast<KRXHalvernSharedFotorill>(target)) {
        pf::Ref<KRXHalvernAOSynchronizer> synchronizer = sharedZFAOSynchronizer();
        // Whole albums are removed only when they are the user's own. An album with another
        // relationship state fails here; leaving one goes through the update query's unsubscribed
        // type.
        if (synchronizer && album->album() && album->album()->relationshipState == 0) {
            onService<KRXHalvernSharedZFAccessObject>(synchronizer, context, [=](KRXHalvernSharedZFAccessObject* accessObject) {
                accessObject->removeAlbumForAlbumID(targetID);
                context->performCompletion();
            });
            return;
        }
    }
    fail(context);
}

// Artwork.

void KRXHalvernDataClient::_handleArtworkQueryWithContext(const Context& context) {
    pf::Ref<KRXDataObject> target = queryTarget(*context->query());
    // A collection has no picture of its own, so its primary item stands in for it. A collection
    // without one ends in the failure below.
    if (target && !pf::dynamicCast<KRXDataItem>(target))
        target = target->valueForProperty(kKRXDataPropertyCollectionPrimaryItem).objectValueAs<KRXDataObject>();
    pf::Ref<KRXDataItem> item = pf::dynamicCast<KRXDataItem>(target);
    if (!item) {
        fail(context);
        return;
    }
    // The item's class tells which service has its picture: personal stream items are asked for
    // there, and all others from the shared albums.
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer =
        pf::dynamicCast<KRXHalvernMyFotorillItem>(item) ? myZFAOSynchronizer() : sharedZFAOSynchronizer();
    // Fails outright, since onService would otherwise let the query finish without an image.
    if (!synchronizer) {
        fail(context);
        return;
    }
    std::string assetID = item->valueForProperty(kKRXDataPropertyID).stringValue();
    pf::Ref<KRXHalvernDataClient> self(this);
    // The base class is enough as the template argument, because fetching an image by asset ID
    // works in the same way for both services.
    onService<KRXHalvernAccessObject>(synchronizer, context, [=](KRXHalvernAccessObject* accessObject) {
        accessObject->fetchImageForAssetIDCompletionHandler(assetID, [self, context](pf::Ref<KRXImage> image) {
            // The image is returned as an array of one, like other results. Without an image the
            // query is marked failed, and the context is completed in either case.
            if (image)
                context->query()->setResults(pf::Value::array({pf::Value(image)}));
            else
                self->queryCompletedWithStatus(context->query().get(), kKRXDataQueryStatusFailed);
            context->performCompletion();
        });
    });
}

// Playback URLs.

void KRXHalvernDataClient::resolveMediaURLForItemCompletionHandler(const pf::Ref<KRXDataItem>& item,
                                                                   MediaURLHandler handler) {
    // Wraps the handler so that the paths below needn't test whether one was given.
    auto answer = [handler](std::optional<std::string> url, pf::Ref<pf::Error> error) {
        if (handler) handler(std::move(url), std::move(error));
    };
    // The answers up to the queueing below are given before this method returns; later ones come
    // through the synchronizer. Callers must cope with both.
    if (status() != kKRXDataClientStatusConnected) {
        answer(std::nullopt, errorWithGXError(kNotConnectedError));
        return;
    }
    pf::Ref<KRXHalvernSharedFotorillItem> video = pf::dynamicCast<KRXHalvernSharedFotorillItem>(item);
    // An item that isn't from a shared album gets neither a URL nor an error: there is nothing to
    // resolve, but nothing has failed either.
    if (!video) {
        answer(std::nullopt, nullptr);
        return;
    }
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = sharedZFAOSynchronizer();
    if (!synchronizer) {
        answer(std::nullopt, errorWithGXError(kNotConnectedError));
        return;
    }
    synchronizer->queueOperation(
        [video, synchronizer, answer](KRXHalvernAccessObject* accessObject) {
            video->resolveMediaURLWithAccessObjectCompletionHandler(
                static_cast<KRXHalvernSharedZFAccessObject*>(accessObject),
                [synchronizer, answer](std::optional<std::string> url, pf::Ref<pf::Error> error) {
                    // The captured synchronizer stays alive until the URL has been resolved, which
                    // may be long after the operation has ended, and the answer is then posted
                    // through it.
                    synchronizer->queuePostOperation([answer, url, error] { answer(url, error); });
                });
        },
        [synchronizer, answer] {
            // Runs in place of the operation when that can't be carried out, so the handler still
            // gets an answer, by the same route as a successful one.
            synchronizer->queuePostOperation([answer] { answer(std::nullopt, errorWithGXError(kNotConnectedError)); });
        });
}

// The access objects' reports: one data-update notification each, posted on the main thread.

namespace {

// An empty list gives an empty array, not null.
pf::Value idArray(const std::vector<std::string>& ids) {
    pf::Value array = pf::Value::array();
    for (const std::string& id : ids) array.append(id);
    return array;
}

// Builds the list of changed property names that goes into an update record.
pf::Value properties(std::initializer_list<const char*> names) {
    pf::Value array = pf::Value::array();
    for (const char* name : names) array.append(name);
    return array;
}

}  // namespace

void KRXHalvernDataClient::postDataInfo(KRXHalvernAccessObject* accessObject, pf::Value changed, pf::Value added,
                                        pf::Value deleted) {
    pf::Value dataInfo = pf::Value::dictionary();
    // Null leaves a section out, while an empty dictionary is kept and says that something changed
    // without naming it. The method that reports added albums depends on this difference.
    if (!changed.isNull()) dataInfo.setObjectForKey(std::move(changed), kKRXDataPropertyDataClientDataUpdateDataChanged);
    if (!added.isNull()) dataInfo.setObjectForKey(std::move(added), kKRXDataPropertyDataClientDataUpdateDataAdded);
    if (!deleted.isNull()) dataInfo.setObjectForKey(std::move(deleted), kKRXDataPropertyDataClientDataUpdateDataDeleted);
    pf::Ref<KRXHalvernDataClient> self(this);
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = accessObject ? accessObject->synchronizer() : nullptr;
    // The block holds a strong reference to the client and its own copy of the data, since it can
    // run after the reporting call has returned.
    auto post = [self, dataInfo] { self->postDataUpdate(dataInfo); };
    // Posting through the synchronizer is preferred; an access object without one falls back to
    // the main thread directly.
    if (synchronizer)
        synchronizer->queuePostOperation(post);
    else
        KRXPerformBlockOnMainThread(post);
}

// Used to drop reports that arrive while the services are being set up or after the client has
// disconnected.
bool KRXHalvernDataClient::isConnected() const { return status() == kKRXDataClientStatusConnected; }

// Names the whole stream and its items property, not single photos, so receivers have to query the
// items again.
void KRXHalvernDataClient::assetsDidChangeForMyZFAccessObject(KRXHalvernMyZFAccessObject* accessObject) {
    if (!isConnected() || !accessObject) return;
    postDataInfo(accessObject,
                 pf::Value::dictionary({{kKRXDataPropertyID, KRXHalvernMyFotorill::idForZeltoAccount(accessObject->zeltoAccount().get())},
                                        {kKRXDataPropertyDataClientDataUpdateChangedProperties,
                                         properties({kKRXDataPropertyCollectionMediaItems})}}));
}

// The recent updates' items changed along with an album.
pf::Value KRXHalvernDataClient::recentUpdatesChange(AccessObject* accessObject) {
    // Only the items are named as changed; the collection's ID is taken from the reporting access
    // object's account.
    return pf::Value::dictionary(
        {{kKRXDataPropertyID, KRXHalvernRecentUpdatesStream::idForZeltoAccount(accessObject->zeltoAccount().get())},
         {kKRXDataPropertyDataClientDataUpdateChangedProperties, properties({kKRXDataPropertyCollectionMediaItems})}});
}

// An album's record: its id, or its photos' parent, with the recent updates derived from it.
pf::Value KRXHalvernDataClient::albumRecord(AccessObject* accessObject, const char* idKey, const std::string& albumID) {
    // With kKRXDataPropertyID the record is about the album itself, with
    // kKRXDataPropertyParentContainerID about photos inside it. Callers add what changed to the
    // dictionary they get back.
    return pf::Value::dictionary(
        {{idKey, albumID},
         {kKRXDataPropertyDerivedIDs,
          pf::Value::array({KRXHalvernRecentUpdatesStream::idForZeltoAccount(accessObject->zeltoAccount().get())})}});
}

// When `viewable` is set, the new albums also bring photos into the recent updates, so that
// collection is reported as changed in the same update.
void KRXHalvernDataClient::sharedZFAccessObjectAlbumsDidAddByAlsoAddingViewableAlbums(AccessObject* accessObject,
                                                                                     bool viewable) {
    if (!isConnected() || !accessObject) return;
    // The empty dictionary says that albums were added without saying which.
    postDataInfo(accessObject, viewable ? recentUpdatesChange(accessObject) : pf::Value(), pf::Value::dictionary());
}

// Removed albums can't be looked up any more, so their IDs are sent along. As with additions, the
// recent updates change only if a removed album was viewable.
void KRXHalvernDataClient::sharedZFAccessObjectAlbumsDidRemoveForAlbumIDsByAlsoRemovingViewableAlbums(
    AccessObject* accessObject, const std::vector<std::string>& albumIDs, bool viewable) {
    if (!isConnected() || !accessObject) return;
    postDataInfo(accessObject, viewable ? recentUpdatesChange(accessObject) : pf::Value(), pf::Value(),
                 pf::Value::dictionary({{kKRXDataPropertyIDs, idArray(albumIDs)}}));
}

// No list of changed properties is given, so the record says only that something about this album
// is different.
void KRXHalvernDataClient::sharedZFAccessObjectAlbumMetadataDidChangeForAlbumID(AccessObject* accessObject,
                                                                               const std::string& albumID) {
    if (!isConnected() || !accessObject) return;
    postDataInfo(accessObject, pf::Value::dictionary({{kKRXDataPropertyID, albumID}}));
}

void KRXHalvernDataClient::sharedZFAccessObjectSubsribersDidChangeForAlbumIDSubscriptionStatusDidChange(
    AccessObject* accessObject, const std::string& albumID, bool subscriptionStatusDidChange) {
    // A changed subscription decides whether the album's photos are shown, so it is reported as an
    // album addition that also affects the recent updates. The method called makes its own
    // connection test.
    if (subscriptionStatusDidChange) {
        sharedZFAccessObjectAlbumsDidAddByAlsoAddingViewableAlbums(accessObject, true);
        return;
    }
    if (!isConnected() || !accessObject) return;
    postDataInfo(accessObject, pf::Value::dictionary({{kKRXDataPropertyID, albumID},
                                                      {kKRXDataPropertyDataClientDataUpdateChangedProperties,
                                                       properties({kKRXDataPropertyFotorillSubscribers})}}));
}

// The recent updates are listed as derived, because whether they have new content follows from the
// albums behind them.
void KRXHalvernDataClient::sharedZFAccessObjectIsAlbumUnviewedDidChangeForAlbumID(AccessObject* accessObject,
                                                                                 const std::string& albumID) {
    if (!isConnected() || !accessObject) return;
    pf::Value changed = albumRecord(accessObject, kKRXDataPropertyID, albumID);
    changed.setObjectForKey(properties({kKRXDataPropertyHasNewContent}), kKRXDataPropertyDataClientDataUpdateChangedProperties);
    postDataInfo(accessObject, changed);
}

// Shared by the reports of added and removed photos, since both leave the album with a different
// set of items.
pf::Value KRXHalvernDataClient::albumItemsChange(AccessObject* accessObject, const std::string& albumID) {
    pf::Value changed = albumRecord(accessObject, kKRXDataPropertyID, albumID);
    changed.setObjectForKey(properties({kKRXDataPropertyCollectionMediaItems}),
                            kKRXDataPropertyDataClientDataUpdateChangedProperties);
    return changed;
}

// Sends two records in one update: the album whose items changed, and an added record that names
// only the parent album and no photo IDs.
void KRXHalvernDataClient::sharedZFAccessObjectAssetsDidAddForAlbumID(AccessObject* accessObject,
                                                                     const std::string& albumID) {
    if (!isConnected() || !accessObject) return;
    postDataInfo(accessObject, albumItemsChange(accessObject, albumID),
                 albumRecord(accessObject, kKRXDataPropertyParentContainerID, albumID));
}

// Removing photos p1 and p2 from album A gives a changed record for A with its items property, and
// a deleted record with A as the parent and p1 and p2 as the IDs.
void KRXHalvernDataClient::sharedZFAccessObjectAssetsDidRemoveForAssetIDsAlbumID(AccessObject* accessObject,
                                                                                const std::vector<std::string>& assetIDs,
                                                                                const std::string& albumID) {
    if (!isConnected() || !accessObject) return;
    pf::Value deleted = albumRecord(accessObject, kKRXDataPropertyParentContainerID, albumID);
    deleted.setObjectForKey(idArray(assetIDs), kKRXDataPropertyIDs);
    postDataInfo(accessObject, albumItemsChange(accessObject, albumID), pf::Value(), deleted);
}

// Common path for reports about a single photo. It reads the access object directly without
// queueing an operation, so call it only from within that object's own reports.
void KRXHalvernDataClient::postItemChange(AccessObject* accessObject, const std::string& assetID,
                                          const std::string& albumID, pf::Value changedProperties) {
    if (!isConnected() || !accessObject) return;
    pf::Ref<KRXDataItem> item = _sharedFotorillItemForAssetIDInAlbumWithAlbumID(assetID, albumID, accessObject);
    // The photo or its album may be gone by now, and there is then nothing to describe.
    if (!item) return;
    pf::Value changed = albumRecord(accessObject, kKRXDataPropertyParentContainerID, albumID);
    changed.setObjectForKey(assetID, kKRXDataPropertyID);
    changed.setObjectForKey(std::move(changedProperties), kKRXDataPropertyDataClientDataUpdateChangedProperties);
    // A newly built item travels with the update, so receivers can take the current values from it
    // without running another query.
    changed.setObjectForKey(item, kKRXDataPropertyDataItem);
    postDataInfo(accessObject, changed);
}

// A like is stored as a comment, so a change of likes also touches the comments and their count.
// The description is listed only when the likes stayed the same.
void KRXHalvernDataClient::sharedZFAccessObjectCommentsDidChangeForAssetIDAlbumIDLikeStatusDidChange(
    AccessObject* accessObject, const std::string& assetID, const std::string& albumID, bool likeStatusDidChange) {
    postItemChange(accessObject, assetID, albumID,
                   likeStatusDidChange ? properties({kKRXDataPropertyComments, kKRXDataPropertyTotalCommentCount,
                                                     kKRXDataPropertyLikesCount, kKRXDataPropertyLiked,
                                                     kKRXDataPropertyUsersWhoLikeThisItem})
                                       : properties({kKRXDataPropertyComments, kKRXDataPropertyTotalCommentCount,
                                                     kKRXDataPropertyDescription}));
}

// Reports the new-content property alone; the album is named as the parent and the recent updates
// as derived from it.
void KRXHalvernDataClient::sharedZFAccessObjectIsAssetUnviewedDidChangeForAssetIDAlbumID(AccessObject* accessObject,
                                                                                        const std::string& assetID,
                                                                                        const std::string& albumID) {
    postItemChange(accessObject, assetID, albumID, properties({kKRXDataPropertyHasNewContent}));
}
