/*
 * Fetches the message list, filters it and hands the messages to a delegate one at a time.
 * Triggers such as a loaded URL bag, a push or a start become events of a state machine, whose
 * handlers queue the real work on a serial queue. There a fetch leads to _processMessages(), then
 * _dispatchNextMessage() loads the pictures of one message, and _deliverBuiltMessage() passes it
 * to the delegate on the main thread. The next message follows only when the user has seen this
 * one or it was skipped. A generation number makes callbacks from an earlier list fall away.
 */
#include "system/messages/KRXMessageService.h"

// The delivery machine. Every handler only queues work on the work queue and answers the next
// state at once:
//
//   Paused ──FetchNotification──▶ FetchOnStart ──Start──▶ Fetching ◀──FetchNotification── (Fetching,
//     │ ▲                              ▲                   │   │        Dispatching, Waiting…)
//   Start Pause                      Pause           Failed  ReceivedMessage
//     ▼ │                              │                   ▼   ▼
//   WaitingForFetchNotification ◀──────┼────Failed / DispatchComplete── Dispatching
//                                      └──── (Fetching, Dispatching)
//
// Any other pair leaves the state as it is. A fetch that finds no list URL offers the what's-new
// URL base, if there is an unseen one, and posts "Failed", so the machine never waits in
// "Fetching" for an event that may not come.

#include "channels/screens/GXURLImageProxyHelper.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXURLDocument.h"
#include "platform/base/Date.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLMRSPushNotificationRegistrar.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "platform/services/KRXStoreURLBag.h"
#include "radio/service/PFDeviceInterface.h"
#include "system/messages/KRXMessage.h"
#include "system/messages/KRXMessagesDB.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <map>

namespace {

// States and events are known to the machine by these names, and currentState() returns the same
// text, so the names are compared by content.
constexpr const char* kPaused = "Paused";
constexpr const char* kFetchOnStart = "FetchOnStart";
constexpr const char* kWaiting = "WaitingForFetchNotification";
constexpr const char* kFetching = "Fetching";
constexpr const char* kDispatching = "Dispatching";

constexpr const char* kStart = "Start";
constexpr const char* kPause = "Pause";
constexpr const char* kFetchNotification = "FetchNotification";
constexpr const char* kReceivedMessage = "ReceivedMessage";
constexpr const char* kFailed = "Failed";
constexpr const char* kDispatchComplete = "DispatchComplete";

// A message list is a few announcements; anything larger is not one.
constexpr size_t kMaximumListBytes = 1024 * 1024;
// A picture that never answers fails its message after this long.
constexpr double kImageLoadTimeout = 60.0;
constexpr double kFetchTimeout = 60.0;

// A value of the wrong type counts as missing, so a malformed field in the server's data is
// treated like an absent one.
std::optional<std::string> stringOf(const pf::Value& value) {
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

// Needs a web scheme and a host: a file URL fails on its scheme and a bare "a.png" has neither.
bool isWebURL(const std::string& text) {
    pf::URL url = pf::URL::URLWithString(text);
    return !url.isNull() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().empty();
}

}  // namespace

// Made once and never destroyed, so the observers registered by the constructor stay in place
// until the process ends.
pf::Ref<KRXMessageService> KRXMessageService::sharedInstance() {
    static pf::Ref<KRXMessageService>& service = [] () -> pf::Ref<KRXMessageService>& {
        auto& made = pf::neverDestroyed(pf::make<KRXMessageService>(KRXMessagesDB::sharedDB()));
        // A bag that loaded before the service was made counts as a load: a fetch is due.
        if (KRXStoreURLBag::sharedInstance()->isValid()) made->_receivedMessageCheckTrigger();
        return made;
    }();
    return service;
}

KRXMessageService::KRXMessageService(pf::Ref<KRXMessagesDB> seenMessagesDB)
    : _seenMessagesDB(std::move(seenMessagesDB)), _workQueue(pf::DispatchQueue::serial("message-service-queue")) {
    // The machine comes first because the bag observer and the push listener registered below post
    // events to it.
    _buildStateMachine();
    pf::Weak<KRXMessageService> weakThis(this);
    _bagObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXURLBagDidLoadNotification, KRXStoreURLBag::sharedInstance().get(), nullptr,
        [weakThis](pf::Notification* notification) {
            if (auto self = weakThis.strongRef()) self->_urlBagLoaded(notification);
        });
    KRXPushNotificationServer::sharedInstance()->addListenerForTopic(
        pf::IWeak<KRXPushNotificationListener>(pf::Ref<KRXMessageService>(this)), kKRXMessageServicePushTopic);
    _registerPushToken();
}

