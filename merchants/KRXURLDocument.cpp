/*
 * Loads one URL as a document: the closest merchant may decorate the request, an operation fetches
 * it, and the delegate methods store response, content or error. They end in finish(), which moves
 * to a concurrent queue, lets the behaviors rewrite the content in turn and then runs the
 * completion block. A cancelled load takes the same way out, so the block is released there too.
 * _lock guards the fields that the operation's callbacks and other threads share, and is let go
 * before calls into merchants, operations or completion blocks.
 */
#include "merchants/KRXURLDocument.h"

#include "merchants/KRXMerchant.h"

#include "merchants/KRXFeedEvaluator.h"
#include "merchants/KRXFeedResource.h"
#include "merchants/KRXRequiredURLsInterface.h"
#include "merchants/KRXRemoteImageCacher.h"
#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URLError.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/JWDataProvider.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVURLRequestProperties.h"
#include "merchants/GXMerchantInfo.h"
#include "ui/core/foundation/ObjectGXAdditions.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <set>

namespace {

constexpr const char* kURLLoadingLog = "URL_LOADING";

pf::Ref<pf::DispatchQueue> documentQueue() {
    // Allocated once and never destroyed, so that work still running at process exit does not meet
    // a destroyed queue.
    static pf::Ref<pf::DispatchQueue>* queue = new pf::Ref<pf::DispatchQueue>(pf::DispatchQueue::concurrent("com.zelto.KRXURLDocument"));
    return *queue;
}

// Loading documents keep themselves here until they complete.
std::mutex& activeLock() {
    static std::mutex lock;
    return lock;
}
// Keyed by address, so a document holds at most one entry. Touch it only under activeLock.
std::map<const KRXURLDocument*, pf::Ref<KRXURLDocument>>& activeDocuments() {
    static auto* documents = new std::map<const KRXURLDocument*, pf::Ref<KRXURLDocument>>;
    return *documents;
}

// The order matters: expressions in the page are evaluated first, so the image scan sees the final
// URLs.
const std::vector<std::shared_ptr<KRXURLDocumentBehavior>>& defaultBehaviors() {
    static const auto* behaviors = new std::vector<std::shared_ptr<KRXURLDocumentBehavior>>{
        std::make_shared<KRXResourceLookupBehavior>(), std::make_shared<KRXLoadRequiredURLsBehavior>()};
    return *behaviors;
}

// A URL as log lines show it: no query, no credentials.
std::string loggableURL(const pf::URL& url) {
    if (url.isNull()) return "(null)";
    // A negative port means the URL names none: port 8443 is shown as ":8443", -1 as nothing.
    std::string port = url.port() >= 0 ? ":" + std::to_string(url.port()) : "";
    return url.scheme() + "://" + url.host() + port + url.path();
}

}  // namespace

// Evaluates the expressions in a property list page against the document's merchant. Returning
// nullopt keeps the content as it is, which is the answer for content that is no property list,
// for a page without changes and for a failed rewrite.
std::optional<pf::Bytes> KRXResourceLookupBehavior::documentDidFinishLoadingContent(KRXURLDocument& document,
                                                                                   const pf::Bytes& content) {
    pf::Value plist = pf::propertyListWithData(content);
    if (plist.isNull()) return std::nullopt;
    pf::Ref<GXMerchant> merchant = document.merchant();
    // Null when there is no merchant or it is no read-write feed resource. The reference above
    // keeps the merchant alive while the raw pointer is in use.
    auto* resource = dynamic_cast<KRXReadWriteFeedResource*>(merchant.get());
    bool changed = false;
    pf::Value evaluated = KRXFeedEvaluator::evaluatePlistWithFeedResource(plist, resource, &changed);
    // Written out again only when an expression changed it: the rewrite sorts the keys, which
    // scans that read the page's text in order (its required images) depend on.
    if (!changed) return std::nullopt;
    pf::Ref<pf::Error> error;
    std::optional<pf::Bytes> data = pf::dataWithPropertyList(evaluated, pf::PropertyListFormat::XML, &error);
    if (!data) {
        _KRXLog(4, kKRXSystemLog, "%@: Error serializing property list: %@", behaviorName(), error);
        return std::nullopt;
    }
    return data;
}

