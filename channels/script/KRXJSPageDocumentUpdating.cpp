/*
 * Turns the edits a script makes to a page document into a single refresh of that page. The first
 * edit files a ticket for the document and queues an update behind the running evaluation; further
 * edits find the ticket and add nothing. When the update runs, it takes the ticket, copies the
 * document inside the context and has the feed document rebuilt on the global queue, after which
 * the main queue hands the new root to the controller. The ticket map is shared by all contexts
 * and has its own lock.
 */
#include "channels/script/KRXJSPageDocumentUpdating.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXUpdatable.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDOMUtils.h"
#include "channels/script/KRXXMLDocumentJSAdditions.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXXMLDocument.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace {

// The documents with an update waiting, each with the ticket of the update queued for it. The
// queued update holds its document, so an address here always names a live document; an update
// dropped unrun (its context went) takes its own ticket out again.
struct Pending {
    std::mutex lock;
    std::map<const KRXXMLDocument*, uint64_t> tickets;
    uint64_t lastTicket = 0;
};

Pending& pending() {
    // Never deleted, so an update destroyed while the program ends still finds the lock and the
    // map.
    static auto* shared = new Pending();
    return *shared;
}

// Whether the ticket was still waiting; it is not afterwards.
bool takeTicket(const KRXXMLDocument* document, uint64_t ticket) {
    Pending& all = pending();
    std::lock_guard guard(all.lock);
    auto found = all.tickets.find(document);
    // The number matters as well as the document. If update 1 has run and update 2 is waiting for
    // the same document, the late destructor of update 1 finds ticket 2 and leaves it alone.
    if (found == all.tickets.end() || found->second != ticket) return false;
    all.tickets.erase(found);
    return true;
}

struct QueuedUpdate {
    pf::Ref<KRXXMLDocument> document;
    uint64_t ticket;
    ~QueuedUpdate() { (void)takeTicket(document.get(), ticket); }
};

}  // namespace

void KRXJSPageDocumentUpdating::installDocumentUpdateHandler() {
    KRXJSSetDocumentUpdateHandler([](JSContextRef js, const pf::Ref<KRXXMLDocument>& document) {
        applyDocumentUpdateWithXMLDocumentContext(document, js);
    });
}

bool KRXJSPageDocumentUpdating::isPending(const KRXXMLDocument& document) {
    Pending& all = pending();
    std::lock_guard guard(all.lock);
    return all.tickets.count(&document) != 0;
}

void KRXJSPageDocumentUpdating::applyDocumentUpdateWithXMLDocumentContext(const pf::Ref<KRXXMLDocument>& document,
                                                                          JSContextRef js) {
    if (!document) return;
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return;
    // Lives outside the locked block below: on the early return the guard is released before this
    // object is destroyed, and its destructor takes the same lock.
    auto update = std::make_shared<QueuedUpdate>();
    {
        Pending& all = pending();
        std::lock_guard guard(all.lock);
        if (all.tickets.count(document.get())) return;
        update->ticket = ++all.lastTicket;
        all.tickets[document.get()] = update->ticket;
    }
    update->document = document;
    // The context holds the queued block, so a strong reference in it would let the context keep
    // itself alive.
    pf::Weak<KRXJSContext> weakContext = context;
    // After the evaluation that made the changes, on the main thread; the document is read back
    // inside the context.
    context->addPostEvaluateBlock([weakContext, update] {
        pf::Ref<KRXJSContext> context = weakContext.strongRef();
        if (!context) return;
        context->evaluate([weakContext, update](JSContextRef) {
            // Taken before the document is copied, so an edit made after this update files a new
            // ticket instead of being lost.
            if (!takeTicket(update->document.get(), update->ticket)) return;
            pf::Ref<KRXJSContext> context = weakContext.strongRef();
            if (!context) return;
            if (auto updator = KRXJSDocumentUpdator::documentUpdatorForContextXmlDocument(context, update->document))
                updator->updateDocument();
        });
    });
}

KRXJSDocumentUpdator::KRXJSDocumentUpdator(pf::Ref<KRXJSContext> context, pf::Ref<KRXFeedDocument> feedDocument,
                                           pf::Ref<KRXXMLDocument> xmlDocument)
    : _context(std::move(context)), _feedDocument(std::move(feedDocument)), _xmlDocument(std::move(xmlDocument)) {}

KRXJSDocumentUpdator::~KRXJSDocumentUpdator() = default;

pf::Ref<KRXJSDocumentUpdator> KRXJSDocumentUpdator::documentUpdatorForContextXmlDocument(
    const pf::Ref<KRXJSContext>& context, const pf::Ref<KRXXMLDocument>& document) {
    if (!context || !document) return nullptr;
    pf::Ref<KRXFeedDocument> feedDocument = KRXFeedDocumentForObject(document);
    if (!feedDocument || !pf::dynamicCast<KRXFeedMerchant>(context->merchant())) return nullptr;
    pf::Ref<KRXXMLDocument> copy = KRXXMLDocumentDeepCopy(document);
    // The global queue works on this copy while scripts may go on editing the live document.
    if (!copy) return nullptr;
    return pf::make<KRXJSDocumentUpdator>(context, feedDocument, copy);
}

void KRXJSDocumentUpdator::updateDocument() {
    if (_isUsed) return;
    _isUsed = true;
    pf::Ref<KRXJSDocumentUpdator> self(this);
    pf::DispatchQueue::global()->async([self] {
        pf::Ref<pf::Error> error;
        // After a failed rebuild the main-thread step is left out and the controller gets no new
        // root.
        if (!KRXFeedDocumentFactory::updateFeedDocumentWithXMLDocumentError(*self->_feedDocument, self->_xmlDocument, &error)) {
            _KRXLog(3, kKRXJSLogComponent, "Error updating feed document with new XML document: %@",
                    error ? error->localizedDescription() : std::string());
            return;
        }
        pf::DispatchQueue::main()->async([self] {
            // Asked for only now, so a page that lost its controller during the rebuild is passed
            // over.
            pf::IRef<KRXUpdatable> controller = self->_feedDocument->feedController();
            pf::Ref<KRXFeedRootElement> root = self->_feedDocument->rootElement();
            if (controller && root) controller->updateWithFeedElement(*root);
        });
    });
}