KRXMessageService::~KRXMessageService() {
    pf::NotificationCenter::defaultCenter()->removeObserver(_bagObserver.get());
    KRXPushNotificationServer::sharedInstance()->removeListener(this);
}

void KRXMessageService::_buildStateMachine() {
    _stateMachine = pf::make<GXStateMachine>("KRXMessageService State Machine", std::string(kPaused), true);
    pf::Weak<KRXMessageService> weakThis(this);
    // Queues `work` on the work queue and answers `next`.
    auto queueing = [weakThis](std::function<void(KRXMessageService&, const pf::Value&)> work, const char* next) {
        // The next state is returned before the queued work has run, so that work already finds
        // the machine in its new state. The work takes its own strong reference when it starts,
        // and does nothing if the service has gone by then.
        return [weakThis, work = std::move(work), next](GXStateMachine&, const std::string&, const pf::Value& context,
                                                         const pf::Value&) -> std::optional<std::string> {
            if (auto self = weakThis.strongRef()) {
                if (work)
                    self->_workQueue->async([weakThis, work, context] {
                        if (auto service = weakThis.strongRef()) work(*service, context);
                    });
            }
            return std::string(next);
        };
    };
    // These run on the work queue. The outstanding fetch and the list of messages to dispatch are
    // used only there, which is why neither has a lock.
    auto cancel = [](KRXMessageService& service, const pf::Value&) { service._cancelOutstandingFetch(); };
    auto check = [](KRXMessageService& service, const pf::Value&) { service._checkForNewMessages(); };
    // The loaded document travels as the context of the event, so the cast recovers it; any other
    // context is ignored.
    auto process = [](KRXMessageService& service, const pf::Value& context) {
        pf::Ref<KRXURLDocument> document(dynamic_cast<KRXURLDocument*>(context.objectValue().get()));
        if (document) service._processMessages(document);
    };
    GXStateMachine& m = *_stateMachine;
    // A pause in the middle of work goes to FetchOnStart and not to Paused, so the next start
    // fetches the list again and picks up what was interrupted.
    m.registerHandlerForEventOnStatesWithBlock(kPause, {kFetching, kDispatching}, queueing(cancel, kFetchOnStart));
    // Nothing is in progress while waiting, so there is nothing to cancel and no fetch to
    // remember.
    m.registerHandlerForEventOnStateWithBlock(kPause, kWaiting, queueing(nullptr, kPaused));
    m.registerHandlerForEventOnStatesWithBlock(kFailed, {kFetching, kDispatching}, queueing(cancel, kWaiting));
    // A new trigger replaces a running fetch or dispatch. Messages of the old list that were not
    // seen are not lost, because they are not recorded and can come back with the new list.
    m.registerHandlerForEventOnStatesWithBlock(kFetchNotification, {kFetching, kDispatching, kWaiting},
                                               queueing(check, kFetching));
    // A trigger while paused is remembered as a state: no fetch happens now, but the next start
    // begins with one.
    m.registerHandlerForEventOnStateWithBlock(kFetchNotification, kPaused, queueing(nullptr, kFetchOnStart));
    m.registerHandlerForEventOnStateWithBlock(kStart, kPaused, queueing(nullptr, kWaiting));
    m.registerHandlerForEventOnStateWithBlock(kStart, kFetchOnStart, queueing(check, kFetching));
    // Accepted only while fetching, so a document that arrives after a pause leaves the state
    // alone and is not processed.
    m.registerHandlerForEventOnStateWithBlock(kReceivedMessage, kFetching, queueing(process, kDispatching));
    m.registerHandlerForEventOnStateWithBlock(kDispatchComplete, kDispatching, queueing(nullptr, kWaiting));
}