namespace {
constexpr double kRequiredImageWaitLimit = 30;
}

// Holds the document back until its required images are loaded, have failed or have taken too
// long. It blocks the calling queue thread while the walk runs on the main thread, and leaves the
// content unchanged in every case.
std::optional<pf::Bytes> KRXLoadRequiredURLsBehavior::documentDidFinishLoadingContent(KRXURLDocument&,
                                                                                     const pf::Bytes& content) {
    auto* pages = KRXRequiredURLsInterface::shared();
    // The walk runs on the main thread: waiting there for it would never end.
    if (!pages || KRXIsMainThread()) return std::nullopt;
    std::vector<std::string> urls = pages->requiredURLsForContent(content);
    if (urls.empty()) return std::nullopt;
    // The limit counts from the moment the main thread starts the walk: a busy main thread that
    // takes the request late would otherwise release the page before its images were asked for.
    struct Wait {
        pf::ClockCondition condition;
        bool started = false;
        double deadline = 0;
        bool finished = false;
    };
    // Shared with the blocks, because the image completion can still run after this function has
    // given up and returned.
    auto wait = std::make_shared<Wait>();
    auto cacher = pf::make<KRXRemoteImageCacher>();
    KRXPerformBlockOnMainThread([cacher, urls, wait] {
        {
            std::lock_guard guard(wait->condition.mutex());
            wait->started = true;
            // If the main thread takes up the request at uptime 110, the deadline is 140, however
            // long before that the request was posted.
            wait->deadline = pf::Clock::currentUptime() + kRequiredImageWaitLimit;
        }
        wait->condition.notifyAll();
        cacher->cacheImageURLsCompletionHandler(urls, [wait](bool) {
            {
                std::lock_guard guard(wait->condition.mutex());
                wait->finished = true;
            }
            wait->condition.notifyAll();
        });
    });
    std::unique_lock guard(wait->condition.mutex());
    // The deadline is still 0 until the walk has started, so waiting for it first keeps the timed
    // wait below from ending at once.
    wait->condition.wait(guard, [&] { return wait->started; });
    if (!wait->condition.waitUntil(guard, wait->deadline, [&] { return wait->finished; })) {
        // An image that never comes releases the page, as it is, after the limit.
        guard.unlock();
        cacher->cancel();
    }
    return std::nullopt;
}

KRXURLDocument::KRXURLDocument(pf::Ref<GXMerchant> merchant) : _behaviors(defaultBehaviors()), _merchant(std::move(merchant)) {}

KRXURLDocument::~KRXURLDocument() = default;

pf::Ref<KRXURLDocument> KRXURLDocument::documentWithRequestPropertiesForMerchant(pf::Ref<QVURLRequestProperties> properties,
                                                                                pf::Ref<GXMerchant> merchant) {
    auto document = pf::make<KRXURLDocument>(std::move(merchant));
    document->_properties = std::move(properties);
    return document;
}

// Carries the URL, method, header fields, body and cache policy over into properties, from which
// the operation is later set up.
pf::Ref<KRXURLDocument> KRXURLDocument::documentWithURLRequestForMerchant(const pf::URLRequest& request,
                                                                         pf::Ref<GXMerchant> merchant) {
    auto properties = pf::make<QVMutableURLRequestProperties>(request.url());
    properties->setHTTPMethod(request.httpMethod());
    properties->setHTTPHeaders(request.allHTTPHeaderFields());
    properties->setHTTPBody(request.httpBody());
    properties->setCachePolicy(request.cachePolicy());
    auto document = documentWithRequestPropertiesForMerchant(properties, std::move(merchant));
    // Kept as well, so that merchant() and URLRequest() have the URL before anything is sent;
    // operationWillSendRequest replaces it with the request really sent.
    document->_URLRequest = request;
    return document;
}

