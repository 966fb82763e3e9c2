/*
 * Each run fetches the URL in a fresh document and turns the answer into an update of the shown
 * item. perform() starts the load, whose response block calls _urlDocReady(); that takes the
 * document's property list or parses a feed page, then queues the update on the queue captured at
 * construction. The URL, merchant, item and load state are read and written under _lock, while
 * loading, parsing and updating run outside it.
 */
#include "channels/pages/KRXPeriodicItemUpdateTask.h"

#include "channels/pages/KRXCatalogAgent.h"
#include "channels/pages/KRXFeedCatalogAgent.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXUpdatable.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXURLDocument.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVURLRequestProperties.h"

pf::Ref<KRXPeriodicItemUpdateTask> KRXPeriodicItemUpdateTask::initWithTypeIntervalDelay(int type, double interval,
                                                                                     double delay) {
    return pf::make<KRXPeriodicItemUpdateTask>(type, interval, delay);
}

// Updates go to the queue that is current here, so construct the task on the queue where the item
// may be changed; with no current queue, the main one is used.
KRXPeriodicItemUpdateTask::KRXPeriodicItemUpdateTask(int type, double interval, double delay)
    : KRXBackgroundTask(type, interval, delay, false) {
    pf::DispatchQueue* current = pf::DispatchQueue::current();
    _callersQueue = current ? pf::Ref<pf::DispatchQueue>(current) : pf::DispatchQueue::main();
}

void KRXPeriodicItemUpdateTask::installStartupService() {
    KRXPeriodicItemUpdateTaskInterface::setMaker(
        [](int type, double interval, double delay) -> pf::IRef<KRXPeriodicItemUpdateTaskInterface> {
            return pf::IRef<KRXPeriodicItemUpdateTaskInterface>(initWithTypeIntervalDelay(type, interval, delay).get());
        });
}

std::optional<pf::URL> KRXPeriodicItemUpdateTask::url() const {
    std::lock_guard guard(_lock);
    return _url;
}
void KRXPeriodicItemUpdateTask::setUrl(const pf::URL& url) {
    std::lock_guard guard(_lock);
    _url = url;
}
pf::Ref<GXMerchant> KRXPeriodicItemUpdateTask::merchant() const {
    std::lock_guard guard(_lock);
    return _merchant;
}
void KRXPeriodicItemUpdateTask::setMerchant(const pf::Ref<GXMerchant>& merchant) {
    std::lock_guard guard(_lock);
    _merchant = merchant;
}
pf::IRef<KRXUpdatable> KRXPeriodicItemUpdateTask::updatableItem() const {
    std::lock_guard guard(_lock);
    return _updatableItem.strongRef();
}
void KRXPeriodicItemUpdateTask::setUpdatableItem(const pf::IWeak<KRXUpdatable>& item) {
    std::lock_guard guard(_lock);
    _updatableItem = item;
}
bool KRXPeriodicItemUpdateTask::isLoading() const {
    std::lock_guard guard(_lock);
    return _loading;
}

// Answers true on every path, also when there is no URL, a load is still running or no document
// could be made.
bool KRXPeriodicItemUpdateTask::perform() {
    std::optional<pf::URL> target;
    pf::Ref<GXMerchant> channel;
    {
        std::lock_guard guard(_lock);
        if (_loading || !_url || _url->isNull()) return true;
        target = _url;
        channel = _merchant;
    }
    auto properties = pf::make<QVMutableURLRequestProperties>(*target);
    pf::Ref<KRXURLDocument> document = KRXURLDocument::documentWithRequestPropertiesForMerchant(properties, channel);
    if (!document) return true;
    document->setMetadataForKey(pf::Value(target->absoluteString()), kKRXCatalogLoadedMetadataKey);
    {
        std::lock_guard guard(_lock);
        // Set before the load starts, and the lock is released before that call: an immediate
        // answer would take _lock in _urlDocReady() and must find the flag already set in order to
        // clear it.
        _loading = true;
        _currentDocument = document;
    }
    // The block holds the task strongly, so the task outlives its owner's interest while a load
    // runs. The document is held weakly, as one that keeps its own block would otherwise keep
    // itself alive.
    pf::Ref<KRXPeriodicItemUpdateTask> self(this);
    pf::Weak<KRXURLDocument> weak(document);
    document->loadWithReponseBlock([self, weak] {
        if (pf::Ref<KRXURLDocument> loaded = weak.strongRef()) self->_urlDocReady(loaded);
    });
    return true;
}

void KRXPeriodicItemUpdateTask::_urlDocReady(const pf::Ref<KRXURLDocument>& document) {
    std::string shownURL;
    {
        std::lock_guard guard(_lock);
        // Cleared before parsing, so a page that fails below still leaves the task free to load at
        // the next run.
        _loading = false;
        _currentDocument = nullptr;
        // Logs show no query: it may carry a session's secrets.
        if (_url) shownURL = KRXFeedCatalogAgent::displayURLForMetadata(pf::Value(_url->absoluteString()));
    }
    pf::Value propertyList = document->propertyList();
    pf::Ref<KRXFeedDocument> page;
    // A property list is passed on as it is and leaves page null, which selects the update call at
    // the end.
    if (propertyList.isNull()) {
        pf::Ref<pf::Error> error;
        page = KRXFeedDocumentFactory::feedDocumentFromURLDocumentError(*document, &error);
        if (error) {
            _KRXLog(3, "FEED_PARSER", "%@ in %@: %@", KRXFeedCatalogAgent::titleForPageErrorCode(error->code()), shownURL,
                    error->localizedDescription());
            return;
        }
        if (!page || !page->rootElement()) {
            _KRXLog(3, "FEED_PARSER", "Failed to create KRXFeedDocument from response data at %@", shownURL);
            return;
        }
    }
    pf::Ref<KRXPeriodicItemUpdateTask> self(this);
    _callersQueue->async([self, propertyList, page] {
        // Looked up when the queued block runs, so an item released in the meantime is skipped.
        pf::IRef<KRXUpdatable> item = self->updatableItem();
        if (!item) return;
        if (page) item->updateWithFeedElement(*page->rootElement());
        else item->updateWithPropertyList(propertyList);
    });
}