std::string KRXMessageService::currentState() const { return _stateMachine->currentState().value_or(""); }

void KRXMessageService::startMessageDelivery() { _stateMachine->postEvent(kStart); }
void KRXMessageService::pauseMessageDelivery() { _stateMachine->postEvent(kPause); }

// Returns a copy taken under the lock, so callers use the delegate with the lock already released
// and a delegate may call setDelegate() itself.
pf::IRef<KRXMessageServiceDelegate> KRXMessageService::delegate() const {
    std::lock_guard lock(_delegateLock);
    return _delegate;
}

void KRXMessageService::setDelegate(pf::IRef<KRXMessageServiceDelegate> delegate) {
    std::lock_guard lock(_delegateLock);
    _delegate = std::move(delegate);
}

void KRXMessageService::pushNotificationServerDidReceiveMessageForTopicUserInfo(KRXPushNotificationServer*,
                                                                                const std::string&,
                                                                                const pf::Value&) {
    _receivedMessageCheckTrigger();
}

// The registration is repeated with each new token, using the URL the bag holds at that moment.
void KRXMessageService::pushNotificationServerTokenDidChange(KRXPushNotificationServer*) { _registerPushToken(); }

void KRXMessageService::_registerPushToken() {
    KRXLMRSPushNotificationRegistrar::registerTokenWithURL(
        stringOf(KRXStoreURLBag::sharedInstance()->valueForKey("messages-tolm-registration")));
}

void KRXMessageService::_urlBagLoaded(pf::Notification*) { _receivedMessageCheckTrigger(); }

void KRXMessageService::_receivedMessageCheckTrigger() { _stateMachine->postEvent(kFetchNotification); }

// Clearing the member matters as much as the cancel: a late answer compares its document with this
// member and drops out when they differ.
void KRXMessageService::_cancelOutstandingFetch() {
    if (_outstandingFetch) _outstandingFetch->cancel();
    _outstandingFetch = nullptr;
}

// Runs on the work queue. The bag's direct list URL wins; otherwise one is built from a base and
// the system language, so "m/" and "en" give "m/en.lproj/messages.json". With neither, only the
// what's-new base is left to offer.
void KRXMessageService::_checkForNewMessages() {
    _cancelOutstandingFetch();
    auto bag = KRXStoreURLBag::sharedInstance();
    std::optional<std::string> url = stringOf(bag->valueForKey("messages"));
    if (!url) {
        // The base must end with "/": nothing is put between it and the language.
        if (auto base = stringOf(bag->valueForKey("messages-not-lmrs")))
            url = *base + pf::systemLanguage() + ".lproj/messages.json";
    }
    pf::Ref<GXMerchant> store = GXMerchant::lmrs();
    if (!url) {
        std::optional<std::string> whatsNew = store ? stringOf(store->infoMetadataValue("messages-whats-new")) : std::nullopt;
        // The URL base doubles as the identifier in the database, so a base once seen stays quiet
        // and a changed one is offered again.
        if (whatsNew && !_seenMessagesDB->hasDisplayedMessageWithID(whatsNew)) {
            pf::Ref<KRXMessageService> protectedThis(this);
            KRXPerformBlockOnMainThread([protectedThis, urlBase = *whatsNew] {
                pf::IRef<KRXMessageServiceDelegate> delegate = protectedThis->delegate();
                // Without a delegate nothing is marked as displayed, so a later check can offer
                // the base again.
                if (!delegate) return;
                pf::Ref<KRXMessagesDB> db = protectedThis->_seenMessagesDB;
                delegate->messageServiceDidReceiveURLBaseUserSawMessageBlock(
                    *protectedThis, urlBase, [db, urlBase] { db->markMessageAsDisplayedWithID(urlBase); });
                pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
                    KRXMessageServiceDidDispatchMessageNotification, protectedThis.get());
            });
        }
        _stateMachine->postEvent(kFailed);
        return;
    }
    // The local cache is bypassed, so a trigger gets the server's present list and not a stored
    // one.
    pf::URLRequest request(pf::URL::URLWithString(*url), pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                           kFetchTimeout);
    pf::Ref<KRXURLDocument> document = KRXURLDocument::documentWithURLRequestForMerchant(request, store);
    document->setBehaviors({});
    _outstandingFetch = document;
    pf::Weak<KRXMessageService> weakThis(this);
    pf::Weak<KRXURLDocument> weakDocument(document.get());
    // The block is given to the document itself, so it holds the document weakly to avoid the two
    // keeping each other alive.
    document->loadWithReponseBlock([weakThis, weakDocument] {
        auto self = weakThis.strongRef();
        auto loaded = weakDocument.strongRef();
        if (!self || !loaded) return;
        // The answer moves to the work queue, where it can be compared with the outstanding fetch
        // without a lock. The strong reference keeps the document alive until then.
        self->_workQueue->async([weakThis, loaded] {
            auto service = weakThis.strongRef();
            if (!service || service->_outstandingFetch != loaded) return;  // cancelled or superseded
            service->_outstandingFetch = nullptr;
            // Only 200 counts as a list. Any other status posts Failed, which returns the machine
            // to waiting for the next trigger.
            if (loaded->statusCode() == 200)
                service->_stateMachine->postEventWithContext(kReceivedMessage, pf::Value(pf::Ref<pf::Object>(loaded)));
            else
                service->_stateMachine->postEvent(kFailed);
        });
    });
}