// Returns null when the operation is null or has no request properties, so callers must check the
// result.
pf::Ref<KRXURLDocument> KRXURLDocument::documentWithURLOperationForMerchant(pf::Ref<JWURLOperation> operation,
                                                                           pf::Ref<GXMerchant> merchant) {
    pf::Ref<QVURLRequestProperties> properties = operation ? operation->requestProperties() : nullptr;
    if (!properties) {
        _KRXLog(3, kURLLoadingLog, "Cannot create URL document from an JWURLOperation with no requestProperties");
        return nullptr;
    }
    auto document = documentWithRequestPropertiesForMerchant(properties, std::move(merchant));
    document->_preconfiguredOperation = std::move(operation);
    return document;
}

// Added behaviors run after the default ones and see the content those have rewritten. The list is
// read without a lock when the load finishes, so add them before loading.
void KRXURLDocument::addBehavior(std::shared_ptr<KRXURLDocumentBehavior> behavior) {
    if (behavior) _behaviors.push_back(std::move(behavior));
}

// Picks the merchant that acts for this document, which need not be the one it was made with. A
// pinned merchant stays; otherwise the one with the closest affinity to the URL wins, and the
// document's own is used when there is no such match or no URL. The answer can change once a
// request with another URL has been sent.
pf::Ref<GXMerchant> KRXURLDocument::merchant() const {
    pf::Ref<GXMerchant> own;
    pf::URL url;
    {
        std::lock_guard guard(_lock);
        own = _merchant;
        // The request's URL comes first; the properties serve only while there is no request yet.
        url = _URLRequest.url().isNull() && _properties ? _properties->url() : _URLRequest.url();
    }
    pf::Ref<GXMerchantInfo> info = own ? own->info() : nullptr;
    if (info && info->pinToMerchant()) return own;
    if (!url.isNull()) {
        if (pf::Ref<GXMerchant> closest = GXMerchant::merchantWithClosestAffinityToURL(url.absoluteString())) return closest;
    }
    return own;
}

void KRXURLDocument::setMerchant(pf::Ref<GXMerchant> merchant) {
    std::lock_guard guard(_lock);
    _merchant = std::move(merchant);
}

pf::Bytes KRXURLDocument::content() const {
    std::lock_guard guard(_lock);
    return _content;
}

void KRXURLDocument::setContent(pf::Bytes content) {
    std::lock_guard guard(_lock);
    _content = std::move(content);
}

// A list set with setPropertyList is returned as it is. Otherwise the content is parsed anew on
// each call and not stored, so a caller that needs it repeatedly should keep the result. Null for
// empty or unparsable content.
pf::Value KRXURLDocument::propertyList() const {
    pf::Bytes data;
    {
        std::lock_guard guard(_lock);
        if (!_propertyList.isNull()) return _propertyList;
        data = _content;
    }
    // Parsing and the merchant lookup run outside the lock, since merchant() takes it itself.
    if (data.empty()) return pf::Value();
    pf::Value plist = pf::propertyListWithData(data);
    if (plist.isNull()) return plist;
    // Records the merchant in what came from it.
    if (pf::Ref<GXMerchant> owner = merchant()) (void)owner->assignToDictionary(plist);
    return plist;
}

void KRXURLDocument::setPropertyList(pf::Value propertyList) {
    std::lock_guard guard(_lock);
    _propertyList = std::move(propertyList);
}

pf::Ref<pf::Error> KRXURLDocument::error() const {
    std::lock_guard guard(_lock);
    return _error;
}

// 0 until a response has arrived.
int32_t KRXURLDocument::statusCode() const {
    std::lock_guard guard(_lock);
    return _URLResponse ? _URLResponse->statusCode() : 0;
}

pf::URL KRXURLDocument::responseURL() const {
    std::lock_guard guard(_lock);
    return _URLResponse ? _URLResponse->url() : pf::URL();
}

pf::URLRequest KRXURLDocument::URLRequest() const {
    std::lock_guard guard(_lock);
    return _URLRequest;
}

pf::Value KRXURLDocument::metadataForKey(const std::string& key) const {
    std::lock_guard guard(_lock);
    return _metadata[key];
}

void KRXURLDocument::setMetadataForKey(pf::Value value, const std::string& key) {
    std::lock_guard guard(_lock);
    _metadata.setObjectForKey(std::move(value), key);
}

// Unlike loadWithCompletion, this stays silent for a cancelled document: the block is then not
// called. A failed load does call it, so the block has to look at error().
void KRXURLDocument::loadWithReponseBlock(ResponseBlock block) {
    pf::Weak<KRXURLDocument> weak(this);
    loadWithCompletion([weak, block] {
        auto self = weak.strongRef();
        if (block && self && !self->isCanceled()) block();
    });
}

// Starts the load and runs the given function once it is over, whether it succeeded, failed or was
// cancelled. The document needs no other owner meanwhile: both the active list and the stored
// block hold it.
void KRXURLDocument::loadWithCompletion(std::function<void()> finished) {
    pf::Ref<KRXURLDocument> self(this);
    {
        std::lock_guard guard(activeLock());
        activeDocuments()[self.get()] = self;
    }
    // Holds the document until it has run.
    auto completion = [self, finished] {
        if (finished) finished();
        std::lock_guard guard(activeLock());
        activeDocuments().erase(self.get());
    };
    {
        std::lock_guard guard(_lock);
        _completionBlock = completion;
    }
    // A document cancelled before its load sends no request but still completes.
    if (isCanceled()) {
        finish();
        return;
    }
    pf::Ref<GXMerchant> decorator = merchant();
    pf::Ref<QVURLRequestProperties> properties;
    {
        std::lock_guard guard(_lock);
        properties = _properties ? _properties : pf::make<QVURLRequestProperties>();
    }
    if (_decoratedByMerchant && decorator) {
        // Decoration works on a copy, so properties shared with the caller stay as they were.
        pf::Ref<QVMutableURLRequestProperties> copy = properties->mutableCopy();
        // A channel's script may decorate the request; it cannot be waited for here.
        if (auto channel = pf::dynamicCast<KRXMerchant>(decorator)) {
            pf::Ref<KRXURLDocument> self(this);
            channel->decorateRequestPropertiesCompletion(copy, [self, copy] {
                // cancel() may have come while the script ran. It found no operation to stop then,
                // so the check here keeps one from being started.
                if (self->isCanceled()) self->finish();
                else self->startOperationWithProperties(copy);
            });
            return;
        }
        decorator->decorateRequestProperties(*copy);
        properties = copy;
    }
    startOperationWithProperties(properties);
}

// The last step before the network: chooses the operation, connects it to this document and queues
// it. It runs either directly from loadWithCompletion or later from a channel's decoration
// callback.
void KRXURLDocument::startOperationWithProperties(pf::Ref<QVURLRequestProperties> properties) {
    pf::Ref<JWURLOperation> operation;
    {
        std::lock_guard guard(_lock);
        _properties = properties;
        // Only the store's own documents run as the store's authenticated operation, whichever
        // merchant their URL is closest to.
        const bool storeDocument = _merchant && _merchant->identifier() == std::string("lmrs");
        operation = _preconfiguredOperation ? _preconfiguredOperation
                    : storeDocument ? pf::Ref<JWURLOperation>(pf::make<JWAuthenticatingURLOperation>())
                                    : pf::Ref<JWURLOperation>(pf::make<JWURLOperationNoCookies>());
        // Stored so that cancel() and finish() can reach it.
        _operation = operation;
    }
    // Properties, delegate and data provider are set before queueing, as the operation may start
    // as soon as it is added.
    operation->setRequestProperties(properties);
    operation->setDelegate(pf::IWeak<JWURLOperationDelegate>(this));
    operation->setDataProvider(pf::make<JWDataProvider>());
    setMetadataForKey(pf::Value(pf::Date::now()), "requestDate");
    JWOperationQueue::mainQueue()->addOperation(operation);
}

// Has no effect once a result has arrived. With an operation under way it only cancels that and
// leaves finishing to the delegate callbacks; without one, it records the error and finishes the
// document itself.
void KRXURLDocument::cancel() {
    if (didLoad()) return;
    // Set before the operation is looked up, so that completion blocks already see the document as
    // cancelled.
    _isCanceled.store(true);
    pf::Ref<JWURLOperation> operation;
    {
        std::lock_guard guard(_lock);
        operation = _operation;
    }
    if (operation) {
        operation->cancel();
        return;
    }
    {
        std::lock_guard guard(_lock);
        _error = pf::Error::errorWithDomainCodeUserInfo(KRXURLDocumentErrorDomain, KRXURLDocumentErrorCancelled, {});
    }
    finish();
}