// All filters present must pass. Filters that are not a dictionary, or a single filter of the
// wrong type, restrict nothing.
bool KRXMessageService::passesFilters(const pf::Value& filters) {
    if (!filters.isDictionary()) return true;
    const pf::Value& names = filters["hw-names"];
    if (names.isArray()) {
        PFDeviceInterface* device = PFDeviceInterface::shared();
        std::optional<std::string> machine = device ? device->hwMachine() : std::nullopt;
        bool found = false;
        // Once an array of names is given, the machine must be in it exactly. An empty array, or a
        // machine name that cannot be found out, therefore rejects the message.
        for (const pf::Value& name : names.arrayValue()) found = found || (machine && name.isString() && name.stringValue() == *machine);
        if (!found) return false;
    }
    const std::string current = KRXVersionInfo::currentOSVersion();
    if (auto minimum = stringOf(filters["min-os-ver"])) {
        // The comparison returns a code, not a sign: 4 to 6 fail the minimum here and 1 to 3 fail
        // the maximum below, while other values pass.
        int32_t order = KRXVersionInfo::compare3PartVersionWith3PartVersion(current, *minimum);
        if (order >= 4 && order <= 6) return false;
    }
    if (auto maximum = stringOf(filters["max-os-ver"])) {
        int32_t order = KRXVersionInfo::compare3PartVersionWith3PartVersion(current, *maximum);
        if (order >= 1 && order <= 3) return false;
    }
    const pf::Date now = pf::Clock::currentDate();
    // Both ends are inclusive, as a time equal to begin or end passes. A date that cannot be
    // parsed is ignored.
    if (auto text = stringOf(filters["begin-date"]))
        if (auto begin = pf::Date::fromISO8601(*text); begin && now < *begin) return false;
    if (auto text = stringOf(filters["end-date"]))
        if (auto end = pf::Date::fromISO8601(*text); end && now > *end) return false;
    return true;
}

// Tells an unusable list from an empty one: bad JSON or a missing array gives no value, while an
// array without dictionaries gives an empty vector. Of [5, {}] only the second element is kept.
std::optional<std::vector<pf::Value>> KRXMessageService::messageObjectsInList(const pf::Bytes& content) {
    if (content.empty() || content.size() > kMaximumListBytes) return std::nullopt;
    std::optional<pf::Value> root = pf::JSONObjectWithData(content);
    if (!root || !root->isDictionary() || !(*root)["messages"].isArray()) return std::nullopt;
    std::vector<pf::Value> messages;
    for (const pf::Value& message : (*root)["messages"].arrayValue())
        if (message.isDictionary()) messages.push_back(message);
    return messages;
}