// Starts all documents at once and calls the completion after the last one is done. Answers come
// in the order the loads finish, and may overlap on different threads unless the documents
// complete on the main thread. An empty list completes immediately, on the caller's thread.
void KRXURLDocument::loadDocumentsForEachResponseCompletionHandler(const std::vector<pf::Ref<KRXURLDocument>>& documents,
                                                                   std::function<void(KRXURLDocument&)> each,
                                                                   std::function<void()> completion) {
    if (documents.empty()) {
        if (completion) completion();
        return;
    }
    auto remaining = std::make_shared<std::atomic<size_t>>(documents.size());
    auto countDown = [remaining, completion] {
        // fetch_sub returns the value before the subtraction: with three documents the calls see
        // 3, 2 and 1, and only the one that sees 1 completes.
        if (remaining->fetch_sub(1) == 1 && completion) completion();
    };
    for (const auto& document : documents) {
        pf::Weak<KRXURLDocument> weak(document);
        // A cancelled document gets no answer, but it is done all the same.
        document->loadWithCompletion([weak, each, countDown] {
            // The count goes down after the answer, so the completion cannot overtake the last
            // answer.
            if (auto strong = weak.strongRef(); strong && each && !strong->isCanceled()) each(*strong);
            countDown();
        });
    }
}

void KRXURLDocument::operationWillSendRequest(JWURLOperation&, pf::URLRequest& request) {
    std::lock_guard guard(_lock);
    _URLRequest = request;
}

void KRXURLDocument::operationDidReceiveResponse(JWURLOperation&, const pf::Ref<pf::HTTPURLResponse>& response) {
    std::lock_guard guard(_lock);
    _URLResponse = response;
}

// Turns the operation's output into content bytes: data and strings are taken as they are,
// dictionaries and arrays are written as an XML property list. Other output leaves the content
// alone and sets an unsupported-output error, yet the document counts as loaded and finishes the
// same way.
void KRXURLDocument::operationFinishedWithOutput(JWURLOperation&, const pf::Value& output) {
    // From here on cancel() does nothing.
    _didLoad.store(true);
    // Takes _lock itself, so it stays outside the locked block below.
    setMetadataForKey(pf::Value(pf::Date::now()), "loadedDate");
    {
        std::lock_guard guard(_lock);
        if (output.isData()) {
            _content = output.dataValue();
        } else if (output.isDictionary() || output.isArray()) {
            if (auto data = pf::dataWithPropertyList(output, pf::PropertyListFormat::XML)) _content = *data;
        } else if (output.isString()) {
            _content.assign(output.stringValue().begin(), output.stringValue().end());
        } else {
            _KRXLog(4, kKRXSystemLog, "%@: Unsupported URL data: %@", GXClassName(*this), output.typeName());
            _error = pf::Error::errorWithDomainCodeUserInfo(KRXURLDocumentErrorDomain, KRXURLDocumentErrorUnsupportedOutput,
                                                             pf::Value::dictionary({{"output", output}}));
        }
    }
    finish();
}

void KRXURLDocument::operationFailedWithError(JWURLOperation&, const pf::Ref<pf::Error>& error) {
    if (error && KRXLogIsEnabled(3, kURLLoadingLog)) {
        _KRXLog(3, kURLLoadingLog, "Failed to load %@", loggableURL(URLRequest().url()));
        // The error's own description may hold the failing URL with its query: only its domain
        // and code are logged.
        _KRXLog(3, kURLLoadingLog, "ERROR: %@",
                pf::format("Error Domain=%@ Code=%lld \u2013 %@", error->domain(), (long long)error->code(),
                           errorCodeName(*error)));
    }
    {
        std::lock_guard guard(_lock);
        _error = error;
    }
    // A failure counts as loaded too, so didLoad() alone does not tell success; error() does.
    _didLoad.store(true);
    finish();
}