// Runs on the work queue in state Dispatching. A list in which nothing survives still goes on to
// _dispatchNextMessage(), which then posts DispatchComplete.
void KRXMessageService::_processMessages(const pf::Ref<KRXURLDocument>& document) {
    std::optional<std::vector<pf::Value>> messages = messageObjectsInList(document->content());
    if (!messages) {
        _KRXLog(3, kKRXSystemLog, "Invalid message data. Content empty");
        _stateMachine->postEvent(kFailed);
        return;
    }
    std::vector<pf::Value> surviving;
    for (const pf::Value& message : *messages) {
        if (_seenMessagesDB->hasDisplayedMessageWithID(stringOf(message["id"]))) continue;
        if (!passesFilters(message["filters"])) continue;
        surviving.push_back(message);
    }
    _messagesToDispatch = std::move(surviving);
    // Raising the number retires the callbacks of earlier lists: after a step from 3 to 4, a
    // picture or a key press belonging to 3 no longer advances anything.
    _dispatchNextMessage(++_dispatchGeneration);
}

// Takes one message per call on the work queue. The chain goes on through a failed load or through
// the callback the delegate runs, so two messages of one list are not offered at once.
void KRXMessageService::_dispatchNextMessage(uint64_t generation) {
    if (generation != _dispatchGeneration.load()) return;
    if (!_messagesToDispatch || _messagesToDispatch->empty()) {
        _messagesToDispatch.reset();
        _stateMachine->postEvent(kDispatchComplete);
        return;
    }
    pf::Value message = _messagesToDispatch->front();
    // Removed before it is loaded, so a message that fails cannot be tried again within this list.
    _messagesToDispatch->erase(_messagesToDispatch->begin());
    pf::Weak<KRXMessageService> weakThis(this);
    _loadMessageWithCompletionHandler(message, [weakThis, generation](bool success, pf::Ref<KRXMessage> built) {
        auto self = weakThis.strongRef();
        if (!self) return;
        if (!success) {
            // Skipped until a later fetch: it was never recorded as seen.
            self->_workQueue->async([weakThis, generation] {
                if (auto service = weakThis.strongRef()) service->_dispatchNextMessage(generation);
            });
            return;
        }
        // Delivery moves to the main thread because the delegate builds its user interface there.
        KRXPerformBlockOnMainThread([weakThis, built, generation] {
            if (auto service = weakThis.strongRef()) service->_deliverBuiltMessage(built, generation);
        });
    });
}

void KRXMessageService::_deliverBuiltMessage(const pf::Ref<KRXMessage>& message, uint64_t generation) {
    // Loading pictures takes time, and a pause or a new trigger may have come meanwhile. A message
    // dropped here was not marked as seen, so a later fetch can bring it back.
    if (currentState() != kDispatching || generation != _dispatchGeneration.load()) return;
    pf::Weak<KRXMessageService> weakThis(this);
    // Goes back to the work queue, which owns the list. The reference is weak because the delegate
    // may hold this block for as long as the dialog is open.
    auto next = [weakThis, generation] {
        if (auto service = weakThis.strongRef())
            service->_workQueue->async([weakThis, generation] {
                if (auto again = weakThis.strongRef()) again->_dispatchNextMessage(generation);
            });
    };
    // A copy of the same message earlier in the list was seen meanwhile.
    if (_seenMessagesDB->hasDisplayedMessageWithID(message->identifier())) return next();
    pf::IRef<KRXMessageServiceDelegate> delegate = this->delegate();
    if (!delegate) return;
    // Keeps the service alive through the delegate call and the notification that follows it.
    pf::Ref<KRXMessageService> protectedThis(this);
    pf::Ref<KRXMessagesDB> db = _seenMessagesDB;
    // The message is marked before the next one is started, so a copy later in the list is found
    // to be seen. The database is captured directly, so marking works even if the service has
    // gone.
    delegate->messageServiceDidReceiveMessageUserSawMessageBlock(*this, message, [db, identifier = message->identifier(), next] {
        db->markMessageAsDisplayedWithID(identifier);
        next();
    });
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXMessageServiceDidDispatchMessageNotification,
                                                                       this);
}

// Loads all pictures of a message and then completes once, either with a finished message or with
// failure. The early failures complete on the caller's thread, the later results on the builder
// queue.
void KRXMessageService::_loadMessageWithCompletionHandler(const pf::Value& message, LoadCompletion completion) {
    std::optional<std::string> identifier = stringOf(message["id"]);
    // Without an identifier there would be nothing to record once the user saw the message.
    if (!identifier) return completion(false, nullptr);
    std::vector<std::string> urls;
    for (const pf::Value& entry : message["entries"].arrayValue())
        if (entry.isDictionary())
            if (auto image = stringOf(entry["image"])) urls.push_back(*image);
    if (urls.empty()) return completion(false, nullptr);
    // Pictures come over the web only; anything else would read the box's own files.
    for (const std::string& url : urls)
        if (!isWebURL(url)) return completion(false, nullptr);

    // Shared by the answer blocks of one message. After the setup below it is touched only on the
    // serial builder queue, so it needs no lock.
    struct Build {
        pf::Value message;
        LoadCompletion completion;
        std::map<std::string, pf::Ref<KRXImage>> images;
        std::vector<bool> answered;
        size_t outstanding = 0;
        bool failed = false;
    };
    auto build = std::make_shared<Build>();
    build->message = message;
    build->completion = std::move(completion);
    build->answered.assign(urls.size(), false);
    build->outstanding = urls.size();
    pf::Ref<pf::DispatchQueue> queue = pf::DispatchQueue::serial("entryBuilderQueue");

    // On the queue: the answer for one picture; the first answer of each counts.
    auto answer = [build, urls, identifier = *identifier](size_t index, pf::Ref<KRXImage> image, bool cancelled) {
        // Each picture can answer twice, once from its load and once from its timeout; the second
        // answer must not lower the count again.
        if (build->answered[index]) return;
        build->answered[index] = true;
        // One failure fails the message, but completion still waits until every picture has
        // answered or timed out.
        if (!image || cancelled) build->failed = true;
        // Images are kept by URL, so entries may share one: for URLs a, b, a three answers are
        // counted, two images stored and three entries built.
        if (image) build->images[urls[index]] = image;
        if (--build->outstanding > 0) return;
        LoadCompletion done = std::move(build->completion);
        if (build->failed) return done(false, nullptr);
        std::vector<pf::Ref<KRXMessageEntry>> entries;
        // Goes through all entries again, including those that gave no URL above. Of two entries
        // with one lacking its image, a single picture is loaded and the message then fails here,
        // so no partial message is shown.
        for (const pf::Value& entry : build->message["entries"].arrayValue()) {
            auto title = stringOf(entry["title"]), body = stringOf(entry["body"]), url = stringOf(entry["image"]);
            if (!entry.isDictionary() || !title || !body || !url || !build->images.count(*url)) return done(false, nullptr);
            entries.push_back(pf::make<KRXMessageEntry>(*title, *body, build->images[*url]));
        }
        done(true, pf::make<KRXMessage>(identifier, stringOf(build->message["title"]), std::move(entries)));
    };
    for (size_t i = 0; i < urls.size(); ++i) {
        // The timeout is queued before the load starts, so a picture whose helper could not be
        // made is still answered and the count reaches zero.
        queue->after(kImageLoadTimeout, [answer, i] { answer(i, nullptr, false); });
        auto helper = GXURLImageProxyHelper::initWithURLStringWithCompletionBlock(
            urls[i], [queue, answer, i](pf::Ref<KRXImage> image, bool cancelled) {
                // The helper's answer is moved to the builder queue, where it is ordered with the
                // timeouts and the other pictures.
                queue->async([answer, i, image, cancelled] { answer(i, image, cancelled); });
            });
        if (helper) helper->load();
    }
}