// The common end of every load. It may be reached twice, for example when cancel() finishes a
// document whose channel is still decorating and the callback then finishes it again; the
// completion block still runs only once, as runCompletionBlock takes it out.
void KRXURLDocument::finish() {
    pf::Ref<KRXURLDocument> self(this);
    pf::Ref<JWURLOperation> operation;
    {
        std::lock_guard guard(_lock);
        operation = _operation;
    }
    // The operation reports nothing more to this document after its end.
    if (operation) operation->setDelegate(nullptr);
    // Behaviors can block for a long time while waiting for images, so they run on the concurrent
    // queue and not on the thread that delivered the result.
    documentQueue()->async([self] {
        self->applyBehaviors();
        self->runCompletionBlock();
    });
}

// Passes the content through the behaviors in order, each one seeing what the previous returned.
// Empty content, as after most failures, skips them all.
void KRXURLDocument::applyBehaviors() {
    pf::Bytes current = content();
    if (current.empty()) return;
    for (const auto& behavior : _behaviors) {
        if (std::optional<pf::Bytes> replaced = behavior->documentDidFinishLoadingContent(*this, current)) current = *replaced;
    }
    // The result is stored only after the last behavior, so content() gives the unprocessed bytes
    // to a behavior that asks the document.
    setContent(std::move(current));
}

void KRXURLDocument::runCompletionBlock() {
    std::function<void()> completion;
    {
        std::lock_guard guard(_lock);
        completion = std::move(_completionBlock);
        // Cleared under the lock so that the block runs once. This also breaks the cycle between
        // the document and the block that holds it; a moved-from function is not certain to be
        // empty.
        _completionBlock = nullptr;
    }
    if (!completion) return;
    if (shouldCompleteOnMainThread()) KRXPerformBlockOnMainThread(std::move(completion));
    else completion();
}

// Gives the constant's name for the log. The domain selects the table first, because the same
// number can stand for different errors in different domains; an unlisted domain or code gives
// "(unknown error)".
std::string KRXURLDocument::errorCodeName(const pf::Error& error) {
    // Serves two error domains at once, so their codes must not overlap: a map keeps one name per
    // number.
    static const std::map<int64_t, const char*> storeNames = {
        {JWErrorCodeDataError, "JWErrorCodeDataError"}, {JWErrorCodeURLError, "JWErrorCodeURLError"},
        {JWErrorCodeAuthenticationError, "JWErrorCodeAuthenticationError"}, {JWErrorCodeCredentialsError, "JWErrorCodeCredentialsError"},
        {JWErrorCodeFileError, "JWErrorCodeFileError"}, {JWErrorCodeHashMismatchError, "JWErrorCodeHashMismatchError"},
        {JWErrorCodeDownloadDoneError, "JWErrorCodeDownloadDoneError"}, {JWErrorCodePurchaseError, "JWErrorCodePurchaseError"},
        {JWErrorCodeSecurityError, "JWErrorCodeSecurityError"}, {JWErrorCodeContentProtectionError, "JWErrorCodeContentProtectionError"},
        {JWErrorCodeUserCancelled, "JWErrorCodeUserCancelled"}, {JWErrorCodeMediaItemParseFailed, "JWErrorCodeMediaItemParseFailed"},
        {JWErrorCodeTokenError, "JWErrorCodeTokenError"}, {JWErrorCodeSimulatorDenied, "JWErrorCodeSimulatorDenied"},
        {QVErrorCodeInvalidDeviceTypeError, "QVErrorCodeInvalidDeviceTypeError"}, {QVErrorCodeNetworkTooSlowError, "QVErrorCodeNetworkTooSlowError"},
        {QVErrorCodeNotEnoughDiskSpaceError, "QVErrorCodeNotEnoughDiskSpaceError"},
        {QVErrorCodeSoftwareCapabilitiesError, "QVErrorCodeSoftwareCapabilitiesError"},
        {QVErrorCodeSystemVersionError, "QVErrorCodeSystemVersionError"}, {QVErrorCodeNotAvailable, "QVErrorCodeNotAvailable"},
        {QVErrorCodeAccessDenied, "QVErrorCodeAccessDenied"}, {QVErrorCodeUnknownEntity, "QVErrorCodeUnknownEntity"},
        {QVErrorCodeConnectionError, "QVErrorCodeConnectionError"}, {QVErrorCodeNotConnectedError, "QVErrorCodeNotConnectedError"},
        {QVErrorCodeInvalidResponse, "QVErrorCodeInvalidResponse"}, {QVErrorCodeDatabaseError, "QVErrorCodeDatabaseError"},
        {QVErrorCodeIncompatibleApplication, "QVErrorCodeIncompatibleApplication"}, {QVErrorCodeMissingZeltoID, "QVErrorCodeMissingZeltoID"},
        {QVErrorCodeCannotTerminateApplication, "QVErrorCodeCannotTerminateApplication"},
        {QVErrorCodeMissingItemID, "QVErrorCodeMissingItemID"}, {QVErrorCodeMissingDownloadKind, "QVErrorCodeMissingDownloadKind"},
        {QVErrorCodeMissingMetadata, "QVErrorCodeMissingMetadata"}, {QVErrorCodeMissingAccountID, "QVErrorCodeMissingAccountID"},
        {QVErrorCodeDuplicatePurchase, "QVErrorCodeDuplicatePurchase"}, {QVErrorCodeInterrupted, "QVErrorCodeInterrupted"},
        {QVErrorCodeSAPError, "QVErrorCodeSAPError"}, {QVErrorCodeHandlerConflict, "QVErrorCodeHandlerConflict"},
    };
    static const std::map<int64_t, const char*> serverNames = {
        {QVServerErrorCodeAccountMissing, "QVServerErrorCodeAccountMissing"},
        {QVServerErrorCodeSecureTokenMissing, "QVServerErrorCodeSecureTokenMissing"},
        {QVServerErrorCodeWeakTokenMissing, "QVServerErrorCodeWeakTokenMissing"},
    };
    static const std::map<int64_t, const char*> urlNames = {
        {pf::PFURLErrorUnknown, "PFURLErrorUnknown"}, {pf::PFURLErrorCancelled, "PFURLErrorCancelled"},
        {pf::PFURLErrorBadURL, "PFURLErrorBadURL"}, {pf::PFURLErrorTimedOut, "PFURLErrorTimedOut"},
        {pf::PFURLErrorUnsupportedURL, "PFURLErrorUnsupportedURL"}, {pf::PFURLErrorCannotFindHost, "PFURLErrorCannotFindHost"},
        {pf::PFURLErrorCannotConnectToHost, "PFURLErrorCannotConnectToHost"},
        {pf::PFURLErrorNetworkConnectionLost, "PFURLErrorNetworkConnectionLost"},
        {pf::PFURLErrorHTTPTooManyRedirects, "PFURLErrorHTTPTooManyRedirects"},
        {pf::PFURLErrorResourceUnavailable, "PFURLErrorResourceUnavailable"},
        {pf::PFURLErrorNotConnectedToInternet, "PFURLErrorNotConnectedToInternet"},
        {pf::PFURLErrorBadServerResponse, "PFURLErrorBadServerResponse"},
        {pf::PFURLErrorCannotDecodeContentData, "PFURLErrorCannotDecodeContentData"},
        {pf::PFURLErrorSecureConnectionFailed, "PFURLErrorSecureConnectionFailed"},
        {pf::PFURLErrorServerCertificateUntrusted, "PFURLErrorServerCertificateUntrusted"},
        {pf::PFURLErrorClientCertificateRejected, "PFURLErrorClientCertificateRejected"},
    };
    const std::map<int64_t, const char*>* names = nullptr;
    if (error.domain() == JWErrorDomain || error.domain() == QVErrorDomain) names = &storeNames;
    else if (error.domain() == QVServerErrorDomain) names = &serverNames;
    else if (error.domain() == pf::PFURLErrorDomain) names = &urlNames;
    if (!names) return "(unknown error)";
    auto it = names->find(error.code());
    return it == names->end() ? "(unknown error)" : it->second;
}
